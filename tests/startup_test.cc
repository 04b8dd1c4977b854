/*
 * Runs startup, whole visits and the farewell on a file system held in memory, and checks the exit
 * status, the caller's screen, the operator's error text and the bytes of the data files. Startup
 * takes the drop file that was read, follows path.gs to the data directory, loads the tables,
 * finds the caller's slot and grants the day's moves. When it cannot go on it returns an end with
 * playing false and a status. The tests share one disk between successive visits, so what one
 * visit saves, and the directory it ends in, is what the next one meets.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "common/store.h"
#include "door/farewell.h"
#include "door/startup.h"
#include "door/visit.h"
#include "tests/support/dropfiles.h"
#include "tests/support/game.h"
#include "tests/support/images.h"

namespace grimstay {
namespace {

const std::string kstartdir = "/bbs/door";
const std::string kdata = "/bbs/door/data";

// A start directory with path.gs naming its data directory "data", and the
// data files of a small game there, on one disk that every visit shares.
class StartUp : public testing::Test {
 protected:
  void SetUp() override {
    // The bare path, with no line end, because a line end would count as part of the directory
    // name.
    disk.put(start("path.gs"), kdata);
    disk.put(start("door.txt"), chaindropfile("Red Ryder", 10, 0));
    Tables t;
    std::strcpy(t.player[0].playername, "Big Bomber");
    t.player[0].location = 31;
    t.player[0].target = 1;
    t.player[0].status = t.player[0].used = 1;
    std::strcpy(t.player[1].playername, "Red Ryder");
    t.player[1].location = 48;
    t.player[1].status = t.player[1].used = 1;
    // Values left from an earlier day, so that a grant shows in all three fields.
    t.player[1].day = 3;
    t.player[1].moves = 7;
    t.player[1].stop = 2;
    t.player[1].playername[40] = '!';  // junk after the NUL survives a visit
    for (int i = 1; i < kobjectcount; ++i) {
      std::strcpy(t.object[i].objname, "knife");
      t.object[i].location = static_cast<std::int16_t>(i % 97);
    }
    disk.put(data("players.gs"), playersimage(t));
    disk.put(data("objects.gs"), objectsimage(t));
    // path.gs is looked up in the current directory, so a visit has to begin here.
    ASSERT_TRUE(disk.changedirectory(kstartdir).ok());
  }

  static std::string start(const std::string& name) { return kstartdir + "/" + name; }
  static std::string data(const std::string& name) { return kdata + "/" + name; }
  // A missing file reads as "(none)", so a comparison cannot mistake it for an empty one.
  std::string file(const std::string& path) const { return disk.get(path).value_or("(none)"); }
  bool exists(const std::string& path) const { return disk.get(path).has_value(); }
  StartupEnd startwith(TestGame& g) {
    return startup(g.session, readdropfile(g.files, start("door.txt").c_str(), DropFormat::chain));
  }
  // Without an argument start runs the fixture's game; the overload with a name builds a path in
  // the start directory.
  StartupEnd start() { return startwith(game); }

  // Declared before game, which is built with its address. The disk also holds the current
  // directory, which startup moves to the data directory, so a second visit in the same test has
  // to be brought back to kstartdir first.
  MemoryFileSystem disk;
  TestGame game{false, &disk};
};

TEST_F(StartUp, MissingDoorFileOrArgumentEndsWithStatus3) {
  // The cast gives both elements one type; a bare nullptr beside a string literal would not let
  // the list's type be deduced.
  for (const char* path : {static_cast<const char*>(nullptr), "no-such-file"}) {
    TestGame fresh(false, &disk);
    const StartupEnd end = startup(fresh.session, readdropfile(fresh.files, path, DropFormat::chain));
    EXPECT_FALSE(end.playing);
    EXPECT_EQ(end.exitstatus, 3);
    EXPECT_EQ(fresh.console.output(), "\r\nData file not found\r\n\r\n");
    EXPECT_EQ(fresh.errors.str(), "Abnormal program termination\r\n");
  }
}

TEST_F(StartUp, MissingPathFileEndsWithStatus0) {
  ASSERT_TRUE(disk.removefile(start("path.gs")).ok());
  const StartupEnd end = start();
  EXPECT_FALSE(end.playing);
  EXPECT_EQ(end.exitstatus, 0);
  EXPECT_EQ(game.console.output(), "There is a problem");
}

TEST_F(StartUp, MissingObjectOrPlayerFileShowsTheFarewellAndWritesNothing) {
  struct {
    const char* file;
    const char* message;
  } cases[] = {{"objects.gs", "oh oh...no object file found...erase rooms.gs and re initialize.."},
               {"players.gs", "oh oh...no player file found...must re initialize.."}};
  for (const auto& c : cases) {
    const std::string kept = file(data(c.file));
    ASSERT_TRUE(disk.removefile(data(c.file)).ok());
    TestGame fresh(false, &disk);
    const StartupEnd end = startwith(fresh);
    EXPECT_FALSE(end.playing);
    EXPECT_EQ(end.exitstatus, 0);
    std::string out = fresh.console.output();
    EXPECT_EQ(out.rfind(c.message, 0), 0u) << out;
    EXPECT_NE(out.find("Thanks for Playing....\r\n\r\n\x1b[10C GRIMSTAY\r\n"), std::string::npos) << out;
    EXPECT_FALSE(exists(data("squel.gs")));
    // The farewell has gone back to the start directory, where the next case will look for
    // path.gs.
    EXPECT_EQ(fresh.files.currentdirectory().value(), kstartdir);
    // Put back so that the next case lacks its own file and no other.
    disk.put(data(c.file), kept);
  }
}

// A directory standing where a file should be is a file that cannot be
// opened, as on the systems the game was made for.
TEST_F(StartUp, ADirectoryInAFilesPlaceCannotBeOpened) {
  const struct {
    std::string file;
    int status;
    const char* output;
  } cases[] = {
      {start("door.txt"), 3, "\r\nData file not found\r\n\r\n"},
      {start("path.gs"), 0, "There is a problem"},
      {data("objects.gs"), 0, "oh oh...no object file found...erase rooms.gs and re initialize.."},
      {data("players.gs"), 0, "oh oh...no player file found...must re initialize.."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string kept = file(c.file);
    ASSERT_TRUE(disk.removefile(c.file).ok());
    ASSERT_TRUE(disk.makedirectory(c.file).ok());
    TestGame fresh(false, &disk);
    const StartupEnd end = startwith(fresh);
    EXPECT_FALSE(end.playing);
    EXPECT_EQ(end.exitstatus, c.status);
    EXPECT_EQ(fresh.console.output().rfind(c.output, 0), 0u) << fresh.console.output();
    EXPECT_FALSE(exists(data("squel.gs")));
    // Going back here lets the next case begin in the start directory wherever this one ended. The
    // directory then has to go before the kept file can take its name again.
    ASSERT_TRUE(disk.changedirectory(kstartdir).ok());
    disk.removedirectory(c.file);
    disk.put(c.file, kept);
  }
}

TEST_F(StartUp, FindsTheCallerGrantsTheDayAndCreatesTheSqueals) {
  ASSERT_TRUE(start().playing);
  EXPECT_EQ(game.session.me, 1);
  EXPECT_EQ(game.session.here(), 48);
  const PLAYER& p = game.session.tables.player[1];
  // The stored 7 moves and stop of 2 give way to a full day's 50 and 0, because the stored day, 3,
  // is not the clock's.
  EXPECT_EQ(p.moves, 50);
  EXPECT_EQ(p.stop, 0);
  EXPECT_EQ(p.day, game.clock.day);
  EXPECT_EQ(game.files.currentdirectory().value(), kdata);
  EXPECT_EQ(game.session.store.directory(), kdata);
  // The length 24 is given because the text contains zero bytes, at which a plain literal would
  // end. Four records of 6 bytes are followed by 36 zero bytes for six empty ones, 60 in all.
  EXPECT_EQ(file(data("squel.gs")), std::string("\x01\x00\x00\x00\x1f\x00"
                                                "\x02\x00\x01\x00\x37\x00"
                                                "\x02\x00\x00\x00\x4e\x00"
                                                "\x01\x00\x01\x00\x30\x00",
                                                24) +
                                        std::string(36, '\0'));
}

// What is compared is the day of the month, so a caller who returns on the 3rd of another month
// keeps his 7 moves and his stop of 2.
TEST_F(StartUp, SameDayOfAnyMonthGrantsNothing) {
  game.clock.day = 3;
  ASSERT_TRUE(start().playing);
  EXPECT_EQ(game.session.tables.player[1].moves, 7);
  EXPECT_EQ(game.session.tables.player[1].stop, 2);
}

TEST_F(StartUp, UnknownCallerWorksOnSlot40AndTheLastMatchWins) {
  // Names are compared with their case, so "red ryder" does not find Red Ryder.
  disk.put(start("door.txt"), chaindropfile("red ryder", 10, 0));
  ASSERT_TRUE(start().playing);
  EXPECT_EQ(game.session.me, knoslot);
  EXPECT_EQ(game.session.here(), 0);
  EXPECT_EQ(game.session.tables.player[knoslot].moves, 50);

  ASSERT_TRUE(disk.changedirectory(kstartdir).ok());
  TestGame empty(false, &disk);
  disk.put(start("door.txt"), chaindropfile("", 10, 0));
  ASSERT_TRUE(startwith(empty).playing);
  EXPECT_EQ(empty.session.me, knoslot);  // every free slot has the empty name; 40 is the last
}

// With the line end in its name the directory cannot be entered. Startup goes on in the start
// directory, finds no objects.gs there and ends with the message for that file.
TEST_F(StartUp, PathFileEndingInALineEndLeavesTheGameInTheStartDirectory) {
  disk.put(start("path.gs"), kdata + "\r\n");
  const StartupEnd end = start();
  EXPECT_FALSE(end.playing);
  EXPECT_EQ(end.exitstatus, 0);
  EXPECT_EQ(game.console.output().rfind("oh oh...no object file found", 0), 0u);
  EXPECT_EQ(game.session.store.directory(), kstartdir);
}

TEST_F(StartUp, VisitThatChangesNothingRewritesIdenticalFiles) {
  // The stored day is 3 as well, so no grant alters the player.
  game.clock.day = 3;
  // This first start creates squel.gs, so the copies taken below include it and the visit that
  // follows has nothing to add.
  ASSERT_TRUE(start().playing);
  ASSERT_TRUE(disk.changedirectory(kstartdir).ok());
  const std::string before[] = {file(data("players.gs")), file(data("objects.gs")), file(data("squel.gs"))};
  TestGame visit(false, &disk);
  visit.clock.day = 3;
  visit.console.type("\r").type("8");
  EXPECT_EQ(runchainvisit(visit.session, start("door.txt").c_str()), 0);
  EXPECT_EQ(file(data("players.gs")), before[0]);
  EXPECT_EQ(file(data("objects.gs")), before[1]);
  EXPECT_EQ(file(data("squel.gs")), before[2]);
  EXPECT_EQ(visit.files.currentdirectory().value(), kstartdir);
}

TEST_F(StartUp, ShortPlayersFileLeavesSlot40EmptyAndTheSaveIsWhole) {
  // The whole file is 41 slots of 101 bytes, 4141 in all; 4040 keeps slots 0 to 39 and cuts off
  // slot 40 exactly.
  disk.put(data("players.gs"), file(data("players.gs")).substr(0, 4040));
  disk.put(start("door.txt"), chaindropfile("Nobody", 10, 0));
  game.console.type("\r").type("8");
  EXPECT_EQ(runchainvisit(game.session, start("door.txt").c_str()), 0);
  std::string saved = file(data("players.gs"));
  ASSERT_EQ(saved.size(), 4141u);
  // Slot 40 holds only the day's grant of the unknown caller.
  const PLAYER slot40 = playerat(saved, 40);
  EXPECT_EQ(slot40.moves, 50);
  EXPECT_EQ(slot40.location, 0);
  // The unknown caller's name is not written into the slot he plays on.
  EXPECT_STREQ(slot40.playername, "");
}

// What the operator is told on standard error of a game that will not
// start as it should; the caller sees what he always saw.
TEST_F(StartUp, EveryStartUpProblemIsOneLineOnStandardErrorInTheOperatorsTerms) {
  const struct {
    const char* what;
    // start and data are static, so the lambdas can call them without capturing the fixture.
    std::function<void(MemoryFileSystem&)> damage;
    const char* caller;  // the start of what the caller sees
    // Compared whole, so one more line on standard error fails the case.
    std::string errors;
  } cases[] = {
      {"no path.gs", [](MemoryFileSystem& d) { d.removefile(start("path.gs")).ignore(); }, "There is a problem",
       "grimstay: no path.gs in the start directory /bbs/door (No such file or directory); run initgs there to set "
       "up the game\n"},
      {"a line end after the path", [](MemoryFileSystem& d) { d.put(start("path.gs"), kdata + "\r\n"); },
       "oh oh...no object file found",
       "grimstay: path.gs ends in a line end, so the directory it names cannot be entered; the data files are "
       "looked for in the start directory /bbs/door. Remove the line end (initgs writes path.gs without one)\n"
       "grimstay: /bbs/door/objects.gs cannot be opened; run initgs in the start directory to set up a game\n"},
      {"a directory that is not there", [](MemoryFileSystem& d) { d.put(start("path.gs"), "/bbs/gone"); },
       "oh oh...no object file found",
       "grimstay: path.gs names /bbs/gone: No such file or directory; the data files are looked for in the start "
       "directory /bbs/door\n"
       "grimstay: /bbs/door/objects.gs cannot be opened; run initgs in the start directory to set up a game\n"},
      {"no players.gs", [](MemoryFileSystem& d) { d.removefile(data("players.gs")).ignore(); },
       "oh oh...no player file found",
       "grimstay: /bbs/door/data/players.gs cannot be opened; run initgs in the start directory to set up a game\n"},
      {"a short objects.gs",
       [](MemoryFileSystem& d) { d.put(data("objects.gs"), d.get(data("objects.gs"))->substr(0, 7000)); },
       "Welcome, Red Ryder, to",
       "grimstay: /bbs/door/data/objects.gs holds 7000 of its 7562 bytes; the records it lacks read as empty\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case damages its own copy of the fixture's disk, so nothing has to be repaired
    // afterwards and no damage reaches the next case.
    MemoryFileSystem fresh;
    for (const std::string& name : {start("path.gs"), start("door.txt"), data("players.gs"), data("objects.gs")}) {
      fresh.put(name, *disk.get(name));
    }
    ASSERT_TRUE(fresh.changedirectory(kstartdir).ok());
    c.damage(fresh);
    TestGame visit(false, &fresh);
    visit.console.type("\r").type("8");
    runchainvisit(visit.session, start("door.txt").c_str());
    EXPECT_NE(visit.console.output().find(c.caller), std::string::npos) << visit.console.output();
    EXPECT_EQ(visit.errors.str(), c.errors);
  }
}

// The generator starts from the clock of the door's start: the first kill's
// room differs from visit to visit; the seeded draws stay as they are.
TEST_F(StartUp, EveryVisitDrawsFromAGeneratorOfItsOwnStartTime) {
  int first[2];
  for (int i = 0; i < 2; ++i) {
    // The visit before this one left the shared disk in the data directory.
    ASSERT_TRUE(disk.changedirectory(kstartdir).ok());
    TestGame visit(false, &disk);
    visit.clock.now = 1'700'000'000 + i;
    ASSERT_TRUE(startwith(visit).playing);
    Random expected;
    // A Random seeded here with the same time must give the same first number, so startup has to
    // hand over the generator with nothing drawn from it.
    expected.seed(static_cast<std::uint32_t>(visit.clock.now));
    first[i] = visit.session.random.next();
    EXPECT_EQ(first[i], expected.next());
  }
  EXPECT_NE(first[0] / 340, first[1] / 340) << "two starts a second apart draw different rooms";
}

// One expected text serves both modes, since the colour strings come from the session. The cursor
// move before the name is not among them and is sent in both.
TEST(Farewell, ScreenIsExactSavesAndReturnsToTheStartDirectory) {
  for (bool ansi : {false, true}) {
    TestGame game(ansi);
    const Colours& c = game.session.colour;
    game.session.startdir = "/bbs";
    // The data directory differs from startdir, so the check below can tell that farewell really
    // went back.
    ASSERT_TRUE(game.files.changedirectory(kdatadir).ok());
    EXPECT_EQ(farewell(game.session, true), 0);
    EXPECT_EQ(game.console.output(), c.cls + "\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\nThanks for Playing....\r\n\r\n" +
                                         "\x1b[10C" + c.blinkred + "GRIMSTAY\r\n\r\n\r\n\r\n\r\n" + c.normal);
    EXPECT_EQ(game.files.currentdirectory().value(), "/bbs");
    // A missing file becomes size 0 and fails the check. The sizes are those of whole files, for
    // instance 41 slots of 101 bytes in players.gs and 10 records of 6 bytes in squel.gs.
    EXPECT_EQ(game.files.get(std::string(kdatadir) + "/players.gs").value_or("").size(), 4141u);
    EXPECT_EQ(game.files.get(std::string(kdatadir) + "/objects.gs").value_or("").size(), 7562u);
    EXPECT_EQ(game.files.get(std::string(kdatadir) + "/squel.gs").value_or("").size(), 60u);
  }
}

}  // namespace
}  // namespace grimstay
