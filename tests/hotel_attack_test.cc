/*
 * Checks an attack from the weapon question to its last key wait, with scripted keys and a set
 * generator and clock. The tests pin down the order of the checks: is the named player the target,
 * is he in the room, is the key a weapon, does he carry the matching defence, does the caller
 * carry the weapon; only then is he killed. A kill draws a room for the victim before newtarget
 * reseeds the generator from the clock, so both are set before attack() runs. The suites share the
 * scene of Attack and vary the case, the weapon kind or the input.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/store.h"
#include "session/prompts.h"
#include "hotel/attack.h"
#include "hotel/objects.h"
#include "tests/hotel_fixture.h"

namespace grimstay {
namespace {

const std::string weaponquestion = crlf("\nWhat weapon should I use??\n1=Pistol,2=flamethrower,3=gas sprayer,4=knife??");
const std::string playerquestion = crlf("\nWhat player should I attack?(L for a list)");

// The caller Red Ryder (slot 1) in the Lobby with his target Big Bomber
// (slot 0) and Slick (slot 2); slot 3 is the first free one, so newtarget
// draws among three slots. The clock makes that draw fall on Slick.
class Attack : public HotelGame {
 public:
  explicit Attack(bool ansi = false) : HotelGame(ansi) {
    // HotelGame starts the caller in slot 0 and Red Ryder in room 33; both are changed so that he
    // plays and stands beside his target.
    slot(1).location = 10;
    game.playas(1);
    game.addplayer(2, "Slick", 10).target = 1;
    game.clock.now = clockfor(3, 2);
  }
  void give(int slotnumber, const std::vector<int>& objects) {
    // Numbers below 100 are weapons and the rest defences. All bear the same name, so a test can
    // only pass if attack goes by the number. The final 1 makes slotnumber the carrier instead of
    // a room.
    for (int i : objects) putobject(game, i, "thing", i < 100 ? 0 : 1, slotnumber, 1);
  }
  // Types the weapon key and the player answer, each after its prompt.
  void answer(char weapon, const std::string& player) {
    console.type(std::string(1, weapon)).type(player + "\r");
  }
  std::string questions(char weapon, const std::string& player) {
    return weaponquestion + weapon + playerquestion + player + "\r\n";
  }
};

// refused changes no record and the caller stays; lost takes all his moves and ends with
// AttackEnd::lost; killed updates both players and also stays.
enum class Outcome { refused, lost, killed };

struct AttackCase {
  const char* name;
  char weapon;
  const char* player;
  std::vector<int> mine;     // objects the caller carries
  std::vector<int> victims;  // objects Big Bomber carries
  int targetroom;
  Outcome outcome;
  const char* text;  // what follows the player answer, up to the last key wait
};

class Outcomes : public Attack, public testing::TestWithParam<AttackCase> {};

TEST_P(Outcomes, FollowTheChecksInTheirOrder) {
  const AttackCase& c = GetParam();
  give(1, c.mine);
  give(0, c.victims);
  slot(0).location = static_cast<std::int16_t>(c.targetroom);
  game.random.seed(4242);
  // A copy of the generator yields the number the kill will draw, without using it up.
  Random room = game.random;
  // Taken after the setup and edited below with the changes the outcome permits, so a change
  // elsewhere in the tables fails the comparison.
  Tables expected = s.tables;
  answer(c.weapon, c.player);
  console.type("\r");
  // A kill waits twice: after its own text and after the new target's name.
  if (c.outcome == Outcome::killed) console.type("\r");

  const AttackEnd next = attack(s);

  std::string text = questions(c.weapon, c.player) + crlf(c.text) + "\r\n";
  if (c.outcome == Outcome::lost) expected.player[1].moves = 0;
  if (c.outcome == Outcome::killed) {
    expected.player[1].kills = 1;
    expected.player[0].status = 0;
    // The draw picks a room from 1 up: 5000 / 340 = 14 gives room 15, and 32767 gives 96 + 1 = 97.
    expected.player[0].location = static_cast<std::int16_t>(room.next() / 340 + 1);
    expected.player[1].target = 2;
    text += crlf("\n Your new target is Slick\n") + "\r\n";
  }
  EXPECT_EQ(next, c.outcome == Outcome::lost ? AttackEnd::lost : AttackEnd::stay);
  EXPECT_EQ(console.output(), text);
  EXPECT_EQ(playersimage(s.tables), playersimage(expected));
  EXPECT_EQ(objectsimage(s.tables), objectsimage(expected)) << "objects never change hands in an attack";
}

const std::string attacking = "\nYou are attacking Big Bomber with ";

// The target is slot 0 and slots run from 0 to 40; wrong numbers inside and beyond the table get
// the same refusal. Key 7 is no weapon and shows how far the checks went: a wrong or absent player
// is reported first. An answer that does not start with a number reads as 0 and so names the
// target. Object 175 is the first Flak Jacket and 174 lies just below it; 25 is no pistol.
INSTANTIATE_TEST_SUITE_P(
    Cases, Outcomes,
    testing::Values(
        AttackCase{"AnotherPlayer", '1', "2", {3}, {}, 10, Outcome::refused, " \n They are not your target so you can't kill them!!\n "},
        AttackCase{"AFreeSlot", '1', "5", {3}, {}, 10, Outcome::refused, " \n They are not your target so you can't kill them!!\n "},
        AttackCase{"SlotForty", '1', "40", {3}, {}, 10, Outcome::refused, " \n They are not your target so you can't kill them!!\n "},
        AttackCase{"BeyondTheTable", '1', "41", {3}, {}, 10, Outcome::refused, " \n They are not your target so you can't kill them!!\n "},
        AttackCase{"FarBeyond", '1', "30000", {3}, {}, 10, Outcome::refused, " \n They are not your target so you can't kill them!!\n "},
        AttackCase{"Himself", '1', "1", {3}, {}, 10, Outcome::refused, " \n They are not your target so you can't kill them!!\n "},
        AttackCase{"NoWeaponKeyIsTestedBeforeTheTarget", '7', "2", {3}, {}, 10, Outcome::refused, " \n They are not your target so you can't kill them!!\n "},
        AttackCase{"NotHere", '1', "0", {3}, {}, 33, Outcome::refused, "\nThey are not Here!!!\nHit any key to continue"},
        AttackCase{"NoWeaponKeyIsTestedAfterTheRoom", '7', "0", {3}, {}, 33, Outcome::refused, "\nThey are not Here!!!\nHit any key to continue"},
        AttackCase{"NotAWeapon", '7', "0", {3}, {}, 10, Outcome::refused, "\nYou are attacking Big Bomber with 7\nThat is not a weapon\n"},
        AttackCase{"DefenceWinsOverTheWeapon", '1', "0", {3}, {175}, 10, Outcome::lost,
                   "\nYou are attacking Big Bomber with 1\n\nBig Bomber has a Flak Jacket, you lose!!!\n come back tommorrow!!"},
        AttackCase{"DefenceWinsWithoutAWeapon", '1', "0", {}, {199}, 10, Outcome::lost,
                   "\nYou are attacking Big Bomber with 1\n\nBig Bomber has a Flak Jacket, you lose!!!\n come back tommorrow!!"},
        AttackCase{"WeaponMissing", '1', "0", {25}, {174}, 10, Outcome::refused,
                   "\nYou are attacking Big Bomber with 1\n\nYou don't have that weapon!!"},
        AttackCase{"Kill", '1', "0", {3}, {174}, 10, Outcome::killed,
                   "\nYou are attacking Big Bomber with 1\n  You killed them!!!!\n "},
        AttackCase{"KnifePastAFlakJacket", '4', "0", {75}, {175}, 10, Outcome::killed,
                   "\nYou are attacking Big Bomber with 4\n  You killed them!!!!\n "},
        AttackCase{"TwoPistolsKillOnce", '1', "0", {3, 24}, {}, 10, Outcome::killed,
                   "\nYou are attacking Big Bomber with 1\n  You killed them!!!!\n "},
        AttackCase{"AnEmptyLineNamesSlotZero", '7', "", {3}, {}, 10, Outcome::refused,
                   "\nYou are attacking Big Bomber with 7\nThat is not a weapon\n"},
        AttackCase{"AWordNamesSlotZero", '7', "Lx", {3}, {}, 10, Outcome::refused,
                   "\nYou are attacking Big Bomber with 7\nThat is not a weapon\n"},
        AttackCase{"TheLetterBehindABlankNamesSlotZero", '7', " L", {3}, {}, 10, Outcome::refused,
                   "\nYou are attacking Big Bomber with 7\nThat is not a weapon\n"},
        AttackCase{"TextBehindTheNumberIsIgnored", '7', "0 please", {3}, {}, 10, Outcome::refused,
                   "\nYou are attacking Big Bomber with 7\nThat is not a weapon\n"}),
    [](const auto& info) { return std::string(info.param.name); });

struct KindCase {
  char weapon;
  int weapon1, weapon2;      // the first and last weapon of the kind
  int defence1, defence2;    // the first and last defence that stops it
  // Numbers just outside the ranges of the kind, to catch a limit that is off by one: 24 and 50
  // for a range from 25 to 49.
  std::vector<int> others;   // weapons and defences of the neighbouring kinds
  const char* defencetext;
  bool blinkfirst;
  const char* missingtext;
};

class Kinds : public Attack, public testing::TestWithParam<KindCase> {
 public:
  // ANSI is on because the order of the colours matters here; a plain caller gets two blanks
  // before the kill text in either order.
  Kinds() : Attack(true) {}
  // Attacks Big Bomber; keys answers the waits that follow.
  std::string run(char weapon, int keys) {
    answer(weapon, "0");
    for (int i = 0; i < keys; ++i) console.type("\r");
    attack(s);
    const std::string out = console.takeoutput();
    // Cuts off the questions. If the attack line is missing, find returns npos and substr throws
    // std::out_of_range, which fails the test.
    return out.substr(out.find(crlf(attacking)));
  }
};

TEST_P(Kinds, EitherDefenceOfTheKindStopsItsWeapon) {
  const KindCase& k = GetParam();
  for (int defence : {k.defence1, k.defence2}) {
    // The round before took the moves to 0; without this the check below would pass by itself.
    slot(1).moves = 50;
    give(0, {defence});
    EXPECT_EQ(run(k.weapon, 1), crlf(attacking + k.weapon + "\n" + k.defencetext) + "\r\n") << defence;
    EXPECT_EQ(slot(1).moves, 0);
    // Takes the defence off Big Bomber so that the next round tests the other one alone.
    object(defence).select = 0;
  }
}

TEST_P(Kinds, WithoutTheWeaponOfTheKindTheAttackerIsRefused) {
  const KindCase& k = GetParam();
  give(1, k.others);
  give(0, k.others);
  EXPECT_EQ(run(k.weapon, 1), crlf(attacking + k.weapon + "\n" + k.missingtext) + "\r\n");
  EXPECT_EQ(slot(0).status, 1);
}

TEST_P(Kinds, EitherWeaponOfTheKindKillsInTheKindsColours) {
  const KindCase& k = GetParam();
  const Colours& c = s.colour;
  give(0, k.others);
  const std::string killed =
      crlf(attacking + k.weapon + "\n" + (k.blinkfirst ? c.blinkred + c.bold : c.bold + c.blinkred) +
           "You killed them!!!!\n" + c.normal);
  for (int weapon : {k.weapon1, k.weapon2}) {
    give(1, {weapon});
    // The first round left Big Bomber in a random room and gave the caller a new target, so the
    // scene is put back for the second weapon.
    game.addplayer(0, "Big Bomber", 10);
    slot(1).target = 0;
    slot(1).kills = 0;
    EXPECT_EQ(run(k.weapon, 2).substr(0, killed.size()), killed) << weapon;
    EXPECT_EQ(slot(1).kills, 1) << weapon;
    EXPECT_EQ(slot(0).status, 0) << weapon;
    object(weapon).select = 0;
  }
}

// Weapons rise with the key while defences fall: key 1 has 1 to 24 and is stopped by 175 to 199,
// key 4 has 75 to 99 and is stopped by 100 to 124.
INSTANTIATE_TEST_SUITE_P(
    Weapons, Kinds,
    testing::Values(
        KindCase{'1', 1, 24, 175, 199, {25, 174}, "\nBig Bomber has a Flak Jacket, you lose!!!\n come back tommorrow!!", true,
                 "\nYou don't have that weapon!!"},
        KindCase{'2', 25, 49, 150, 174, {24, 50, 149, 175}, "Big Bomber has an asbestos suit, you lose!!!\n come back tommorrow!!",
                 true, "You don't have that weopon!!"},
        KindCase{'3', 50, 74, 125, 149, {49, 75, 124, 150}, "Big Bomber has a gas mask, you lose!!!\n come back tommorrow!!", false,
                 "\nYou don't have that weopon!!"},
        KindCase{'4', 75, 99, 100, 124, {74, 125}, "Big Bomber has a shield, you lose!!!\n come back tommorrow!!", false,
                 "You don't have that weopon!!"}),
    [](const auto& info) { return std::string("Key") + info.param.weapon; });

class Victim : public Attack, public testing::Test {};

// Either case of L prints the list and asks again; -3 asks again without a word. Player 2 is
// registered but not the target, so the attack ends there.
TEST_F(Victim, LListsEveryRegisteredSlotAndANegativeNumberAsksAgain) {
  game.addplayer(40, "Visitor", 5);
  answer('7', "L");
  console.type("l\r").type("-3\r").type("2\r").type("\r");
  attack(s);
  const std::string list = crlf("\n\n 0  Big Bomber \n 1  Red Ryder \n 2  Slick \n 40  Visitor \n");
  EXPECT_EQ(console.output(), weaponquestion + "7" + playerquestion + "L\r\n" + list + playerquestion + "l\r\n" + list +
                                  playerquestion + "-3\r\n" + playerquestion + "2\r\n" +
                                  crlf(" \n They are not your target so you can't kill them!!\n ") + "\r\n");
}

TEST_F(Victim, TheAnswerIsKeptToTwentyCharacters) {
  answer('7', std::string(30, 'x'));
  console.type("\r");
  attack(s);
  EXPECT_NE(console.output().find(playerquestion + std::string(20, 'x') + "\r\n"), std::string::npos);
  EXPECT_EQ(console.output().find(std::string(21, 'x')), std::string::npos);
}

TEST_F(Victim, InputLeftOverFromEarlierPromptsIsNotTheAnswer) {
  give(1, {3});
  slot(1).target = 2;
  // The Enter behind the weapon key, and a line typed before the question:
  // either would name slot 0, who is not the target.
  console.type("1\r").typeahead("0\r").type("2\r").type("\r").type("\r");
  attack(s);
  EXPECT_EQ(slot(1).kills, 1);
  EXPECT_NE(console.output().find(playerquestion + "2\r\n" + crlf("\nYou are attacking Slick with 1\n")), std::string::npos);
}

TEST_F(Victim, ADamagedSlotThatNamesTheCallerAsHisTargetCannotKillHimself) {
  give(1, {3});
  // The answer matches the stored target, so it is his own slot number that must cause the
  // refusal.
  slot(1).target = 1;
  answer('1', "1");
  console.type("\r");
  EXPECT_EQ(attack(s), AttackEnd::stay);
  EXPECT_NE(console.output().find("They are not your target"), std::string::npos);
  EXPECT_EQ(slot(1).status, 1);
  EXPECT_EQ(slot(1).kills, 0);
}

TEST_F(Victim, TheQuestionWaitsThroughWaitkey) {
  // The weapon key is answered, so the 100 idle seconds fall on the player question.
  console.type("1").idle(100);
  EXPECT_THROW(attack(s), IdleTimeout);
}

TEST_F(Victim, TheKillsRoomDrawComesBeforeNewtargetSeeds) {
  give(1, {3});
  game.random.seed(777);
  Random before = game.random;
  Random seeded;
  seeded.seed(static_cast<std::uint32_t>(game.clock.now & 0xffff));
  const int room = before.next() / 340 + 1;
  // If both generators gave the same room, the test could not tell which one the kill used.
  ASSERT_NE(room, seeded.next() / 340 + 1) << "pick another seed: the two draws must differ";
  answer('1', "0");
  console.type("\r").type("\r");
  attack(s);
  EXPECT_EQ(slot(0).location, room);
  EXPECT_GE(room, 1);
  EXPECT_LE(room, 97);
}

TEST_F(Victim, TheVictimCanBecomeTheNewTargetAndIsAliveAtOnce) {
  give(1, {3});
  // A draw of 0 out of three slots lands on the man just killed: the kill sets his status to 0,
  // then newtarget sets it back to 1.
  game.clock.now = clockfor(3, 0);
  answer('1', "0");
  console.type("\r").type("\r");
  attack(s);
  EXPECT_EQ(slot(1).target, 0);
  EXPECT_EQ(slot(0).status, 1);
  EXPECT_NE(console.output().find(crlf("\n Your new target is Big Bomber\n")), std::string::npos);
}

}  // namespace
}  // namespace grimstay
