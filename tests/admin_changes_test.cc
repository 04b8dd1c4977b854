// The operator's changes of a player on the tables: what each changes, byte
// for byte, and each refusal, which changes nothing.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <ostream>
#include <string>

#include "admin/changes.h"
#include "admin/check.h"
#include "admin/players.h"
#include "tests/admin_fixture.h"
#include "tests/support/images.h"

namespace grimstay {
namespace {

// Joins the bytes of players, objects and squeals, so that one comparison also catches a change in
// a table the tested call had no business with.
std::string images(const Tables& t) { return playersimage(t) + objectsimage(t) + squelsimage(t); }

// One row of the refusal table. The change returns its result instead of asserting, so a single
// test body can judge every row.
struct Refused {
  const char* what;
  std::function<Result<Outcome>(Tables&)> change;
  std::string refusal;
  // Runs before the bytes are taken for comparison, so what it lays down does not count as a
  // change. Rows that need only the small game leave it out.
  std::function<void(Tables&)> prepare = [](Tables&) {};
};

// Cases are named by what they are in a failure's message.
void PrintTo(const Refused& c, std::ostream* out) { *out << c.what; }

class Refusal : public testing::TestWithParam<Refused> {};

// The whole reason is compared, not a part of it, and the tables must come out byte for byte as
// they went in: a change has to finish its checks before it writes its first field.
TEST_P(Refusal, SaysWhyInOneLineAndChangesNothing) {
  Tables t = smallgame();
  GetParam().prepare(t);
  const std::string before = images(t);
  const Result<Outcome> outcome = GetParam().change(t);
  // Stops here on an unexpected success, because the lines below read the reason of a failure. The
  // text after << is evaluated only when the assertion fails.
  ASSERT_FALSE(outcome.ok()) << outcome->said;
  EXPECT_EQ(outcome.status().reason(), GetParam().refusal);
  EXPECT_EQ(outcome.status().reason().find('\n'), std::string::npos);
  EXPECT_TRUE(samebytes(images(t), before));
}

// Gives deleteplayer the generator and clock it asks for, so that a row names only the player and
// the slots whose visits are running.
Result<Outcome> deleting(Tables& t, const char* which, std::set<int> playing = {}) {
  Random random;
  FakeClock clock;
  return deleteplayer(t, which, random, clock, playing);
}

// Limits are tried one step beyond: slot 40 after the last player slot 39, and 81 characters after
// the 80 a name holds. The eleven-digit number must be quoted back whole, not wrapped to some
// valid slot. A free slot that still keeps a name blocks that name as a player's would, which is
// why the Ghost row has to prepare slot 20.
const Refused krefusals[] = {
    {"a slot beyond the players", [](Tables& t) { return reviveplayer(t, "40"); },
     "there is no slot 40: players have slots 0 to 39"},
    {"a huge slot number", [](Tables& t) { return reviveplayer(t, "99999999999"); },
     "there is no slot 99999999999: players have slots 0 to 39"},
    {"a free slot", [](Tables& t) { return reviveplayer(t, "7"); }, "slot 7 holds no player"},
    {"an unknown name", [](Tables& t) { return setmoves(t, "Zed", 5, 15); }, "no player is named \"Zed\""},
    {"a name in other capitals", [](Tables& t) { return renameplayer(t, "RED RYDER", "Red"); },
     "no player is named \"RED RYDER\" (names are matched exactly, letter case included; slot 1 is \"Red Ryder\")"},
    {"a name shown safely", [](Tables& t) { return reviveplayer(t, "\x1b[2J"); }, "no player is named \"\\x1b[2J\""},
    {"an empty new name", [](Tables& t) { return renameplayer(t, "3", ""); },
     "cannot rename slot 3 (Bob): a name cannot be empty"},
    {"a new name of 81 characters", [](Tables& t) { return renameplayer(t, "3", std::string(81, 'b')); },
     "cannot rename slot 3 (Bob): a name holds at most 80 characters, not 81"},
    {"an escape in the new name", [](Tables& t) { return renameplayer(t, "Bob", "Bob\x1b[31m"); },
     "cannot rename slot 3 (Bob): a name cannot hold the control byte 0x1b, which would reach the callers' terminals"},
    {"a DEL in the new name", [](Tables& t) { return renameplayer(t, "Bob", "Bo\x7f"); },
     "cannot rename slot 3 (Bob): a name cannot hold the control byte 0x7f, which would reach the callers' terminals"},
    {"another player's name", [](Tables& t) { return renameplayer(t, "Bob", "Alice"); },
     "cannot rename slot 3 (Bob): slot 2 is named \"Alice\" already, and the door finds players by name"},
    {"the name a free slot keeps", [](Tables& t) { return renameplayer(t, "Bob", "Ghost"); },
     "cannot rename slot 3 (Bob): slot 20 is named \"Ghost\" already, and the door finds players by name",
     [](Tables& t) { nameslot(t.player[20], "Ghost"); }},
    {"deleting slot 0", [](Tables& t) { return deleting(t, "Big Bomber"); },
     "cannot delete slot 0 (Big Bomber): the register hands out the lowest free slot, and a player in slot 0 would "
     "have nobody to hunt, so nobody could register again; rename the player instead"},
    {"deleting a player who plays now", [](Tables& t) { return deleting(t, "Alice", {2}); },
     "cannot delete slot 2 (Alice) while his visit runs (see gsadmin online); try again when he has left"},
};

// Test names may hold only letters, digits and underscores, so "a free slot" becomes a_free_slot.
// Two rows whose texts differ only in punctuation would get the same name, which the test library
// rejects. The cast is needed because isalnum is undefined for negative char values.
INSTANTIATE_TEST_SUITE_P(Changes, Refusal, testing::ValuesIn(krefusals), [](const auto& info) {
  std::string name;
  for (const char* c = info.param.what; *c; ++c) name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
  return name;
});

// The new name differs from the old in case alone, which must count as a real change, since names
// are matched exactly.
TEST(Rename, GivesTheSlotTheNewNameWholeAndNothingElse) {
  Tables t = smallgame();
  Tables expected = t;
  const Result<Outcome> outcome = renameplayer(t, "Alice", "ALICE");
  ASSERT_TRUE(outcome.ok()) << outcome.status().reason();
  EXPECT_EQ(outcome->said, "slot 2 renamed from \"Alice\" to \"ALICE\"");
  EXPECT_EQ(outcome->events, std::vector<std::string>{"rename slot=2 from=\"Alice\" to=\"ALICE\""});
  // The old bytes after the NUL go with the old name.
  std::memset(expected.player[2].playername, 0, sizeof expected.player[2].playername);
  // The field was zeroed just before, so everything after these five letters is NUL in the
  // expected bytes.
  std::strcpy(expected.player[2].playername, "ALICE");
  EXPECT_TRUE(samebytes(images(t), images(expected)));
}

// The longest name fills indexes 0 to 79 and leaves index 80 for the NUL. The second name holds
// the bytes 0xc3 and 0xa9, which must be kept as they are: the refusal of control bytes does not
// reach above 0x7f.
TEST(Rename, TakesANameOf80CharactersAndBytesBeyondASCII) {
  Tables t = smallgame();
  const std::string longest(80, 'z');
  EXPECT_TRUE(renameplayer(t, "3", longest).ok());
  EXPECT_EQ(textof(t.player[3].playername), longest);
  EXPECT_EQ(t.player[3].playername[80], '\0');
  EXPECT_TRUE(renameplayer(t, "3", "Jos\xc3\xa9").ok());
  EXPECT_EQ(textof(t.player[3].playername), "Jos\xc3\xa9");
}

// A request that is already fulfilled succeeds, but it leaves no event, so nothing would be logged
// for it.
TEST(Rename, ToTheNameItHasChangesNothing) {
  Tables t = smallgame();
  const std::string before = images(t);
  const Result<Outcome> outcome = renameplayer(t, "1", "Red Ryder");
  ASSERT_TRUE(outcome.ok()) << outcome.status().reason();
  EXPECT_EQ(outcome->said, "slot 1 (Red Ryder) has that name already; nothing changed");
  EXPECT_TRUE(outcome->events.empty());
  EXPECT_TRUE(samebytes(images(t), before));
}

// The last argument is today's day of the month. Alice's last grant was on day 15, so no grant
// comes first and only moves may differ; a negative count is accepted.
TEST(Moves, OnTheDayOfHisLastGrantSetsTheMovesAlone) {
  Tables t = smallgame();
  Tables expected = t;
  const Result<Outcome> outcome = setmoves(t, "Alice", -3, 15);
  ASSERT_TRUE(outcome.ok()) << outcome.status().reason();
  EXPECT_EQ(outcome->said, "slot 2 (Alice) has -3 moves now (had 20)");
  EXPECT_EQ(outcome->events, std::vector<std::string>{"moves slot=2 from=20 to=-3"});
  expected.player[2].moves = -3;
  EXPECT_TRUE(samebytes(images(t), images(expected)));
}

TEST(Moves, OnAnotherDayGivesTodaysGrantFirst) {
  Tables t = smallgame();
  // Not zero, so that the grant's clearing of the field shows in the bytes.
  t.player[2].stop = 2;
  Tables expected = t;
  const Result<Outcome> outcome = setmoves(t, "2", 99, 16);
  ASSERT_TRUE(outcome.ok()) << outcome.status().reason();
  EXPECT_EQ(outcome->said, "slot 2 (Alice) has 99 moves now (had 20); today's grant was given first, so his next "
                          "visit keeps them");
  // The grant has its own event and comes first. The second event still gives 20, the count before
  // the grant, as where the moves came from.
  EXPECT_EQ(outcome->events, (std::vector<std::string>{"grant slot=2 day=16 from_day=15", "moves slot=2 from=20 to=99"}));
  expected.player[2].moves = 99;
  expected.player[2].day = 16;
  expected.player[2].stop = 0;
  EXPECT_TRUE(samebytes(images(t), images(expected)));
}

TEST(Moves, TheSameOnTheSameDayChangesNothing) {
  Tables t = smallgame();
  const std::string before = images(t);
  const Result<Outcome> outcome = setmoves(t, "Alice", 20, 15);
  ASSERT_TRUE(outcome.ok()) << outcome.status().reason();
  EXPECT_EQ(outcome->said, "slot 2 (Alice) has 20 moves already; nothing changed");
  EXPECT_TRUE(outcome->events.empty());
  EXPECT_TRUE(samebytes(images(t), before));
}

// Only status may differ after the first call, so room, target and moves stay. The second call
// must leave the same expected tables, which shows that reviving twice does no more than reviving
// once.
TEST(Revive, BringsTheDeadBackWhereHeStandsAndLeavesTheLivingAlone) {
  Tables t = smallgame();
  Tables expected = t;
  Result<Outcome> outcome = reviveplayer(t, "Red Ryder");
  ASSERT_TRUE(outcome.ok()) << outcome.status().reason();
  EXPECT_EQ(outcome->said, "slot 1 (Red Ryder) is alive again");
  EXPECT_EQ(outcome->events, std::vector<std::string>{"revive slot=1 from_status=0"});
  expected.player[1].status = 1;
  EXPECT_TRUE(samebytes(images(t), images(expected)));

  outcome = reviveplayer(t, "Red Ryder");
  ASSERT_TRUE(outcome.ok()) << outcome.status().reason();
  EXPECT_EQ(outcome->said, "slot 1 (Red Ryder) is alive already; nothing changed");
  EXPECT_TRUE(outcome->events.empty());
  EXPECT_TRUE(samebytes(images(t), images(expected)));
}

TEST(Delete, FreesTheSlotDropsWhatHeCarriedAndGivesHisHuntersNewTargetsByTheRule) {
  Tables t = smallgame();
  // Seven players; the draws are made among the slots below the first free
  // one, so the last is deleted. Fay in slot 6, in room 22, carries two
  // objects and is hunted by slots 0, 1 and 3.
  addplayer(t, 4, "Dan", 20, 0, 0);
  addplayer(t, 5, "Eve", 21, 0, 0);
  addplayer(t, 6, "Fay", 22, 0, 0);
  give(t, 31, 6);
  give(t, 170, 6);
  for (int hunter : {0, 1, 3}) t.player[hunter].target = 6;
  Tables expected = t;
  // The slot is emptied in the expected tables before any target is drawn from them, because the
  // draw looks at which slots are in play.
  expected.player[6] = PLAYER{};
  for (int number : {31, 170}) {
    expected.object[number].select = 0;
    expected.object[number].location = 22;
  }
  FakeClock clock;
  clock.now = 4'321'987;
  Random rule;
  seedfromclock(rule, clock);
  // One generator serves all three draws, so the hunters must be taken in rising slot order:
  // another order would hand the same numbers to different hunters.
  for (int hunter : {0, 1, 3}) expected.player[hunter].target = drawnewtarget(expected, hunter, rule);

  // Left unseeded here. The expected targets come from a generator seeded by this clock, so
  // deleteplayer has to seed this one from the clock in the same way.
  Random random;
  // Bob plays now; that keeps nobody else from being deleted.
  const Result<Outcome> outcome = deleteplayer(t, "Fay", random, clock, {3});
  ASSERT_TRUE(outcome.ok()) << outcome.status().reason();
  EXPECT_TRUE(samebytes(images(t), images(expected)));
  // Checks the targets without the draw itself, since an error inside drawnewtarget would show in
  // both tables and pass the comparison above.
  for (int hunter : {0, 1, 3}) {
    const int target = t.player[hunter].target;
    EXPECT_TRUE(inplay(t, target) && target != hunter) << hunter << " hunts " << target;
  }
  const auto target = [&](int hunter) { return std::to_string(expected.player[hunter].target); };
  EXPECT_EQ(outcome->events, std::vector<std::string>{"delete slot=6 name=\"Fay\" room=22 objects=31,170 hunters=0:" +
                                                      target(0) + ",1:" + target(1) + ",3:" + target(3)});
  EXPECT_TRUE(outcome->said.starts_with("slot 6 (Fay) deleted; what he carried lies in room 22 (objects 31,170); slot 0 "
                                       "now hunts slot " + target(0)))
      << outcome->said;
  EXPECT_TRUE(checkrecords(t).empty());
}

// With slot 3 gone, the slots below the first free one are 0, 1 and 2. Slot 0 may then get 1 or 2,
// and slot 2 may get 0 or 1. The loop tries 300 seeds because a draw that could give a hunter
// himself, or the freed slot, might go unnoticed with one.
TEST(Delete, EveryClockSecondGivesEveryHunterAPlayerInPlay) {
  for (std::int64_t second = 0; second < 300; ++second) {
    Tables t = smallgame();
    t.player[2].target = 3;
    t.player[0].target = 3;
    FakeClock clock;
    clock.now = second;
    Random random;
    ASSERT_TRUE(deleteplayer(t, "3", random, clock, {}).ok());
    for (int hunter : {0, 2}) {
      const int target = t.player[hunter].target;
      EXPECT_TRUE(inplay(t, target) && target != hunter) << "second " << second << ": " << hunter << " hunts " << target;
    }
    EXPECT_TRUE(checkrecords(t).empty()) << second;
  }
}

// When slot 1 is freed, the only slot below the first free one is 0, the hunter himself. He keeps
// target 1, though it is now free, and checkrecords must accept that state.
TEST(Delete, AHunterWhomTheRuleHasNobodyToGiveKeepsTheFreedSlot) {
  Tables t = smallgame();
  for (int slot : {2, 3}) t.player[slot] = PLAYER{};
  // Big Bomber alone with Red Ryder: once Red Ryder goes, the draw has nobody for him.
  Random random;
  FakeClock clock;
  const Result<Outcome> outcome = deleteplayer(t, "1", random, clock, {});
  ASSERT_TRUE(outcome.ok()) << outcome.status().reason();
  EXPECT_EQ(t.player[0].target, 1);
  EXPECT_TRUE(outcome->said.ends_with("; slot 0 keeps target 1: nobody else can be drawn for him yet")) << outcome->said;
  EXPECT_TRUE(checkrecords(t).empty());
}

TEST(Delete, OfADamagedSlotStandingNowhereLeavesWhatHeCarriedInTheLobby) {
  Tables t = smallgame();
  // Rooms run from 1 to 99, so 150 is no place to drop things. Object 30, which this player
  // carries, has to land in the lobby instead of taking over the bad number.
  t.player[1].location = 150;
  Random random;
  FakeClock clock;
  ASSERT_TRUE(deleteplayer(t, "1", random, clock, {}).ok());
  EXPECT_EQ(t.object[30].select, 0);
  EXPECT_EQ(t.object[30].location, klobby);
}

}  // namespace
}  // namespace grimstay
