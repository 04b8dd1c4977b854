// Damaged games: what gsadmin check reports of each, named by its place,
// and what repair makes of it: a game that check finds whole, with every
// player and every kill still there.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "admin/check.h"
#include "admin/players.h"
#include "admin/repair.h"
#include "tests/admin_fixture.h"
#include "tests/support/names.h"

namespace grimstay {
namespace {

// The players in play by name, with their kills.
std::map<std::string, int> killsbyname(const Tables& t) {
  // The map is keyed by name, so two slots in play under the same name would collapse into one
  // entry holding the later slot's kills. The cases need distinct names among the players in play.
  std::map<std::string, int> kills;
  for (int slot = 0; slot < ktakeableslots; ++slot) {
    if (inplay(t, slot)) kills[textof(t.player[slot].playername)] = t.player[slot].kills;
  }
  return kills;
}

// An aggregate, so that a case can be written as one braced list in the order of the members. The
// last member has a default that does nothing, so a case with no further demands leaves it out.
struct Damage {
  const char* what;
  // Run once by each of the two tests, each time on a fresh small game, so it must do the same
  // damage both times.
  std::function<void(Tables&)> damage;
  // Compared as a whole list, order included: a missing, additional or reworded line fails the
  // case. Damage that upsets a second record must list that finding too.
  std::vector<std::string> found;  // what check reports
  // Also compared whole and in order. The order of mends can differ from the order of findings,
  // and one finding may need two mends or two findings one.
  std::vector<std::string> mends;  // what repair does
  // What the mended tables must hold besides passing check.
  std::function<void(const Tables&)> expect = [](const Tables&) {};
};

// Cases are named by what they are in a failure's message.
void PrintTo(const Damage& c, std::ostream* out) { *out << c.what; }

// Holds no state. The tables are built inside the test bodies, so the damage of one case cannot
// reach the next.
class Damaged : public testing::TestWithParam<Damage> {};

TEST_P(Damaged, IsNamedByItsPlace) {
  Tables t = smallgame();
  GetParam().damage(t);
  EXPECT_EQ(linesof(checkrecords(t)), GetParam().found);
}

TEST_P(Damaged, IsMendedIntoAGameThatCheckFindsWholeWithEveryPlayerAndKill) {
  Tables t = smallgame();
  GetParam().damage(t);
  // Taken after the damage and before the repair, so the names and kills to be kept are those the
  // repair is given, not those of the undamaged game.
  const std::map<std::string, int> before = killsbyname(t);
  // The three cases with a bad target expect slot 1 by number, so the draw from a newly made
  // Random has to come out the same on each run.
  Random random;
  FakeClock clock;
  // The repair changes t in place and returns what it did, so it must come before the second check
  // and the second count of players.
  EXPECT_EQ(linesof(repairrecords(t, random, clock)), GetParam().mends);
  // A second check catches a mend that is reported but not carried out, and one that puts a
  // different record wrong. The empty vector is spelled out because a bare pair of braces has no
  // type for the macro to compare.
  EXPECT_EQ(linesof(checkrecords(t)), std::vector<std::string>{});
  // Every player in play is still in play, under his name (a control byte
  // in it become '?', cut to 80 characters), with his kills (none below 0).
  const std::map<std::string, int> after = killsbyname(t);
  // Goes through the players from before the repair: one who is lost fails the test, while one
  // whom the repair brings back into play does not.
  for (const auto& [name, kills] : before) {
    // The cut comes first, as in the case of 81 letters A, of which 80 remain. A shorter name
    // passes through whole.
    std::string kept = name.substr(0, 80);
    for (char& c : kept) {
      // Where plain char is signed, a byte from 0x80 up would be negative, count as below 32 and
      // be taken for a control byte. The cast keeps such bytes as they are.
      const auto byte = static_cast<unsigned char>(c);
      if (byte < 32 || byte == 127) c = '?';
    }
    // Asserted rather than expected, because at() on the next line throws when the name is
    // missing.
    ASSERT_EQ(after.count(kept), 1u) << name;
    // Kills of -2 before the repair must be 0 after it, and kills of 4 must still be 4.
    EXPECT_EQ(after.at(kept), std::max(kills, 0)) << name;
  }
  // Reached only when no assertion above has ended the test, so it may rely on all the players
  // having been found.
  GetParam().expect(t);
}

// Each entry gives its name, the damage, the findings, the mends and, where needed, a further look
// at the mended tables. The texts hold literal numbers, such as 10 for the Lobby, so a change to
// the map or to the wording of check or repair has to be followed here.
const Damage kdamages[] = {
    {"location beyond the map", [](Tables& t) { t.player[2].location = 120; },
     {"players[2].location: 120 is not a room (0 to 99)"},
     {"players[2].location: 120 to 10 (no room: put into the Lobby)"},
     [](const Tables& t) { EXPECT_EQ(t.player[2].location, klobby); }},
    {"negative location", [](Tables& t) { t.player[2].location = -1; },
     {"players[2].location: -1 is not a room (0 to 99)"},
     {"players[2].location: -1 to 10 (no room: put into the Lobby)"}},
    {"target beyond the slots", [](Tables& t) { t.player[3].target = 41; },
     {"players[3].target: 41 is not a slot (0 to 40)"},
     {"players[3].target: 41 to 1 (drawn by the game's rule among the players in play)"}},
    {"target not in play", [](Tables& t) { t.player[3].target = 7; }, {"players[3].target: slot 7 is not in play"},
     {"players[3].target: 7 to 1 (drawn by the game's rule among the players in play)"}},
    {"target himself", [](Tables& t) { t.player[3].target = 3; }, {"players[3].target: 3 is the player himself"},
     {"players[3].target: 3 to 1 (drawn by the game's rule among the players in play)"}},
    {"negative kills", [](Tables& t) { t.player[1].kills = -2; }, {"players[1].kills: -2 is below 0"},
     {"players[1].kills: -2 to 0 (below 0)"}},
    {"weop beyond 2", [](Tables& t) { t.player[2].weop = 3; }, {"players[2].weop: 3 is out of range (0 to 2)"},
     {"players[2].weop: 3 to 0 (the weapons he carries)"}},
    {"weop not what he carries", [](Tables& t) { t.player[0].weop = 2; },
     {"players[0].weop: 2, but slot 0 carries 1 weapon"}, {"players[0].weop: 2 to 1 (the weapons he carries)"}},
    {"defs not what he carries", [](Tables& t) { t.player[1].defs = 1; },
     {"players[1].defs: 1, but slot 1 carries 0 defences"}, {"players[1].defs: 1 to 0 (the defences he carries)"}},
    {"a third weapon, left in his room", [](Tables& t) {
       // Slot 0 already carries object 3, so these two bring him to three weapons. His weop then
       // reads 3, which agrees with what he carries but is beyond 2, hence the single finding.
       give(t, 4, 0);
       give(t, 5, 0);
     },
     {"players[0].weop: 3 is out of range (0 to 2)"},
     {"objects[5].location: a third weapon of slot 0: now lies in room 5", "players[0].weop: 3 to 2 (the weapons he carries)"},
     [](const Tables& t) {
       EXPECT_TRUE(t.object[3].select == 1 && t.object[4].select == 1) << "the first two are kept";
       EXPECT_EQ(t.object[5].select, 0);
       // With select 0 the location is a room, with select 1 it is the carrier's slot. Dropping
       // the weapon must therefore change both fields, or the 0 of slot 0 would be read as a room.
       EXPECT_EQ(t.object[5].location, 5);
     }},
    {"status neither dead nor alive", [](Tables& t) { t.player[0].status = 2; },
     {"players[0].status: 2 is neither 0 (dead) nor 1 (alive)"},
     {"players[0].status: 2 to 1 (shown as alive, as the door shows it)"}},
    {"day beyond the month", [](Tables& t) { t.player[0].day = 32; },
     {"players[0].day: 32 is not a day of the month (0 to 31)"},
     {"players[0].day: 32 to 0 (no day: the next visit grants the day's moves)"}},
    {"negative stop", [](Tables& t) { t.player[0].stop = -1; }, {"players[0].stop: -1 is below 0"},
     {"players[0].stop: -1 to 0 (below 0)"}},
    {"used neither 0 nor 1", [](Tables& t) { t.player[9].used = 5; },
     {"players[9].used: 5 is neither 0 (free) nor 1 (taken)"}, {"players[9].used: 5 to 0 (neither 0 nor 1)"}},
    {"the fields out of range", [](Tables& t) {
       // Check lists kills before status, while repair mends status before kills. The two lists
       // below differ in order for that reason.
       t.player[1].kills = -2;
       t.player[1].status = 7;
       t.player[1].day = 40;
       t.player[1].stop = -1;
       // Slot 20 is not in play, so its bad used becomes 0. A slot that is in play must end up
       // with 1 instead, as the case of slot 3 shows.
       t.player[20].used = 3;
     },
     {"players[1].kills: -2 is below 0", "players[1].status: 7 is neither 0 (dead) nor 1 (alive)",
      "players[1].day: 40 is not a day of the month (0 to 31)", "players[1].stop: -1 is below 0",
      "players[20].used: 3 is neither 0 (free) nor 1 (taken)"},
     {"players[1].status: 7 to 1 (shown as alive, as the door shows it)", "players[1].kills: -2 to 0 (below 0)",
      "players[1].day: 40 to 0 (no day: the next visit grants the day's moves)", "players[1].stop: -1 to 0 (below 0)",
      "players[20].used: 3 to 0 (neither 0 nor 1)"}},
    {"a name with no NUL, cut to 80", [](Tables& t) { std::memset(t.player[2].playername, 'A', 81); },
     {"players[2].playername: 81 characters with no NUL, more than 80"},
     {"players[2].playername: \"" + std::string(81, 'A') + "\" to \"" + std::string(80, 'A') + "\""}},
    {"an escape in a name", [](Tables& t) { nameslot(t.player[3], "Bob\x1b[2J"); },
     {"players[3].playername: holds the control byte 0x1b, which would reach the callers' terminals"},
     {"players[3].playername: \"Bob\\x1b[2J\" to \"Bob?[2J\""}},
    {"control bytes in names", [](Tables& t) {
       // Two control bytes in one name: check names just the first, 0x1b, but repair replaces
       // both, giving "Bob?[2J?".
       nameslot(t.player[3], "Bob\x1b[2J\a");
       t.object[11].objname[1] = '\t';
     },
     {"players[3].playername: holds the control byte 0x1b, which would reach the callers' terminals",
      "objects[11].objname: holds the control byte 0x09, which would reach the callers' terminals"},
     {"players[3].playername: \"Bob\\x1b[2J\\x07\" to \"Bob?[2J?\"", "objects[11].objname: \"p\\x09stol\" to \"p?stol\""}},
    {"slot 40 in play", [](Tables& t) { t.player[40].location = 12; },
     {"players[40].location: 12, but slot 40 is the slot of callers without one and never in play"},
     {"players[40].location: 12 to 0 (slot 40 is never in play)"}},
    {"slot 40 handed out", [](Tables& t) { t.player[40].used = 1; },
     {"players[40].used: 1, but slot 40 is never handed out"},
     {"players[40].used: 1 to 0 (slot 40 is never handed out)"}},
    {"a slot in play the register would hand out", [](Tables& t) { t.player[3].used = 0; },
     {"players[3].used: 0, but slot 3 is in play: the register would hand it out again"},
     {"players[3].used: 0 to 1 (in play: taken)"}},
    {"a taken slot out of play with no name, freed", [](Tables& t) { t.player[7].used = 1; },
     {"players[7].location: 0 (not in play), but slot 7 is taken (used 1)"},
     {"players[7].used: 1 to 0 (a taken slot with no name and not in play: free)"}},
    {"a taken slot out of play with a name, back in the Lobby", [](Tables& t) {
       // Taken but out of play, like slot 7 in the case before. The name decides the mend: slot 7
       // has none and is freed, while Carol goes back into room 10.
       addplayer(t, 6, "Carol", 0, 1, 4).location = 0;
       t.player[6].kills = 4;
     },
     {"players[6].location: 0 (not in play), but slot 6 is taken (used 1)"},
     {"players[6].location: 0 to 10 (a taken slot with a name: back in play in the Lobby)"}},
    {"carried by a free slot", [](Tables& t) {
       // One change gives two findings, since slot 8 has weop 0 but now carries a weapon. Moving
       // the object to the Lobby settles both, so no mend of weop is expected.
       t.object[40].select = 1;
       t.object[40].location = 8;
     },
     {"players[8].weop: 0, but slot 8 carries 1 weapon", "objects[40].location: carried by slot 8, which is not in play"},
     {"objects[40].location: carried by 8, who is not in play: now lies in room 10"}},
    {"an object of a free slot, put into the Lobby", [](Tables& t) {
       // Object 130 is a defence, so the count that disagrees is defs, where object 40 upset weop.
       t.object[130].select = 1;
       t.object[130].location = 9;
     },
     {"players[9].defs: 0, but slot 9 carries 1 defence", "objects[130].location: carried by slot 9, which is not in play"},
     {"objects[130].location: carried by 9, who is not in play: now lies in room 10"}},
    {"carried by slot 40", [](Tables& t) {
       t.object[120].select = 1;
       t.object[120].location = 40;
       // With defs set to match, check has no count to report. Once the object is taken away the 1
       // is stale, so the counts must be mended after the objects.
       t.player[40].defs = 1;
     },
     {"objects[120].location: carried by slot 40, the slot of callers without one"},
     {"objects[120].location: carried by 40, who is not in play: now lies in room 10",
      "players[40].defs: 1 to 0 (the defences he carries)"}},
    {"an object of a slot out of play, left where he stood", [](Tables& t) {
       t.object[40].select = 1;
       t.object[40].location = 40;
       // The mend of the location to 0 is listed first, yet the object still lands in room 33. The
       // repair must know where the carrier stood before it clears his location; with no such room
       // the object goes to room 10.
       t.player[40].location = 33;
       t.player[40].weop = 1;
     },
     {"players[40].location: 33, but slot 40 is the slot of callers without one and never in play",
      "objects[40].location: carried by slot 40, the slot of callers without one"},
     {"players[40].location: 33 to 0 (slot 40 is never in play)",
      "objects[40].location: carried by 40, who is not in play: now lies in room 33",
      "players[40].weop: 1 to 0 (the weapons he carries)"},
     [](const Tables& t) { EXPECT_EQ(t.object[40].location, 33); }},
    {"carried by no slot", [](Tables& t) {
       t.object[120].select = 1;
       // The number 300 lies outside slots 0 to 40, so there is no player record to look up and no
       // count to compare. The range has to be tested before the location is used as an index.
       t.object[120].location = 300;
     },
     {"objects[120].location: carried by 300, which is not a slot"},
     {"objects[120].location: carried by 300, who is not in play: now lies in room 10"}},
    {"lying beyond the map", [](Tables& t) { t.object[77].location = 100; },
     {"objects[77].location: 100 is not a room (0 to 99)"},
     {"objects[77].location: lay in 100, which is no room: now lies in room 10"}},
    {"lying in a negative room", [](Tables& t) { t.object[77].location = -3; },
     {"objects[77].location: -3 is not a room (0 to 99)"},
     {"objects[77].location: lay in -3, which is no room: now lies in room 10"}},
    {"select neither lying nor carried", [](Tables& t) { t.object[77].select = 2; },
     {"objects[77].select: 2 is neither 0 (lying in a room) nor 1 (carried)"},
     {"objects[77].location: select 2 is neither lying nor carried: now lies in room 10"}},
    {"select far from lying or carried", [](Tables& t) { t.object[77].select = 9; },
     {"objects[77].select: 9 is neither 0 (lying in a room) nor 1 (carried)"},
     {"objects[77].location: select 9 is neither lying nor carried: now lies in room 10"}},
    {"a weapon typed as a defence", [](Tables& t) { t.object[60].type = 1; },
     {"objects[60].type: 1, but object 60 is a gas sprayer (type 0)"},
     {"objects[60].type: 1 to 0 (object 60 is a gas sprayer)"}},
    {"the wrong ID", [](Tables& t) { t.object[199].ID = 2; },
     {"objects[199].ID: 2, but object 199 is a flak jacket (ID 1)"},
     {"objects[199].ID: 2 to 1 (object 199 is a flak jacket)"}},
    {"a wrong type and ID", [](Tables& t) {
       // With both fields wrong the object is still known as a gas sprayer, so what it is cannot
       // be read from its type or ID. Each field gets a finding and a mend of its own.
       t.object[60].type = 1;
       t.object[60].ID = 4;
     },
     {"objects[60].type: 1, but object 60 is a gas sprayer (type 0)",
      "objects[60].ID: 4, but object 60 is a gas sprayer (ID 3)"},
     {"objects[60].type: 1 to 0 (object 60 is a gas sprayer)", "objects[60].ID: 4 to 3 (object 60 is a gas sprayer)"}},
    {"a bell in an object's name", [](Tables& t) { t.object[11].objname[2] = '\a'; },
     {"objects[11].objname: holds the control byte 0x07, which would reach the callers' terminals"},
     {"objects[11].objname: \"pi\\x07tol\" to \"pi?tol\""}},
    {"a squeal's decision", [](Tables& t) { t.nark[2].decision = 3; }, {"squeals[2].decision: 3 is not 0, 1 or 2"},
     {"squeals[2]: decision 3, player 1, location 55 to an empty entry"}},
    {"a squeal about no slot", [](Tables& t) { t.nark[5].player = -1; },
     {"squeals[5].player: -1 is not a slot (0 to 40)"},
     {"squeals[5]: decision 0, player -1, location 0 to an empty entry"}},
    {"a squeal about no room", [](Tables& t) { t.nark[10].location = 100; },
     {"squeals[10].location: 100 is not a room (1 to 99, or 0 for an empty entry)"},
     {"squeals[10]: decision 0, player 0, location 100 to an empty entry"}},
    {"squeals about no slot or room, emptied", [](Tables& t) {
       // The decision 2 and the location 55 are still good, but one bad field empties the whole
       // entry.
       t.nark[2].player = 60;
       // The values are decision, player and location in that order, as the mend prints them. Only
       // the decision is out of range.
       t.nark[9] = SQUEL{5, 1, 1};
     },
     {"squeals[2].player: 60 is not a slot (0 to 40)", "squeals[9].decision: 5 is not 0, 1 or 2"},
     {"squeals[2]: decision 2, player 60, location 55 to an empty entry",
      "squeals[9]: decision 5, player 1, location 1 to an empty entry"}},
    {"several at once, in the order of the records", [](Tables& t) {
       // The damage is done to squeals first and players last, while both lists run through
       // players by slot, then objects, then squeals. The order of the reports thus comes from the
       // records, not from the order of the damage.
       t.nark[1].player = 50;
       t.object[1].select = 7;
       t.player[30].kills = -1;
       t.player[3].stop = -4;
     },
     {"players[3].stop: -4 is below 0", "players[30].kills: -1 is below 0",
      "objects[1].select: 7 is neither 0 (lying in a room) nor 1 (carried)", "squeals[1].player: 50 is not a slot (0 to 40)"},
     {"players[3].stop: -4 to 0 (below 0)", "players[30].kills: -1 to 0 (below 0)",
      "objects[1].location: select 7 is neither lying nor carried: now lies in room 10",
      "squeals[1]: decision 1, player 50, location 5 to an empty entry"}},
};

// Runs both tests once for each entry of the table. Googletest requires the names made by
// NamedByWhat to be unique within the suite, so a new case must not repeat the name of another.
INSTANTIATE_TEST_SUITE_P(Records, Damaged, testing::ValuesIn(kdamages), NamedByWhat());

}  // namespace
}  // namespace grimstay
