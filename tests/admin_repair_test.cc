// gsadmin repair's mends: after them check finds nothing, every player and
// every kill is still there, and what was whole is untouched.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "admin/check.h"
#include "admin/players.h"
#include "admin/repair.h"
#include "tests/admin_fixture.h"

namespace grimstay {
namespace {

// Puts known damage into a small whole game, repairs it, and compares the reported mends and the
// resulting tables with what is expected. A table of cases feeds one parameterised test, which
// checks before and after the repair and follows the players by name across it. Separate tests
// cover the untouched game and the drawing of a new target, whose result depends on the clock.
// Repair changes the tables in place, so whatever a test compares with has to be copied or
// collected before it runs.
std::vector<std::string> lines(const std::vector<Problem>& problems) {
  std::vector<std::string> out;
  for (const Problem& p : problems) out.push_back(p.line());
  return out;
}

// The players in play by name, with their kills.
std::map<std::string, int> killsbyname(const Tables& t) {
  // The name is the key, so two players in play under one name would share an entry and the higher
  // slot's kills would replace the lower's. The names in a case must therefore differ.
  std::map<std::string, int> kills;
  for (int slot = 0; slot < ktakeableslots; ++slot) {
    if (inplay(t, slot)) kills[textof(t.player[slot].playername)] = t.player[slot].kills;
  }
  return kills;
}

TEST(Repair, MendsNothingInAWholeGame) {
  Tables t = smallgame();
  // Repair works on t itself, so the comparison needs this copy. The file images are compared as
  // well as the mends, which catches a change made without being reported.
  const Tables before = t;
  Random random;
  FakeClock clock;
  EXPECT_EQ(lines(repairrecords(t, random, clock)), std::vector<std::string>{});
  EXPECT_EQ(playersimage(t), playersimage(before));
  EXPECT_EQ(objectsimage(t), objectsimage(before));
  EXPECT_EQ(squelsimage(t), squelsimage(before));
}

// One case: damage is applied to a fresh small game, and mends lists the exact lines repair must
// report, in the order it reports them. The default for expect does nothing, so a case whose mends
// say enough can leave it out.
struct Mending {
  const char* what;
  std::function<void(Tables&)> damage;
  std::vector<std::string> mends;
  // What the mended tables must hold besides passing check.
  std::function<void(const Tables&)> expect = [](const Tables&) {};
};

// Cases are named by what they are in a failure's message.
void PrintTo(const Mending& c, std::ostream* out) { *out << c.what; }

class Mend : public testing::TestWithParam<Mending> {};

TEST_P(Mend, LeavesAGameThatCheckFindsWholeWithEveryPlayerAndKill) {
  Tables t = smallgame();
  GetParam().damage(t);
  // Without this a case whose damage check overlooks would prove nothing about the repair.
  ASSERT_NE(lines(checkrecords(t)), std::vector<std::string>{}) << "the damage is one check finds";
  // Collected after the damage, so it holds names and kills as repair meets them. A player whom
  // the damage took out of play is not in it, and the loop below does not look for him.
  const std::map<std::string, int> before = killsbyname(t);
  Random random;
  FakeClock clock;
  EXPECT_EQ(lines(repairrecords(t, random, clock)), GetParam().mends);
  EXPECT_EQ(lines(checkrecords(t)), std::vector<std::string>{});
  // Every player in play is still in play, under his name (a control byte
  // in it become '?', cut to 80 characters), with his kills (none below 0).
  const std::map<std::string, int> after = killsbyname(t);
  for (const auto& [name, kills] : before) {
    // The expected name is worked out from the damaged one: 81 letters A are cut to 80, and
    // "Bob\x1b[2J\a" becomes "Bob?[2J?", where only the two control bytes change.
    std::string kept = name.substr(0, 80);
    for (char& c : kept) {
      const auto byte = static_cast<unsigned char>(c);
      if (byte < 32 || byte == 127) c = '?';
    }
    ASSERT_EQ(after.count(kept), 1u) << name;
    EXPECT_EQ(after.at(kept), std::max(kills, 0)) << name;
  }
  GetParam().expect(t);
}

// The mends are listed in the order of repair's report, not the order of the damage: locations
// come before the objects, and weop after them, since dropping an object changes the count.
const Mending kmendings[] = {
    {"a location beyond the map", [](Tables& t) { t.player[2].location = 120; },
     {"players[2].location: 120 to 10 (no room: put into the Lobby)"},
     [](const Tables& t) { EXPECT_EQ(t.player[2].location, klobby); }},
    {"a wrong weop", [](Tables& t) { t.player[0].weop = 2; },
     {"players[0].weop: 2 to 1 (the weapons he carries)"}},
    {"a third weapon, left in his room", [](Tables& t) {
       // Slot 0 already carries object 3, so with 4 and 5 he has three weapons. The lowest numbers
       // stay with him, object 5 falls in his room, and weop goes from 3 to 2.
       give(t, 4, 0);
       give(t, 5, 0);
     },
     {"objects[5].location: a third weapon of slot 0: now lies in room 5", "players[0].weop: 3 to 2 (the weapons he carries)"},
     [](const Tables& t) {
       EXPECT_TRUE(t.object[3].select == 1 && t.object[4].select == 1) << "the first two are kept";
       EXPECT_EQ(t.object[5].select, 0);
       EXPECT_EQ(t.object[5].location, 5);
     }},
    {"an object of a slot out of play, left where he stood", [](Tables& t) {
       t.object[40].select = 1;
       t.object[40].location = 40;
       // Repair also sets this location to 0, yet the object must still land in 33, so the room
       // has to be known from before that mend. The weop of 1 matches the object carried and
       // becomes wrong only when it drops.
       t.player[40].location = 33;
       t.player[40].weop = 1;
     },
     {"players[40].location: 33 to 0 (slot 40 is never in play)",
      "objects[40].location: carried by 40, who is not in play: now lies in room 33",
      "players[40].weop: 1 to 0 (the weapons he carries)"},
     [](const Tables& t) { EXPECT_EQ(t.object[40].location, 33); }},
    {"an object of a free slot, put into the Lobby", [](Tables& t) {
       // Unlike slot 40 above, slot 9 has no room in which to leave the object, so it goes to the
       // Lobby, room 10.
       t.object[130].select = 1;
       t.object[130].location = 9;
     },
     {"objects[130].location: carried by 9, who is not in play: now lies in room 10"}},
    {"an object beyond the map", [](Tables& t) { t.object[77].location = -3; },
     {"objects[77].location: lay in -3, which is no room: now lies in room 10"}},
    {"an object neither lying nor carried", [](Tables& t) { t.object[77].select = 9; },
     {"objects[77].location: select 9 is neither lying nor carried: now lies in room 10"}},
    {"a wrong type and ID", [](Tables& t) {
       t.object[60].type = 1;
       t.object[60].ID = 4;
     },
     {"objects[60].type: 1 to 0 (object 60 is a gas sprayer)", "objects[60].ID: 4 to 3 (object 60 is a gas sprayer)"}},
    {"a taken slot out of play with a name, back in the Lobby", [](Tables& t) {
       // Location 0 takes her out of play while her slot stays taken. The name decides the mend:
       // with one she returns to the Lobby, without one, as in the next case, the slot is freed.
       addplayer(t, 6, "Carol", 0, 1, 4).location = 0;
       t.player[6].kills = 4;
     },
     {"players[6].location: 0 to 10 (a taken slot with a name: back in play in the Lobby)"}},
    {"a taken slot out of play with no name, freed", [](Tables& t) { t.player[7].used = 1; },
     {"players[7].used: 1 to 0 (a taken slot with no name and not in play: free)"}},
    {"a slot in play marked free", [](Tables& t) { t.player[3].used = 0; },
     {"players[3].used: 0 to 1 (in play: taken)"}},
    {"the fields out of range", [](Tables& t) {
       t.player[1].kills = -2;
       t.player[1].status = 7;
       t.player[1].day = 40;
       t.player[1].stop = -1;
       t.player[20].used = 3;
     },
     {"players[1].status: 7 to 1 (shown as alive, as the door shows it)", "players[1].kills: -2 to 0 (below 0)",
      "players[1].day: 40 to 0 (no day: the next visit grants the day's moves)", "players[1].stop: -1 to 0 (below 0)",
      "players[20].used: 3 to 0 (neither 0 nor 1)"}},
    {"control bytes in names", [](Tables& t) {
       nameslot(t.player[3], "Bob\x1b[2J\a");
       // The tab takes the place of the i in "pistol". Repair cannot know the lost letter, so the
       // result is "p?stol".
       t.object[11].objname[1] = '\t';
     },
     {"players[3].playername: \"Bob\\x1b[2J\\x07\" to \"Bob?[2J?\"", "objects[11].objname: \"p\\x09stol\" to \"p?stol\""}},
    {"a name with no NUL, cut to 80", [](Tables& t) { std::memset(t.player[2].playername, 'A', 81); },
     {"players[2].playername: \"" + std::string(81, 'A') + "\" to \"" + std::string(80, 'A') + "\""}},
    {"squeals about no slot or room, emptied", [](Tables& t) {
       t.nark[2].player = 60;
       // One bad field is enough to empty the whole entry: here only the decision is out of range,
       // while in entry 2 it is the player.
       t.nark[9] = SQUEL{5, 1, 1};
     },
     {"squeals[2]: decision 2, player 60, location 55 to an empty entry",
      "squeals[9]: decision 5, player 1, location 1 to an empty entry"}},
};

// GoogleTest allows only letters, digits and underscores here, so "a wrong weop" becomes
// "a_wrong_weop". Names must stay unique after this, so two cases may not differ in punctuation
// alone.
INSTANTIATE_TEST_SUITE_P(Damage, Mend, testing::ValuesIn(kmendings), [](const auto& info) {
  std::string name;
  for (const char* c = info.param.what; *c; ++c) name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
  return name;
});

TEST(Repair, DrawsANewTargetByTheGamesRuleFromTheClock) {
  for (std::int64_t second : {1'000'000, 1'000'001, 1'000'002, 1'234'567}) {
    Tables t = smallgame();
    t.player[3].target = 3;
    // The expected draw runs on a copy taken after the damage, with a generator seeded from the
    // same second. It matches only if repair seeds from the clock and draws nothing else first.
    Tables drawn = t;
    Random expected;
    FakeClock clock;
    clock.now = second;
    seedfromclock(expected, clock);
    const std::int16_t target = drawnewtarget(drawn, 3, expected);
    Random random;
    const std::vector<Problem> mends = repairrecords(t, random, clock);
    EXPECT_EQ(t.player[3].target, target) << second;
    ASSERT_EQ(mends.size(), 1u);
    EXPECT_EQ(mends[0].line(), "players[3].target: 3 to " + std::to_string(target) +
                                   " (drawn by the game's rule among the players in play)");
  }
}

TEST(Repair, GivesAHunterWithNobodyToDrawTheSlotTheNextPlayerRegistersIn) {
  Tables t = smallgame();
  // Only slot 0 stays in play, so there is nobody to draw and the expected target is 1, the first
  // free slot. Object 30 is laid down as well, so that no carrier out of play adds a second mend
  // to the list.
  for (int slot = 1; slot < 4; ++slot) t.player[slot] = PLAYER{};
  t.object[30].select = 0;
  t.player[0].target = 300;
  Random random;
  FakeClock clock;
  EXPECT_EQ(lines(repairrecords(t, random, clock)),
            std::vector<std::string>{"players[0].target: 300 to 1 (no slot; nobody else can be drawn yet)"});
  EXPECT_EQ(lines(checkrecords(t)), std::vector<std::string>{});
}

}  // namespace
}  // namespace grimstay
