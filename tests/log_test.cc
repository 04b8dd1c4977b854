// The operator's log in the data directory: its lines, what a visit writes
// there, its move to grimstay.log.1, and a log that cannot be written.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <sstream>
#include <vector>

#include "common/log.h"
#include "common/store.h"
#include "platform/files.h"
#include "platform/random.h"
#include "tests/support/game.h"
#include "tests/support/memory_files.h"
#include "tests/support/scripted_console.h"

namespace grimstay {
namespace {

// Local time is UTC while a test of this file runs.
class InUtc : public testing::Environment {
 public:
  void SetUp() override {
#ifdef _WIN32
    _putenv_s("TZ", "UTC0");
    _tzset();
#else
    setenv("TZ", "UTC", 1);
    tzset();
#endif
  }
};
const testing::Environment* const kutc = testing::AddGlobalTestEnvironment(new InUtc);

std::vector<std::string> linesof(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

struct LogFixture : testing::Test {
  LogFixture() {
    EXPECT_TRUE(disk.makedirectory("/data").ok());
    clock.now = 1'700'000'000;  // 2023-11-14T22:13:20 UTC
  }
  MemoryFileSystem disk;
  FakeClock clock;
  StringOut errors;
  Store store{disk, "/data"};
  GameLog log{store, disk, clock, errors, "grimstay"};
};

TEST_F(LogFixture, ALineHoldsTimePidNodeProgramAliasAndEventAndQuotesTheAlias) {
  log.begin(3, "Big \"B\"\\\x1b[2J\xe9");
  log.write("kill slot=2 victim=1 weapon=1 room=50");
  EXPECT_EQ(disk.get("/data/grimstay.log"),
            "2023-11-14T22:13:20+00:00 " + std::to_string(processid()) +
                " node=3 grimstay alias=\"Big \\\"B\\\"\\\\\\x1b[2J\\xe9\" kill slot=2 victim=1 weapon=1 room=50\n");
  EXPECT_EQ(errors.str(), "");
}

TEST_F(LogFixture, NothingIsWrittenBeforeTheDataDirectoryIsKnown) {
  log.write("start dropfile=chain");
  EXPECT_FALSE(disk.get("/data/grimstay.log"));
}

TEST_F(LogFixture, ALogPastOneMebibyteMovesToLogOneAndStartsAnew) {
  log.begin(0, "");
  const std::string old = std::string(klogsize, 'x');
  disk.put("/data/grimstay.log", old);
  log.write("end by=menu status=0");
  EXPECT_EQ(disk.get("/data/grimstay.log.1"), old);
  const auto lines = linesof(disk.get("/data/grimstay.log").value_or(""));
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(lines[0].ends_with(" grimstay end by=menu status=0")) << lines[0];
  EXPECT_EQ(disk.locksheld(), 0);
}

TEST_F(LogFixture, ALogThatCannotBeWrittenIsSaidOnceAndNothingElseHappens) {
  log.begin(0, "Alice");
  ASSERT_TRUE(disk.makedirectory("/data/grimstay.log").ok());
  log.write("start dropfile=chain");
  log.write("end by=menu status=0");
  EXPECT_EQ(errors.str(),
            "grimstay: cannot write the log " + joinpath("/data", "grimstay.log") +
                ": Is a directory; the game goes on without it\n");
}

// A whole visit on a game in memory: a new caller registers, takes the
// pistol lying in the Lobby and kills his target there.
class VisitLog : public testing::Test {
 protected:
  void SetUp() override {
    disk.put("/bbs/path.gs", "/bbs/data");
    std::string door;
    for (int line = 1; line <= 21; ++line) door += (line == 2 ? "Newbie" : "0") + std::string("\r\n");
    disk.put("/bbs/door.txt", door);
    Tables t;
    for (int slot : {0, 1}) {
      PLAYER& p = t.player[slot];
      std::strcpy(p.playername, slot == 0 ? "Big Bomber" : "Red Ryder");
      p.location = 10;
      p.target = static_cast<std::int16_t>(1 - slot);
      p.status = p.used = 1;
    }
    for (int i = 1; i < kobjectcount; ++i) std::strcpy(t.object[i].objname, "pistol");
    t.object[1].location = 10;
    disk.put("/bbs/data/players.gs", playersimage(t));
    disk.put("/bbs/data/objects.gs", objectsimage(t));
    disk.put("/bbs/data/squel.gs", squelsimage(t));
    EXPECT_TRUE(disk.changedirectory("/bbs").ok());
  }

  MemoryFileSystem disk;
};

TEST_F(VisitLog, AVisitLogsItsStartRegistrationKillNewTargetAndEnd) {
  TestGame visit(false, &disk);
  visit.clock.now = 1'700'000'000;
  visit.session.node = 4;
  Random draw;
  draw.seed(static_cast<std::uint32_t>(visit.clock.now & 0xffff));
  const int target = draw.next() % 2;  // the registration's draw among slots 0 and 1
  visit.console.type("\r").type("3").type("y").type("\r").type("7");
  visit.console.type("t").type("1\r").type("k").type("1").type(std::to_string(target) + "\r");
  visit.console.type("\r").type("\r").type("q").type("8");
  ASSERT_EQ(runchainvisit(visit.session, "/bbs/door.txt"), 0);

  Tables now;
  Store(disk, "/bbs/data").load(now);
  const std::string prefix = "2023-11-14T22:13:20+00:00 " + std::to_string(processid()) + " node=4 grimstay alias=\"Newbie\" ";
  const std::vector<std::string> expected = {
      prefix + "start dropfile=chain",
      prefix + "register slot=2 target=" + std::to_string(target),
      prefix + "kill slot=2 victim=" + std::to_string(target) + " weapon=1 room=" +
          std::to_string(now.player[target].location),
      prefix + "newtarget slot=2 target=" + std::to_string(now.player[2].target),
      prefix + "end by=menu status=0",
  };
  EXPECT_EQ(linesof(disk.get("/bbs/data/grimstay.log").value_or("")), expected);
  EXPECT_EQ(now.player[2].kills, 1);
}

TEST_F(VisitLog, AVisitWhoseLogCannotBeWrittenIsTheSameVisit) {
  auto play = [&](TestGame& visit) {
    visit.clock.now = 1'700'000'000;
    visit.console.type("\r").type("3").type("y").type("\r").type("8");
    return runchainvisit(visit.session, "/bbs/door.txt");
  };
  MemoryFileSystem copy = disk;
  TestGame logged(false, &copy);
  ASSERT_EQ(play(logged), 0);

  ASSERT_TRUE(disk.makedirectory("/bbs/data/grimstay.log").ok());
  TestGame unlogged(false, &disk);
  ASSERT_EQ(play(unlogged), 0);
  EXPECT_EQ(unlogged.console.output(), logged.console.output());
  for (const char* name : {"players.gs", "objects.gs", "squel.gs"}) {
    EXPECT_EQ(disk.get(std::string("/bbs/data/") + name), copy.get(std::string("/bbs/data/") + name)) << name;
  }
  EXPECT_EQ(unlogged.errors.str(),
            "grimstay: cannot write the log " + joinpath("/bbs/data", "grimstay.log") +
                ": Is a directory; the game goes on without it\n");
}

}  // namespace
}  // namespace grimstay
