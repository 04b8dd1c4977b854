#include <gtest/gtest.h>

#include <cstring>

#include "common/store.h"
#include "door/farewell.h"
#include "door/startup.h"
#include "game/visit.h"
#include "tests/support/game.h"
#include "tests/support/tempdir.h"

namespace grimstay {
namespace {

std::string chainfile(const std::string& alias, int sl = 10, int ansi = 0) {
  std::string bytes;
  for (int line = 1; line <= 21; ++line) {
    std::string text = line == 2 ? alias : line == 11 ? std::to_string(sl) : line == 14 ? std::to_string(ansi) : "0";
    bytes += text + "\r\n";
  }
  return bytes;
}

// A start directory with path.gs naming its data directory "data", and the
// data files of a small game there.
class StartUp : public testing::Test {
 protected:
  void SetUp() override {
    old = game.files.currentdirectory().value();
    datadir = dir.path() / "data";
    std::filesystem::create_directory(datadir);
    writebytes(dir.file("path.gs"), datadir.string());
    writebytes(dir.file("door.txt"), chainfile("Red Ryder"));
    Tables t;
    std::strcpy(t.player[0].playername, "Big Bomber");
    t.player[0].location = 31;
    t.player[0].target = 1;
    t.player[0].status = t.player[0].used = 1;
    std::strcpy(t.player[1].playername, "Red Ryder");
    t.player[1].location = 48;
    t.player[1].status = t.player[1].used = 1;
    t.player[1].day = 3;
    t.player[1].moves = 7;
    t.player[1].stop = 2;
    t.player[1].playername[40] = '!';  // junk after the NUL survives a visit
    for (int i = 1; i < kobjectcount; ++i) {
      std::strcpy(t.object[i].objname, "knife");
      t.object[i].location = static_cast<std::int16_t>(i % 97);
    }
    writebytes(data("players.gs"), playersimage(t));
    writebytes(data("objects.gs"), objectsimage(t));
    game.files.changedirectory(dir.path().string());
  }
  void TearDown() override { game.files.changedirectory(old); }

  std::string data(const std::string& name) const { return (datadir / name).string(); }
  std::optional<int> start() { return startup(game.session, dir.file("door.txt").c_str()); }

  TempDir dir;
  std::filesystem::path datadir;
  std::string old;
  TestGame game{false};
};

TEST_F(StartUp, MissingDoorFileOrArgumentEndsWithStatus3) {
  for (const char* path : {static_cast<const char*>(nullptr), "no-such-file"}) {
    TestGame fresh(false);
    EXPECT_EQ(startup(fresh.session, path), 3);
    EXPECT_EQ(fresh.console.output(), "\r\nData file not found\r\n\r\n");
    EXPECT_EQ(fresh.errors.str(), "Abnormal program termination\r\n");
  }
}

TEST_F(StartUp, MissingPathFileEndsWithStatus0) {
  std::filesystem::remove(dir.file("path.gs"));
  EXPECT_EQ(start(), 0);
  EXPECT_EQ(game.console.output(), "There is a problem");
}

TEST_F(StartUp, MissingObjectOrPlayerFileShowsTheFarewellAndWritesNothing) {
  struct {
    const char* file;
    const char* message;
  } cases[] = {{"objects.gs", "oh oh...no object file found...erase rooms.gs and re initialize.."},
               {"players.gs", "oh oh...no player file found...must re initialize.."}};
  for (const auto& c : cases) {
    const std::string kept = readbytes(data(c.file));
    std::filesystem::remove(data(c.file));
    TestGame fresh(false);
    EXPECT_EQ(startup(fresh.session, dir.file("door.txt").c_str()), 0);
    std::string out = fresh.console.output();
    EXPECT_EQ(out.rfind(c.message, 0), 0u) << out;
    EXPECT_NE(out.find("Thanks for Playing....\r\n\r\n\x1b[10C GRIMSTAY\r\n"), std::string::npos) << out;
    EXPECT_FALSE(std::filesystem::exists(data("squel.gs")));
    EXPECT_EQ(fresh.files.currentdirectory(), dir.path().string());
    writebytes(data(c.file), kept);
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
      {"door.txt", 3, "\r\nData file not found\r\n\r\n"},
      {"path.gs", 0, "There is a problem"},
      {"data/objects.gs", 0, "oh oh...no object file found...erase rooms.gs and re initialize.."},
      {"data/players.gs", 0, "oh oh...no player file found...must re initialize.."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string kept = readbytes(dir.file(c.file));
    std::filesystem::remove(dir.file(c.file));
    std::filesystem::create_directory(dir.file(c.file));
    TestGame fresh(false);
    EXPECT_EQ(startup(fresh.session, dir.file("door.txt").c_str()), c.status);
    EXPECT_EQ(fresh.console.output().rfind(c.output, 0), 0u) << fresh.console.output();
    EXPECT_FALSE(std::filesystem::exists(data("squel.gs")));
    fresh.files.changedirectory(dir.path().string());
    std::filesystem::remove(dir.file(c.file));
    writebytes(dir.file(c.file), kept);
  }
}

TEST_F(StartUp, FindsTheCallerGrantsTheDayAndCreatesTheSqueals) {
  ASSERT_EQ(start(), std::nullopt);
  EXPECT_EQ(game.session.me, 1);
  EXPECT_EQ(game.session.here, 48);
  const PLAYER& p = game.session.tables.player[1];
  EXPECT_EQ(p.moves, 50);
  EXPECT_EQ(p.stop, 0);
  EXPECT_EQ(p.day, game.clock.day);
  EXPECT_EQ(game.files.currentdirectory(), datadir.string());
  EXPECT_EQ(readbytes(data("squel.gs")),
            std::string("\x01\x00\x00\x00\x1f\x00"
                        "\x02\x00\x01\x00\x37\x00"
                        "\x02\x00\x00\x00\x4e\x00"
                        "\x01\x00\x01\x00\x30\x00",
                        24) +
                std::string(36, '\0'));
}

TEST_F(StartUp, SameDayOfAnyMonthGrantsNothing) {
  game.clock.day = 3;
  ASSERT_EQ(start(), std::nullopt);
  EXPECT_EQ(game.session.tables.player[1].moves, 7);
  EXPECT_EQ(game.session.tables.player[1].stop, 2);
}

TEST_F(StartUp, UnknownCallerWorksOnSlot40AndTheLastMatchWins) {
  writebytes(dir.file("door.txt"), chainfile("red ryder"));
  ASSERT_EQ(start(), std::nullopt);
  EXPECT_EQ(game.session.me, knoslot);
  EXPECT_EQ(game.session.here, 0);
  EXPECT_EQ(game.session.tables.player[knoslot].moves, 50);

  TestGame empty(false);
  empty.files.changedirectory(dir.path().string());
  writebytes(dir.file("door.txt"), chainfile(""));
  ASSERT_EQ(startup(empty.session, dir.file("door.txt").c_str()), std::nullopt);
  EXPECT_EQ(empty.session.me, knoslot);  // every free slot has the empty name; 40 is the last
}

TEST_F(StartUp, PathFileEndingInALineEndLeavesTheGameInTheStartDirectory) {
  writebytes(dir.file("path.gs"), datadir.string() + "\r\n");
  EXPECT_EQ(start(), 0);
  EXPECT_EQ(game.console.output().rfind("oh oh...no object file found", 0), 0u);
}

TEST_F(StartUp, VisitThatChangesNothingRewritesIdenticalFiles) {
  game.clock.day = 3;
  ASSERT_EQ(start(), std::nullopt);
  game.files.changedirectory(dir.path().string());
  const std::string before[] = {readbytes(data("players.gs")), readbytes(data("objects.gs")),
                                readbytes(data("squel.gs"))};
  TestGame visit(false);
  visit.clock.day = 3;
  visit.console.type("\r").type("8");
  EXPECT_EQ(runvisit(visit.session, dir.file("door.txt").c_str()), 0);
  EXPECT_EQ(readbytes(data("players.gs")), before[0]);
  EXPECT_EQ(readbytes(data("objects.gs")), before[1]);
  EXPECT_EQ(readbytes(data("squel.gs")), before[2]);
  EXPECT_EQ(visit.files.currentdirectory(), dir.path().string());
}

TEST_F(StartUp, ShortPlayersFileLeavesSlot40EmptyAndTheSaveIsWhole) {
  writebytes(data("players.gs"), readbytes(data("players.gs")).substr(0, 4040));
  writebytes(dir.file("door.txt"), chainfile("Nobody"));
  game.console.type("\r").type("8");
  EXPECT_EQ(runvisit(game.session, dir.file("door.txt").c_str()), 0);
  std::string saved = readbytes(data("players.gs"));
  ASSERT_EQ(saved.size(), 4141u);
  // Slot 40 holds only the day's grant of the unknown caller.
  PLAYER slot40{};
  decode(slot40, reinterpret_cast<const unsigned char*>(saved.data()) + 4040, 101);
  EXPECT_EQ(slot40.moves, 50);
  EXPECT_EQ(slot40.location, 0);
  EXPECT_STREQ(slot40.playername, "");
}

TEST(Farewell, ScreenIsExactSavesAndReturnsToTheStartDirectory) {
  for (bool ansi : {false, true}) {
    TestGame game(ansi);
    const Colours& c = game.session.colour;
    TempDir dir;
    game.session.startdir = game.files.currentdirectory().value();
    game.files.changedirectory(dir.path().string());
    EXPECT_EQ(farewell(game.session, true), 0);
    EXPECT_EQ(game.console.output(), c.cls + "\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\nThanks for Playing....\r\n\r\n" +
                                         "\x1b[10C" + c.blinkred + "GRIMSTAY\r\n\r\n\r\n\r\n\r\n" + c.normal);
    EXPECT_EQ(game.files.currentdirectory(), game.session.startdir);
    EXPECT_EQ(readbytes(dir.file("players.gs")).size(), 4141u);
    EXPECT_EQ(readbytes(dir.file("objects.gs")).size(), 7562u);
    EXPECT_EQ(readbytes(dir.file("squel.gs")).size(), 60u);
  }
}

}  // namespace
}  // namespace grimstay
