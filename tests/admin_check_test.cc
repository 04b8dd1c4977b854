// gsadmin check: each damage of the data files named by its place, and a
// whole game found whole.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "admin/check.h"
#include "tests/admin_fixture.h"

namespace grimstay {
namespace {

std::vector<std::string> lines(const std::vector<Problem>& problems) {
  std::vector<std::string> out;
  for (const Problem& p : problems) out.push_back(p.line());
  return out;
}

const FileSizes kwhole{4141, 7562, 60};

TEST(Check, FindsNothingWrongInAWholeGame) {
  EXPECT_EQ(lines(checkgame(smallgame(), kwhole)), std::vector<std::string>{});
}

TEST(Check, AMissingSquealFileIsNoProblem) {
  EXPECT_EQ(lines(checkgame(smallgame(), FileSizes{4141, 7562, std::nullopt})), std::vector<std::string>{});
}

struct Damage {
  const char* what;
  std::function<void(Tables&)> damage;
  std::vector<std::string> found;
};

// Cases are named by what they are in a failure's message.
void PrintTo(const Damage& c, std::ostream* out) { *out << c.what; }

class Damaged : public testing::TestWithParam<Damage> {};

TEST_P(Damaged, IsNamedByItsPlace) {
  Tables t = smallgame();
  GetParam().damage(t);
  EXPECT_EQ(lines(checkrecords(t)), GetParam().found);
}

const Damage kdamages[] = {
    {"location beyond the map", [](Tables& t) { t.player[2].location = 120; },
     {"players[2].location: 120 is not a room (0 to 99)"}},
    {"negative location", [](Tables& t) { t.player[2].location = -1; },
     {"players[2].location: -1 is not a room (0 to 99)"}},
    {"target beyond the slots", [](Tables& t) { t.player[3].target = 41; },
     {"players[3].target: 41 is not a slot (0 to 40)"}},
    {"target not in play", [](Tables& t) { t.player[3].target = 7; }, {"players[3].target: slot 7 is not in play"}},
    {"target himself", [](Tables& t) { t.player[3].target = 3; }, {"players[3].target: 3 is the player himself"}},
    {"negative kills", [](Tables& t) { t.player[1].kills = -2; }, {"players[1].kills: -2 is below 0"}},
    {"weop beyond 2", [](Tables& t) { t.player[2].weop = 3; }, {"players[2].weop: 3 is out of range (0 to 2)"}},
    {"weop not what he carries", [](Tables& t) { t.player[0].weop = 2; },
     {"players[0].weop: 2, but slot 0 carries 1 weapon"}},
    {"defs not what he carries", [](Tables& t) { t.player[1].defs = 1; },
     {"players[1].defs: 1, but slot 1 carries 0 defences"}},
    {"a third weapon", [](Tables& t) {
       give(t, 4, 0);
       give(t, 5, 0);
     },
     {"players[0].weop: 3 is out of range (0 to 2)"}},
    {"status neither dead nor alive", [](Tables& t) { t.player[0].status = 2; },
     {"players[0].status: 2 is neither 0 (dead) nor 1 (alive)"}},
    {"day beyond the month", [](Tables& t) { t.player[0].day = 32; },
     {"players[0].day: 32 is not a day of the month (0 to 31)"}},
    {"negative stop", [](Tables& t) { t.player[0].stop = -1; }, {"players[0].stop: -1 is below 0"}},
    {"used neither 0 nor 1", [](Tables& t) { t.player[9].used = 5; },
     {"players[9].used: 5 is neither 0 (free) nor 1 (taken)"}},
    {"a name with no NUL", [](Tables& t) { std::memset(t.player[2].playername, 'A', 81); },
     {"players[2].playername: 81 characters with no NUL, more than 80"}},
    {"an escape in a name", [](Tables& t) { nameslot(t.player[3], "Bob\x1b[2J"); },
     {"players[3].playername: holds the control byte 0x1b, which would reach the callers' terminals"}},
    {"slot 40 in play", [](Tables& t) { t.player[40].location = 12; },
     {"players[40].location: 12, but slot 40 is the slot of callers without one and never in play"}},
    {"slot 40 handed out", [](Tables& t) { t.player[40].used = 1; },
     {"players[40].used: 1, but slot 40 is never handed out"}},
    {"a slot in play the register would hand out", [](Tables& t) { t.player[3].used = 0; },
     {"players[3].used: 0, but slot 3 is in play: the register would hand it out again"}},
    {"a taken slot out of play", [](Tables& t) { t.player[7].used = 1; },
     {"players[7].location: 0 (not in play), but slot 7 is taken (used 1)"}},
    {"carried by a free slot", [](Tables& t) {
       t.object[40].select = 1;
       t.object[40].location = 8;
     },
     {"players[8].weop: 0, but slot 8 carries 1 weapon", "objects[40].location: carried by slot 8, which is not in play"}},
    {"carried by slot 40", [](Tables& t) {
       t.object[120].select = 1;
       t.object[120].location = 40;
       t.player[40].defs = 1;
     },
     {"objects[120].location: carried by slot 40, the slot of callers without one"}},
    {"carried by no slot", [](Tables& t) {
       t.object[120].select = 1;
       t.object[120].location = 300;
     },
     {"objects[120].location: carried by 300, which is not a slot"}},
    {"lying beyond the map", [](Tables& t) { t.object[77].location = 100; },
     {"objects[77].location: 100 is not a room (0 to 99)"}},
    {"select neither lying nor carried", [](Tables& t) { t.object[77].select = 2; },
     {"objects[77].select: 2 is neither 0 (lying in a room) nor 1 (carried)"}},
    {"a weapon typed as a defence", [](Tables& t) { t.object[60].type = 1; },
     {"objects[60].type: 1, but object 60 is a gas sprayer (type 0)"}},
    {"the wrong ID", [](Tables& t) { t.object[199].ID = 2; },
     {"objects[199].ID: 2, but object 199 is a flak jacket (ID 1)"}},
    {"a bell in an object's name", [](Tables& t) { t.object[11].objname[2] = '\a'; },
     {"objects[11].objname: holds the control byte 0x07, which would reach the callers' terminals"}},
    {"a squeal's decision", [](Tables& t) { t.nark[2].decision = 3; }, {"squeals[2].decision: 3 is not 0, 1 or 2"}},
    {"a squeal about no slot", [](Tables& t) { t.nark[5].player = -1; },
     {"squeals[5].player: -1 is not a slot (0 to 40)"}},
    {"a squeal about no room", [](Tables& t) { t.nark[10].location = 100; },
     {"squeals[10].location: 100 is not a room (1 to 99, or 0 for an empty entry)"}},
    {"several at once, in the order of the records", [](Tables& t) {
       t.nark[1].player = 50;
       t.object[1].select = 7;
       t.player[30].kills = -1;
       t.player[3].stop = -4;
     },
     {"players[3].stop: -4 is below 0", "players[30].kills: -1 is below 0",
      "objects[1].select: 7 is neither 0 (lying in a room) nor 1 (carried)", "squeals[1].player: 50 is not a slot (0 to 40)"}},
};

INSTANTIATE_TEST_SUITE_P(Records, Damaged, testing::ValuesIn(kdamages), [](const auto& info) {
  std::string name;
  for (const char* c = info.param.what; *c; ++c) name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
  return name;
});

// The game's draw gives a new target among the slots in play below the
// first free one. A player for whom it has nobody keeps his old target until
// someone registers: that is the game's own state, not damage.
TEST(Check, AHunterWhomTheDrawHasNobodyToGiveKeepsAnyTarget) {
  Tables t = smallgame();
  for (int slot = 1; slot < 4; ++slot) t.player[slot] = PLAYER{};
  t.object[30].select = 0;
  EXPECT_EQ(lines(checkrecords(t)), std::vector<std::string>{}) << "slot 0 alone, hunting free slot 1";
  t.player[0].target = 0;
  EXPECT_EQ(lines(checkrecords(t)), std::vector<std::string>{}) << "slot 0 alone, hunting himself";
  // Slot 3 in play above the free slots 1 and 2 cannot be drawn for slot 0 either.
  addplayer(t, 3, "Bob", 10, 0, 0);
  EXPECT_EQ(lines(checkrecords(t)), std::vector<std::string>{});
  t.player[0].target = 55;
  EXPECT_EQ(lines(checkrecords(t)), std::vector<std::string>{"players[0].target: 55 is not a slot (0 to 40)"});
}

struct Sizes {
  FileSizes sizes;
  std::vector<std::string> found;
};

void PrintTo(const Sizes& c, std::ostream* out) {
  for (const auto& size : {c.sizes.players, c.sizes.objects, c.sizes.squels}) {
    *out << (size ? std::to_string(*size) : std::string("missing")) << ' ';
  }
}

class FileSize : public testing::TestWithParam<Sizes> {};

TEST_P(FileSize, IsCheckedAgainstTheRecordsItHolds) { EXPECT_EQ(lines(checkfiles(GetParam().sizes)), GetParam().found); }

INSTANTIATE_TEST_SUITE_P(
    Files, FileSize,
    testing::Values(Sizes{{4141, 7562, 60}, {}}, Sizes{{4141, 7562, std::nullopt}, {}},
                    Sizes{{4040, 7562, 60}, {"players.gs: 4040 bytes, not 4141: the records it lacks read as empty"}},
                    Sizes{{4141, 7600, 60},
                          {"objects.gs: 7600 bytes, not 7562: the bytes past its last record are ignored"}},
                    Sizes{{4141, 7562, 0}, {"squel.gs: 0 bytes, not 60: the records it lacks read as empty"}},
                    Sizes{{std::nullopt, 0, 61},
                          {"players.gs: missing", "objects.gs: 0 bytes, not 7562: the records it lacks read as empty",
                           "squel.gs: 61 bytes, not 60: the bytes past its last record are ignored"}}));

}  // namespace
}  // namespace grimstay
