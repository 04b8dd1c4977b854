// The operator's log in the data directory: its lines, what a visit writes
// there, its move to grimstay.log.1 (by one node or several at once, and one
// that fails), a log that cannot be written, and where the operator's
// messages go when standard error is the caller's line.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <sstream>
#include <vector>

#include "common/log.h"
#include "common/store.h"
#include "platform/files.h"
#include "platform/random.h"
#include "tests/support/game.h"
#include "tests/support/process.h"
#include "tests/support/tempdir.h"
#include "tests/support/memory_files.h"
#include "tests/support/scripted_console.h"

namespace grimstay {
namespace {

// Local time is UTC while a test of this file runs.
class InUtc : public testing::Environment {
 public:
  // The C library reads TZ again at tzset, so the variable alone would not be enough. Nothing puts
  // the old zone back afterwards.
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
// Registered during static initialization, before the tests run; googletest owns the object and
// deletes it.
const testing::Environment* const kutc = testing::AddGlobalTestEnvironment(new InUtc);

// A final newline adds no empty line, and empty text gives no lines, so a missing file read as ""
// counts as zero.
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
  // The order of these members matters: store and log are built from the ones above them, so those
  // must be constructed first and destroyed last.
  MemoryFileSystem disk;
  FakeClock clock;
  StringOut errors;
  Store store{disk, "/data"};
  GameLog log{store, disk, clock, errors, "grimstay"};
};

TEST_F(LogFixture, ALineHoldsTimePidNodeProgramAliasAndEventAndQuotesTheAlias) {
  // The alias holds one byte of each awkward kind: a quote and a backslash, which get a backslash
  // in front, and the control byte 1b and the high byte e9, which are written as \x and two hex
  // digits. The printable "[2J" stays as it is.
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
  // Exactly klogsize bytes are already enough for a move, and the move comes before the new line
  // is written: the old bytes arrive in grimstay.log.1 unchanged and the new file holds just the
  // new line.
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
  // A directory under the log's name makes the append fail. It is made after begin, so the failure
  // is first met by a write, and the second write must add no second message.
  ASSERT_TRUE(disk.makedirectory("/data/grimstay.log").ok());
  log.write("start dropfile=chain");
  log.write("end by=menu status=0");
  EXPECT_EQ(errors.str(),
            "grimstay: cannot write the log " + joinpath("/data", "grimstay.log") +
                ": Is a directory; the game goes on without it\n");
}

// A file system whose rename of the log aside fails, as on a directory the
// door may append to but not rename in.
class UnmovableLog : public ForwardingFileSystem {
 public:
  using ForwardingFileSystem::ForwardingFileSystem;
  Status replacefile(const std::string& from, const std::string& to) override {
    // Just the rename onto the old log's name fails; other renames go through to the wrapped file
    // system.
    if (!to.ends_with(koldlogfile)) return inner_.replacefile(from, to);
    ++tries;
    return Status::error(to, "Permission denied");
  }
  int tries = 0;
};

TEST_F(LogFixture, ARotationThatFailsIsSaidOnceAndTheLogGoesOnInTheOldFile) {
  UnmovableLog unmovable(disk);
  // This log shares the fixture's store and errors but does its file work through the file system
  // that refuses the move.
  GameLog stuck{store, unmovable, clock, errors, "grimstay"};
  stuck.begin(0, "");
  const std::string old = std::string(klogsize, 'x');
  disk.put("/data/grimstay.log", old);
  // The file stays at or above klogsize throughout, so each of the three writes finds a log due to
  // be moved; the count of tries below shows that just the first one attempts it.
  for (const char* event : {"start dropfile=chain", "take object=1", "end by=menu status=0"}) stuck.write(event);
  EXPECT_FALSE(disk.get("/data/grimstay.log.1"));
  const std::string now = disk.get("/data/grimstay.log").value_or("");
  // This has to hold before the old bytes are cut off: substr throws if the text is shorter than
  // old. They must be cut because old has no newline, so the first event would otherwise join the
  // line of x's.
  ASSERT_TRUE(now.starts_with(old));
  const auto lines = linesof(now.substr(old.size()));
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_TRUE(lines[2].ends_with(" grimstay end by=menu status=0")) << lines[2];
  EXPECT_EQ(errors.str(),
            "grimstay: cannot move the log to grimstay.log.1: /data/grimstay.log.1: Permission denied; the log goes "
            "on in /data/grimstay.log\n");
  EXPECT_EQ(unmovable.tries, 1) << "not tried again at every line";
  EXPECT_EQ(disk.locksheld(), 0);
}

// Several nodes' doors log at once, each process with its own descriptors,
// while the log stands at the size where each of them moves it aside: once
// they all start together.
void racetherotation(int nodes, int lines) {
  TempDir dir;
  // The filler has no " node=" in it, so the count at the end passes over it, and finding it in a
  // file shows that the earlier lines are there.
  const std::string filler = "filler line of an earlier visit\n";
  std::string old;
  while (old.size() < klogsize) old += filler;
  writebytes(dir.file(klogfile), old);
  // The pipe is the starting gate. Nobody writes to it: a read waits while any process holds the
  // write end and returns 0 once the last one is closed.
  int start[2];
  ASSERT_EQ(pipe(start), 0);
  std::vector<std::unique_ptr<Process>> doors;
  for (int node = 1; node <= nodes; ++node) {
    doors.push_back(std::make_unique<Process>(
        [&, node] {
          // Each door inherits the write end and must close it, or its own copy would keep its
          // read waiting forever.
          close(start[1]);
          char byte;
          // All start together, when the test closes the pipe.
          if (read(start[0], &byte, 1) != 0) return 2;
          // Built inside the child, so the doors have nothing in common but the files in the
          // directory.
          SystemFileSystem files;
          SystemClock clock;
          StringOut errors;
          Store store(files, dir.path().string());
          GameLog log(store, files, clock, errors, "grimstay");
          log.begin(node, "");
          for (int line = 0; line < lines; ++line) log.write("line " + std::to_string(line));
          // The exit status carries the result to the parent: 0 for a quiet run, 1 if the log
          // complained, 2 if the start failed.
          return errors.str().empty() ? 0 : 1;
        },
        Process::Options{.errors = Process::Errors::inherited}));
  }
  close(start[0]);
  // With the parent's write end gone, the waiting doors are let go.
  close(start[1]);
  // All doors must have ended before the files are read, or lines could still be on their way.
  for (auto& door : doors) EXPECT_EQ(door->wait(), 0);

  const std::string current = readbytes(dir.file(klogfile));
  const std::string moved = readbytes(dir.file(koldlogfile));
  // New lines may follow the old ones in the moved file, so its beginning is compared and not the
  // whole. A second move would put the short new log in its place and fail here.
  EXPECT_TRUE(moved.starts_with(old)) << "the earlier lines are kept whole";
  EXPECT_EQ(current.find(filler), std::string::npos);
  std::map<std::string, int> seen;
  for (const std::string* text : {&current, &moved}) {
    for (const std::string& line : linesof(*text)) {
      if (const std::size_t at = line.find(" node="); at != std::string::npos) ++seen[line.substr(at)];
    }
  }
  // With 6 nodes and 100 lines, 600 different keys mean that no line was lost; the loop after it
  // shows that none was written twice, in one file or across both.
  EXPECT_EQ(seen.size(), static_cast<std::size_t>(nodes * lines));
  for (const auto& [line, times] : seen) EXPECT_EQ(times, 1) << line;
}

TEST(LogNodes, RotatingAtOnceKeepEveryLineOnceInOneOfTheTwoFiles) {
  // The moment is short: a few rounds make a door that moves the log twice
  // show up.
  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    racetherotation(6, 100);
    if (HasFailure()) break;
  }
}

// What the door writes for the operator where standard error is the
// caller's own line: never onto that line.
struct OnTheCallersLine : LogFixture {
  OnTheCallersLine() {
    EXPECT_TRUE(disk.makedirectory("/bbs").ok());
    out.setcallersline(true);
    out.setnode(5);
    // The two objects need each other: gamelog reports its troubles to out, and out writes its
    // messages to gamelog. gamelog is constructed with out, so the way back can be joined only
    // here, once both exist.
    out.uselog(gamelog);
  }
  std::string errfile() const { return disk.get("/bbs/grimstay.err").value_or(""); }
  std::string logfile() const { return disk.get("/data/grimstay.log").value_or(""); }
  // The err file and the log begin their lines alike; in the log an alias, when there is one,
  // comes after this.
  std::string prefix() const { return "2023-11-14T22:13:20+00:00 " + std::to_string(processid()) + " node=5 grimstay "; }

  StringOut standarderror;
  OperatorOut out{standarderror, disk, clock, "grimstay", "/bbs/grimstay.err"};
  GameLog gamelog{store, disk, clock, out, "grimstay"};
};

TEST_F(OnTheCallersLine, AMessageGoesToTheErrFileUntilTheLogHasBegunAndThenToTheLog) {
  // The pieces make one message, ended by the newline. The program's name in front is taken off
  // and the rest is quoted as a problem.
  out << "grimstay: no path.gs in " << "/bbs" << "\n";
  out << "grimstay: path.gs names /x\n\tnext\n";
  EXPECT_EQ(errfile(), prefix() + "problem \"no path.gs in /bbs\"\n" + prefix() + "problem \"path.gs names /x\"\n");
  gamelog.begin(5, "Alice");
  out << "grimstay: could not lock /data/grimstay.lock: Permission denied\n";
  EXPECT_EQ(logfile(), prefix() + "alias=\"Alice\" problem \"could not lock /data/grimstay.lock: Permission denied\"\n");
  // Still the two lines from before begin: the third message went to the log alone.
  EXPECT_EQ(linesof(errfile()).size(), 2u);
  EXPECT_EQ(standarderror.str(), "\tnext\n") << "a line without the program's name is no operator message";
}

TEST_F(OnTheCallersLine, AProblemTheLogAlreadyHoldsIsNotWrittenTwice) {
  gamelog.begin(5, "");
  gamelog.write("problem \"/data/objects.gs holds 38 of its 7562 bytes\"");
  // Dropped, because the log's latest line already says this. After the end event below, the same
  // text is no longer the latest line and is written again.
  out << "grimstay: /data/objects.gs holds 38 of its 7562 bytes\n";
  gamelog.write("end by=menu status=0");
  out << "grimstay: /data/objects.gs holds 38 of its 7562 bytes\n";
  EXPECT_EQ(linesof(logfile()), (std::vector<std::string>{
                                    prefix() + "problem \"/data/objects.gs holds 38 of its 7562 bytes\"",
                                    prefix() + "end by=menu status=0",
                                    prefix() + "problem \"/data/objects.gs holds 38 of its 7562 bytes\"",
                                }));
  EXPECT_EQ(errfile(), "");
}

TEST_F(OnTheCallersLine, ALogThatCannotBeWrittenSendsItsMessagesToTheErrFile) {
  gamelog.begin(5, "");
  ASSERT_TRUE(disk.makedirectory("/data/grimstay.log").ok());
  // The failed write makes gamelog report to out, which would normally pass the message back to
  // the log. As the log cannot take it, this message and the next one land in the err file.
  gamelog.write("start dropfile=chain");
  out << "grimstay: could not create /data/squel.gs\n";
  EXPECT_EQ(linesof(errfile()),
            (std::vector<std::string>{
                prefix() + "problem \"cannot write the log /data/grimstay.log: Is a directory; the game goes on without it\"",
                prefix() + "problem \"could not create /data/squel.gs\"",
            }));
  EXPECT_EQ(standarderror.str(), "");
}

TEST_F(LogFixture, OnAChannelOfItsOwnAMessageGoesToStandardErrorAsItIs) {
  // setcallersline is not called here, so messages pass through unchanged and are copied neither
  // to the log, although it has begun, nor to the err file.
  OperatorOut out{errors, disk, clock, "grimstay", "/data/grimstay.err"};
  GameLog gamelog{store, disk, clock, out, "grimstay"};
  out.uselog(gamelog);
  gamelog.begin(0, "");
  out << "grimstay: could not lock " << "/data/grimstay.lock" << "\n";
  EXPECT_EQ(errors.str(), "grimstay: could not lock /data/grimstay.lock\n");
  EXPECT_FALSE(disk.get("/data/grimstay.log"));
  EXPECT_FALSE(disk.get("/data/grimstay.err"));
}

// A whole visit on a game in memory: a new caller registers, takes the
// pistol lying in the Lobby and kills his target there.
class VisitLog : public testing::Test {
 protected:
  void SetUp() override {
    disk.put("/bbs/path.gs", "/bbs/data");
    std::string door;
    // A drop file of 21 lines, with the alias on the second and "0" on all the others.
    for (int line = 1; line <= 21; ++line) door += (line == 2 ? "Newbie" : "0") + std::string("\r\n");
    disk.put("/bbs/door.txt", door);
    Tables t;
    // Slots 0 and 1 are taken by two players who are each other's target, both in room 10, so the
    // newcomer gets slot 2 and finds either victim in the Lobby.
    for (int slot : {0, 1}) {
      PLAYER& p = t.player[slot];
      std::strcpy(p.playername, slot == 0 ? "Big Bomber" : "Red Ryder");
      p.location = 10;
      p.target = static_cast<std::int16_t>(1 - slot);
      p.status = p.used = 1;
    }
    for (int i = 1; i < kobjectcount; ++i) std::strcpy(t.object[i].objname, "pistol");
    // Every object is called a pistol, but number 1 is the one placed in the Lobby.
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
  // Repeats the visit's own seeding to learn beforehand whom the newcomer will be given: the low
  // 16 bits of 1700000000 are 61696. The clock must therefore be set before this line, and the
  // registration's draw must stay the first one.
  draw.seed(static_cast<std::uint32_t>(visit.clock.now & 0xffff));
  const int target = draw.next() % 2;  // the registration's draw among slots 0 and 1
  // All keys are queued before the visit starts, so they must match its prompts one for one. The
  // kill is answered with the weapon's number and then the victim's slot.
  visit.console.type("\r").type("3").type("y").type("\r").type("7");
  visit.console.type("t").type("1\r").type("k").type("1").type(std::to_string(target) + "\r");
  visit.console.type("\r").type("\r").type("q").type("8");
  ASSERT_EQ(runchainvisit(visit.session, "/bbs/door.txt"), 0);

  Tables now;
  // The victim's room and the new target are read from the saved files, as the test does not work
  // them out beforehand.
  Store(disk, "/bbs/data").load(now);
  const std::string prefix = "2023-11-14T22:13:20+00:00 " + std::to_string(processid()) + " node=4 grimstay alias=\"Newbie\" ";
  // Taking the pistol leaves no line of its own between the registration and the kill.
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
  // Both visits get the same clock and the same keys, so the log is the only thing that can make
  // them differ.
  auto play = [&](TestGame& visit) {
    visit.clock.now = 1'700'000'000;
    visit.console.type("\r").type("3").type("y").type("\r").type("8");
    return runchainvisit(visit.session, "/bbs/door.txt");
  };
  // Copied before the directory blocks the log, so that both visits start from the same files.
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
