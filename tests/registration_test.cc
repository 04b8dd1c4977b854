/*
 * Drives the registration screen with scripted keys and a set clock, then checks the output, the
 * player table and the slot the session plays as. The fixture seats two players and leaves the
 * caller on slot 40, the place of someone not yet registered. A test adjusts the tables first and
 * then queues its keys, because the screen runs to its end within one call. Where registration is
 * refused or declined, the whole player table is compared before and after.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "common/store.h"
#include "dropfile/dropfile.h"
#include "session/prompts.h"
#include "screens/screens.h"
#include "door/visit.h"
#include "tests/support/game.h"
#include "tests/support/names.h"

namespace grimstay {
namespace {

const std::string kquestion = " Would You like to Register???";

// The target a draw seeded from these clock seconds gives among n slots.
int expecteddraw(std::int64_t seconds, int n) {
  Random r;
  r.seed(static_cast<std::uint16_t>(seconds));
  return r.next() % n;
}

// A fresh game as the initializer leaves it: the two built-in players, each
// the other's target; a caller who has no slot yet.
struct Registration : testing::Test {
  Registration() {
    game.addplayer(0, "Big Bomber", 20).target = 1;
    game.addplayer(1, "Red Ryder", 33).target = 0;
    setalias(game.session.door, "Newbie");
  }

  // Queues the keys one by one before the screen starts, so they must cover each prompt it will
  // reach: "y\r" is the yes and then the Enter that closes the screen.
  Screen answer(const std::string& keys) {
    for (char key : keys) game.console.type(std::string(1, key));
    return show(game.session, Screen::registration);
  }

  // A reference into the live table, so tests use it both to prepare a slot and to look at the
  // result.
  PLAYER& slot(int n) { return game.session.tables.player[n]; }

  TestGame game;
};

TEST_F(Registration, FirstCallerOnAFreshGameGetsNumberTwoAndATargetBelow) {
  game.clock.now = 0x5a5a0000 + 4321;  // only the low 16 bits seed the draw
  game.random.seed(999);               // whatever state the generator was in
  const int t = expecteddraw(game.clock.now, 2);
  const std::string targetname = t == 0 ? "Big Bomber" : "Red Ryder";

  EXPECT_EQ(answer("y\r"), Screen::mainmenu);
  EXPECT_EQ(game.console.output(),
            crlf(kquestion + "y" + "\nThis is where you register to play Nightrest!!\n" +
                 "Signing the Register........\n" + "Getting your room key.......\n" + "Ringing the bellboy.......\n" +
                 "Found an open slot, Your number is 2\n" + "Your target is " + targetname + "\n" +
                 "Enjoy your Stay........\nHit Enter to Continue" + "\n"));

  const PLAYER& p = slot(2);
  EXPECT_EQ(p.location, 10);
  EXPECT_EQ(p.target, t);
  EXPECT_EQ(p.kills, 0);
  EXPECT_EQ(p.weop, 0);
  EXPECT_EQ(p.defs, 0);
  EXPECT_EQ(p.status, 1);
  EXPECT_EQ(p.moves, 50);
  EXPECT_EQ(p.day, game.clock.day);
  EXPECT_EQ(p.stop, 0);
  EXPECT_EQ(p.used, 1);
  EXPECT_STREQ(p.playername, "Newbie");
  EXPECT_EQ(game.session.me, 2);
  EXPECT_EQ(game.session.here(), 10);
}

TEST_F(Registration, TargetsAreDrawnFromTheClockAmongAllEarlierSlots) {
  game.addplayer(2, "Third", 40);
  std::set<int> drawn;
  for (std::int64_t seconds = 1'000'000; seconds < 1'000'060; ++seconds) {
    // Each clock reading gets its own game with a copy of the tables; in a shared one the first
    // registration would take slot 3 and change the next draw.
    TestGame again;
    again.session.tables = game.session.tables;
    setalias(again.session.door, "Newbie");
    again.clock.now = seconds;
    again.console.type("Y").type("\r");
    ASSERT_EQ(show(again.session, Screen::registration), Screen::mainmenu);
    const PLAYER& p = again.session.tables.player[3];
    ASSERT_EQ(p.target, expecteddraw(seconds, 3)) << "at " << seconds;
    EXPECT_EQ(again.session.me, 3);
    drawn.insert(p.target);
  }
  // All three earlier slots turn up within the 60 readings, and the newcomer's own slot 3 does
  // not.
  EXPECT_EQ(drawn, (std::set<int>{0, 1, 2}));
}

TEST_F(Registration, TheDrawnTargetIsRevivedWhereItStands) {
  // With one player before the new slot the draw can only fall on slot 0.
  game.session.tables.player[1] = PLAYER{};
  slot(0).status = 0;
  EXPECT_EQ(answer("y\r"), Screen::mainmenu);
  EXPECT_EQ(slot(1).target, 0);
  EXPECT_EQ(slot(0).status, 1);
  EXPECT_EQ(slot(0).location, 20);
  EXPECT_EQ(slot(0).target, 1);
}

TEST_F(Registration, TakesTheLowestFreeSlotAndResetsItKeepingItsSquealCount) {
  game.addplayer(3, "Fourth", 12);
  // Slot 2 holds leftovers but its used mark stays unset, so it still counts as free. With slot 3
  // taken, it is a gap that must be filled before slot 4.
  PLAYER& stale = slot(2);
  stale.kills = 7;
  stale.weop = 2;
  stale.defs = 1;
  stale.moves = -4;
  stale.day = 3;
  stale.stop = 1;
  std::strcpy(stale.playername, "somebody long gone");
  EXPECT_EQ(answer("y\r"), Screen::mainmenu);
  EXPECT_NE(game.console.output().find("Your number is 2\r\n"), std::string::npos);
  const PLAYER& p = slot(2);
  EXPECT_EQ(p.kills, 0);
  EXPECT_EQ(p.weop, 0);
  EXPECT_EQ(p.defs, 0);
  EXPECT_EQ(p.moves, 50);
  EXPECT_EQ(p.day, game.clock.day);
  EXPECT_EQ(p.stop, 1);
  EXPECT_STREQ(p.playername, "Newbie");
  EXPECT_STREQ(slot(3).playername, "Fourth");
}

TEST_F(Registration, ANameOfEightyCharactersIsCopiedWhole) {
  // 80 characters and the closing NUL fill the 81 bytes of the name exactly.
  const std::string name(80, 'n');
  setalias(game.session.door, name);
  EXPECT_EQ(answer("y\r"), Screen::mainmenu);
  EXPECT_EQ(textof(slot(2).playername), name);
}

struct AliasCase {
  const char* alias;
  bool registered;
};

// The fixture already is a gtest Test, so only the parameter interface is added to it.
class AlreadyRegistered : public Registration, public testing::WithParamInterface<AliasCase> {};

TEST_P(AlreadyRegistered, ComparesTheAliasExactlyWithEverySlot) {
  // The last slot gets a name to show that the comparison reaches the end of the table.
  std::strcpy(slot(40).playername, "Slot Forty");
  setalias(game.session.door, GetParam().alias);
  const std::string before = playersimage(game.session.tables);
  if (GetParam().registered) {
    // A known alias is told so before the question is put, so Enter is the only key needed; an
    // unknown one gets the question and declines.
    EXPECT_EQ(answer("\r"), Screen::mainmenu);
    EXPECT_EQ(game.console.output(),
              crlf(" You are already registered at the Nightrest...so go play\nPress Enter to continue\n"));
    EXPECT_EQ(playersimage(game.session.tables), before);
    EXPECT_EQ(game.session.me, 40);
  } else {
    EXPECT_EQ(answer("n"), Screen::mainmenu);
    EXPECT_EQ(game.console.output(), kquestion + "n");
  }
}

INSTANTIATE_TEST_SUITE_P(Aliases, AlreadyRegistered,
                         testing::Values(AliasCase{"Big Bomber", true}, AliasCase{"Red Ryder", true},
                                         AliasCase{"Slot Forty", true},
                                         AliasCase{"", true},  // the empty name of every free slot
                                         AliasCase{"big bomber", false}, AliasCase{"Red Ryder ", false},
                                         AliasCase{"Red", false}),
                         [](const testing::TestParamInfo<AliasCase>& info) { return bytesname(info.param.alias); });

class AnswerNotYes : public Registration, public testing::WithParamInterface<char> {};

TEST_P(AnswerNotYes, LeavesEverythingAsItWas) {
  const std::string before = playersimage(game.session.tables);
  EXPECT_EQ(answer(std::string(1, GetParam())), Screen::mainmenu);
  EXPECT_EQ(playersimage(game.session.tables), before);
  EXPECT_EQ(game.session.me, 40);
  EXPECT_EQ(game.console.output().substr(0, kquestion.size()), kquestion);
  // The word occurs in the greeting of a registration and in the notice to registered callers, so
  // neither was shown.
  EXPECT_EQ(game.console.output().find("Nightrest"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Keys, AnswerNotYes, testing::Values('n', 'N', '\r', ' ', '1', 'x'), NamedByBytes());

TEST_F(Registration, AFullTableEndsTheVisitWithoutReadingTheKey) {
  // With the fixture's two players this fills slots 0 to 39.
  for (int n = 2; n < 40; ++n) game.addplayer(n, ("Player " + std::to_string(n)).c_str(), 5);
  const std::string before = playersimage(game.session.tables);
  game.console.type("y").type("q");
  EXPECT_EQ(show(game.session, Screen::registration), Screen::farewell);
  EXPECT_EQ(game.console.output(), kquestion + "yToo Many Players");
  EXPECT_EQ(playersimage(game.session.tables), before) << "slot 40 is never given out";
  EXPECT_EQ(game.session.me, 40);
  // The q must still be waiting: the screen ends the visit without taking a key after its message.
  ASSERT_TRUE(game.console.kbhit());
  EXPECT_EQ(game.console.readkey(), 'q');
}

TEST_F(Registration, AFullTableStillEndsAtTheIdleTimeout) {
  for (int n = 2; n < 40; ++n) game.addplayer(n, "Someone", 5);
  // The y is used up by the question, so the idle time falls into the wait after the message.
  game.console.type("y").idle(100);
  EXPECT_THROW(registration(game.session), IdleTimeout);
}

TEST_F(Registration, AFreeSlotZeroHasNoTargetBelowItSoTheRegisterStaysClosed) {
  // Slot 0 is the lowest free one and targets come from lower slots, so there are none to draw
  // among, and a remainder by 0 is undefined. Red Ryder in slot 1 does not count.
  game.session.tables.player[0] = PLAYER{};  // slot 1 is still taken, slot 0 free
  const std::string before = playersimage(game.session.tables);
  EXPECT_EQ(answer("y\r"), Screen::mainmenu);
  EXPECT_EQ(game.console.output(),
            crlf(kquestion + "y" +
                 "\nThere is nobody in the hotel to hunt yet...try again later\nPress Enter to continue\n"));
  EXPECT_EQ(playersimage(game.session.tables), before);
  EXPECT_EQ(game.session.me, 40);
  EXPECT_EQ(game.session.here(), 0);
}

}  // namespace
}  // namespace grimstay
