/*
 * Runs the real game programs as child processes in a temporary directory and judges them by their
 * output, exit status and the files they leave. The fixture makes a new game before each test, so
 * no test sees another's changes. A typical test writes a drop file, starts the door with it,
 * waits for a prompt before sending the next key, waits for the process to end, and then reads
 * grimdir. Saved files are compared with images built from the bytes read before the visit, so a
 * stray change to one byte shows.
 */
#include <gtest/gtest.h>
#include <signal.h>

#include <cstring>
#include <filesystem>

#include "common/records.h"
#include "tests/support/dropfiles.h"
#include "tests/support/images.h"
#include "tests/support/names.h"
#include "tests/support/process.h"
#include "tests/support/steps.h"
#include "tests/support/tempdir.h"

namespace grimstay {
namespace {

// A BBS door directory: the five texts, then a fresh game made by initgs.
class Door : public testing::Test {
 protected:
  // A fatal failure inside makefreshgame returns only from that function; the macro passes it on
  // to SetUp, and googletest then skips the test body instead of running it on a half-made game.
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(makefreshgame(dir.path(), &initoutput)); }

  // Game files live in grimdir, below the directory that holds the drop file and path.gs.
  std::string data(const std::string& name) const { return (dir.path() / "grimdir" / name).string(); }

  // Starts the door for a caller with a CHAIN.TXT-style file.
  std::unique_ptr<Process> door(const std::string& dropfile, Process::Line line = Process::Line::pipes) {
    // The file must exist before the process starts. The name is fixed, so a later call overwrites
    // the drop file of the earlier one.
    writebytes(dir.file("door.txt"), dropfile);
    return std::make_unique<Process>(std::vector<std::string>{GRIMSTAY_BINARY, dir.file("door.txt")},
                                     dir.path().string(), line);
  }

  // Title, top killers, main menu.
  void tothemenu(Process& p) {
    // The key is sent only once its prompt has appeared, so it cannot be taken by an earlier
    // screen.
    ASSERT_TRUE(p.waitfor("Hit return to continue>>>>>>>>>"));
    p.write("\r");
    ASSERT_TRUE(p.waitfor("Your Choice>>>"));
  }

  TempDir dir;
  std::string initoutput;
};

TEST_F(Door, InitgsMakesAFreshGame) {
  // The whole file is compared: it holds the path alone, with no line end after it.
  EXPECT_EQ(readbytes(dir.file("path.gs")), (dir.path() / "grimdir").string());
  for (const char* name : {"instruct.gs", "map1.gs", "map4.gs"}) {
    EXPECT_FALSE(std::filesystem::exists(dir.file(name)));
    EXPECT_TRUE(std::filesystem::exists(data(name)));
  }
  const std::string objects = readbytes(data("objects.gs"));
  const std::string players = readbytes(data("players.gs"));
  // 199 object records of 38 bytes make 7562, and 41 player records of 101 bytes make 4141. These
  // are assertions that stop the test, because the code below cuts records out of both strings.
  ASSERT_EQ(objects.size(), 7562u);
  ASSERT_EQ(players.size(), 4141u);
  // This file appears only after a visit by the door, as the visit tests below check.
  EXPECT_FALSE(std::filesystem::exists(data("squel.gs")));

  // The rooms it prints are the objects' locations, in slot order.
  std::string rooms;
  // objectat counts records from 1, while playerat below counts from 0.
  for (int i = 0; i < 199; ++i) {
    const OBJECT o = objectat(objects, i + 1);
    EXPECT_EQ(o.select, 0);
    EXPECT_TRUE(o.location >= 0 && o.location <= 96);
    // The first kind has 24 objects and the other seven have 25: 24 + 7 * 25 = 199. So i = 23 is
    // the last pistol and i = 24 the first flamethrower. Type 0 covers the first four kinds, up to
    // i = 98.
    const char* name = i < 24 ? "pistol" : i < 49 ? "flamethrower" : i < 74 ? "gas sprayer" : i < 99 ? "knife"
                       : i < 124 ? "shield" : i < 149 ? "gas mask" : i < 174 ? "asbestos suit" : "flak jacket";
    EXPECT_STREQ(o.objname, name) << i + 1;
    EXPECT_EQ(o.type, i < 99 ? 0 : 1);
    // Locations 5 and 12 would give "5", four blanks, "12", four blanks.
    rooms += std::to_string(o.location) + "    ";
  }
  EXPECT_NE(initoutput.find(rooms + "\r\nprogram initialized\r\nHit return>>>"), std::string::npos);

  PLAYER bomber = playerat(players, 0), ryder = playerat(players, 1);
  EXPECT_STREQ(bomber.playername, "Big Bomber");
  EXPECT_STREQ(ryder.playername, "Red Ryder");
  // The two targets are record numbers: slot 0 points at slot 1 and slot 1 at slot 0.
  EXPECT_EQ(bomber.target, 1);
  EXPECT_EQ(ryder.target, 0);
  for (const PLAYER& p : {bomber, ryder}) {
    EXPECT_TRUE(p.location >= 1 && p.location <= 97);
    EXPECT_EQ(p.status, 1);
    EXPECT_EQ(p.used, 1);
  }
  // The 39 records after the two built-in players must be zero in every byte.
  EXPECT_EQ(players.substr(2 * kplayersize), std::string(39 * kplayersize, '\0'));
}

TEST_F(Door, InitgsAnsweredNoTouchesNothing) {
  // The fixture's own directory already holds a game, so the refusal is tried in an empty one.
  TempDir empty;
  Process initgs({INITGS_BINARY}, empty.path().string());
  ASSERT_TRUE(initgs.waitfor("would you like to initialize?"));
  initgs.write("n");
  EXPECT_EQ(initgs.wait(), 0);
  EXPECT_TRUE(std::filesystem::is_empty(empty.path()));
}

TEST_F(Door, StartUpFailuresEndWithTheirMessagesAndStatuses) {
  Process nofile({GRIMSTAY_BINARY, dir.file("missing.txt")}, dir.path().string());
  EXPECT_EQ(nofile.wait(), 3);
  EXPECT_EQ(nofile.output(), "\r\nData file not found\r\n\r\n");
  EXPECT_EQ(nofile.errors(), "Abnormal program termination\r\n");

  Process noargument({GRIMSTAY_BINARY}, dir.path().string());
  EXPECT_EQ(noargument.wait(), 3);

  writebytes(dir.file("door.txt"), chaindropfile("Big Bomber", 10, 0));
  TempDir elsewhere;
  // The drop file is found, but the working directory is empty and so has no path.gs. This ends
  // with status 0, unlike the missing drop file, which gives 3.
  Process nopath({GRIMSTAY_BINARY, dir.file("door.txt")}, elsewhere.path().string());
  EXPECT_EQ(nopath.wait(), 0);
  EXPECT_EQ(nopath.output(), "There is a problem");
}

// The colour slots are filled only after the three files are loaded: the
// farewell after a failed load prints them as the empty texts they still
// are, whatever the caller's ANSI flag, and writes no file.
TEST_F(Door, AFailedLoadEndsInTheFarewellBeforeTheColourSlotsAreFilled) {
  const struct {
    const char* file;
    const char* message;
  } cases[] = {{"objects.gs", "oh oh...no object file found...erase rooms.gs and re initialize.."},
               {"players.gs", "oh oh...no player file found...must re initialize.."}};
  // GRIMSTAY follows the cursor move directly. In a visit with ANSI on, a colour sequence stands
  // between the two.
  const std::string screen = std::string("\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\nThanks for Playing....\r\n\r\n") +
                             "\x1b[10CGRIMSTAY\r\n\r\n\r\n\r\n\r\n";
  for (const auto& c : cases) {
    for (int ansi : {0, 1}) {
      SCOPED_TRACE(std::string(c.file) + " ansi " + std::to_string(ansi));
      const std::string kept = readbytes(data(c.file));
      std::filesystem::remove(data(c.file));
      // Read after the removal, so the comparison below is with the disk as the door found it.
      const std::string others[] = {readbytes(data("objects.gs")), readbytes(data("players.gs"))};
      auto p = door(chaindropfile("Big Bomber", 10, ansi));
      EXPECT_EQ(p->wait(), 0);
      EXPECT_EQ(p->output(), c.message + screen);
      EXPECT_EQ(readbytes(data("objects.gs")), others[0]);
      EXPECT_EQ(readbytes(data("players.gs")), others[1]);
      EXPECT_FALSE(std::filesystem::exists(data("squel.gs")));
      // Puts the file back, so that the next round lacks only the file it removes itself.
      writebytes(data(c.file), kept);
    }
  }
}

TEST_F(Door, VisitOfABuiltInPlayerSavesOnlyTheDailyGrant) {
  const std::string players = readbytes(data("players.gs"));
  const std::string objects = readbytes(data("objects.gs"));
  auto p = door(chaindropfile("Big Bomber", 10, 1, "\n"));
  tothemenu(*p);
  p->write("8");
  EXPECT_EQ(p->wait(), 0);
  EXPECT_NE(p->output().find("Welcome, Big Bomber, to"), std::string::npos);
  EXPECT_NE(p->output().find("Thanks for Playing....\r\n\r\n\x1b[10C\x1b[5;31mGRIMSTAY"), std::string::npos);

  std::string expected = players;
  PLAYER bomber = playerat(players, 0);
  bomber.moves = 50;
  // The day depends on when the test runs, so it is taken from the saved file and only checked to
  // be at least 1. The other bytes must match the image from before the visit, with moves set to
  // 50.
  bomber.day = playerat(readbytes(data("players.gs")), 0).day;
  EXPECT_GE(bomber.day, 1);
  putplayer(expected, 0, bomber);
  EXPECT_EQ(readbytes(data("players.gs")), expected);
  EXPECT_EQ(readbytes(data("objects.gs")), objects);
  EXPECT_EQ(readbytes(data("squel.gs")).size(), 60u);

  // A second visit the same day changes nothing at all.
  const std::string squels = readbytes(data("squel.gs"));
  auto again = door(chaindropfile("Big Bomber", 10, 1, "\n"));
  tothemenu(*again);
  again->write("8");
  EXPECT_EQ(again->wait(), 0);
  EXPECT_EQ(readbytes(data("players.gs")), expected);
  EXPECT_EQ(readbytes(data("objects.gs")), objects);
  EXPECT_EQ(readbytes(data("squel.gs")), squels);
}

TEST_F(Door, LfDropFileWithCapitalsIdentifiesItsCallerExactly) {
  std::string players = readbytes(data("players.gs"));
  PLAYER tester{};
  std::strcpy(tester.playername, "TESTER");
  tester.location = 12;
  tester.status = tester.used = 1;
  // Slot 2 is the first empty record after the two built-in players.
  putplayer(players, 2, tester);
  writebytes(data("players.gs"), players);

  // The stored name is in capitals and its status is 1. "Tester" must not match it, so that caller
  // is told he is dead.
  for (const auto& [name, answer] : {std::pair{"TESTER", "You are Alive!!!"}, std::pair{"Tester", "You are dead!!!"}}) {
    auto p = door(chaindropfile(name, 10, 0, "\n"));
    tothemenu(*p);
    p->write("6");
    EXPECT_TRUE(p->waitfor(answer)) << name;
    p->write("\r");
    ASSERT_TRUE(p->waitfor("Your Choice>>>"));
    p->write("8");
    EXPECT_EQ(p->wait(), 0);
  }
}

// The operator sets his moves, then the line goes: the visit is saved, and
// the log tells a caller who hung up (end of input, SIGHUP first) from a
// door the BBS told to end (SIGTERM).
class HangUp : public Door, public testing::WithParamInterface<const char*> {};

TEST_P(HangUp, AtTheMainMenuKeepsTheVisit) {
  const std::string how = GetParam();
  // Level 254 lets this caller use the "[" key at the main menu.
  auto p = door(chaindropfile("Big Bomber", 254, 0));
  tothemenu(*p);
  p->write("[");
  ASSERT_TRUE(p->waitfor("How many moves do you want?"));
  p->write("500\r");
  ASSERT_TRUE(p->waitfor("500\r\n"));
  p->write("x");
  ASSERT_TRUE(p->waitfor("Your Choice>>>"));
  if (how == "end of input") {
    p->closeinput();
  } else if (how == "SIGTERM") {
    p->signal(SIGTERM);
  } else {
    p->signal(SIGHUP);
    // Signals pending together may be delivered in either order; the pause lets SIGHUP arrive
    // first, so the log must name the hangup although SIGTERM follows.
    usleep(50000);
    p->signal(SIGTERM);
  }
  EXPECT_EQ(p->wait(), 0);
  if (how == "end of input") {
    // The output is still open: the farewell screen reaches it.
    EXPECT_NE(p->output().find("Thanks for Playing...."), std::string::npos);
  }
  // The second search starts one character after the first match. If there was no match, npos + 1
  // wraps to 0 and the search finds nothing again, so the check allows one farewell or none.
  EXPECT_EQ(p->output().find("Thanks for Playing....", p->output().find("Thanks for Playing....") + 1),
            std::string::npos)
      << "saved once";
  EXPECT_EQ(playerat(readbytes(data("players.gs")), 0).moves, 500);
  EXPECT_EQ(readbytes(data("objects.gs")).size(), 7562u);
  EXPECT_EQ(readbytes(data("squel.gs")).size(), 60u);
  // No working file may be left behind: players.gs passes, a name like players.gs.new does not.
  for (const auto& entry : std::filesystem::directory_iterator(dir.path() / "grimdir")) {
    EXPECT_EQ(entry.path().filename().string().find(".gs."), std::string::npos) << entry.path();
  }
  const std::string log = readbytes(data("grimstay.log"));
  const std::string end = how == "SIGTERM" ? " end by=signal status=0\n" : " end by=hangup status=0\n";
  EXPECT_NE(log.find(end), std::string::npos) << log;
}

// The test body compares these texts, so a changed spelling here would send a case into the SIGHUP
// branch.
INSTANTIATE_TEST_SUITE_P(Ways, HangUp, testing::Values("end of input", "SIGHUP then SIGTERM", "SIGTERM"),
                         NamedByDescription());

TEST_F(Door, OnATerminalNoKeyIsEchoedTwiceAndLinesEndInCrLf) {
  auto p = door(chaindropfile("Big Bomber", 254, 0), Process::Line::terminal);
  tothemenu(*p);
  p->write("[");
  ASSERT_TRUE(p->waitfor("How many moves do you want?"));
  p->write("42\r");
  ASSERT_TRUE(p->waitfor("\r\n"));
  p->write("z");
  ASSERT_TRUE(p->waitfor("Your Choice>>>"));
  p->write("8");
  ASSERT_TRUE(p->waitfor("GRIMSTAY\r\n"));
  EXPECT_EQ(p->wait(), 0);
  const std::string& out = p->output();
  EXPECT_NE(out.find("want?42\r\nz"), std::string::npos) << out;
  // Echo by both the terminal and the door would show each key twice, making "4422" of 42.
  EXPECT_EQ(out.find("4422"), std::string::npos);
  // Both directions are checked, so "\r\r\n", which a terminal makes when it adds its own CR to a
  // CR LF, fails at the first CR.
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (out[i] == '\n') {
      ASSERT_TRUE(i > 0 && out[i - 1] == '\r') << "bare LF at " << i;
    }
    if (out[i] == '\r') {
      ASSERT_TRUE(i + 1 < out.size() && out[i + 1] == '\n') << "bare CR at " << i;
    }
  }
  EXPECT_EQ(playerat(readbytes(data("players.gs")), 0).moves, 42);
}

}  // namespace
}  // namespace grimstay
