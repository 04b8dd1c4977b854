// Commits, saves and the creation of a missing squel.gs on a disk whose
// every write, flush, rename and lock fails in turn.
#include <gtest/gtest.h>

#include <algorithm>

#include <filesystem>
#include <set>

#include "common/journal.h"
#include "common/log.h"
#include "common/store.h"
#include "common/visits.h"
#include "door/farewell.h"
#include "door/startup.h"
#include "init/initialize.h"
#include "platform/files.h"
#include "tests/support/datafiles.h"
#include "tests/support/faulty_files.h"
#include "tests/support/lock_checking_console.h"
#include "tests/support/scripted_console.h"
#include "tests/support/tempdir.h"

namespace grimstay {
namespace {

const std::string kdatafiles[] = {"players.gs", "objects.gs", "squel.gs"};

std::string kindof(const std::string& step) { return step.substr(0, step.find(' ')); }

// The file a logged step works on: "append objects.gs.x3Fa9Q FAILED" is
// about objects.gs, "lock exclusive grimstay.lock" about the lock file,
// "create grimstay.journal." about the journal.
std::string fileof(const std::string& step) {
  for (const std::string& name : kdatafiles) {
    if (step.find(" " + name) != std::string::npos || step.find(kseparator + name) != std::string::npos) return name;
  }
  if (step.find(kjournalfile) != std::string::npos) return kjournalfile;
  return step.find(klockfile) != std::string::npos ? klockfile : "?";
}

std::string failedstep(const FaultyFileSystem& files) {
  for (const std::string& line : files.log()) {
    if (line.ends_with(" FAILED")) return line;
  }
  return "";
}

std::string imageof(const std::string& name, const Tables& t) {
  return name == "players.gs" ? playersimage(t) : name == "objects.gs" ? objectsimage(t) : squelsimage(t);
}

// A data directory holding an old game, entered for the test.
class Faults : public testing::Test {
 protected:
  void SetUp() override { writedatafiles(dir.path().string(), old); }

  std::string contents(const std::string& name) const { return readbytes(dir.file(name)); }
  std::string stray() const { return strayfiles(dir.path().string(), {"players.gs", "objects.gs", "squel.gs", klockfile}); }
  // The three files as the next process reads them (finishing what a broken
  // commit left): the images of old or of now, never a mix.
  std::string afterwards() {
    Tables read;
    Store(disk).load(read);
    const std::string images = playersimage(read) + objectsimage(read) + squelsimage(read);
    if (images == playersimage(old) + objectsimage(old) + squelsimage(old)) return "old";
    if (images == playersimage(now) + objectsimage(now) + squelsimage(now)) return "now";
    return "a mix";
  }

  // Runs `run` once for every step it takes, with that step failing, on a
  // fresh copy of the old files in `directory`; stops after the first run in
  // which nothing failed. Returns the kinds of step that failed.
  template <typename Run>
  std::set<std::string> failineachstep(const std::string& directory, Run run) {
    std::set<std::string> kinds;
    for (int step = 1;; ++step) {
      writedatafiles(directory, old);
      FaultyFileSystem files(disk);
      files.failat = step;
      run(files);
      if (failedstep(files).empty()) return kinds;
      kinds.insert(kindof(failedstep(files)));
    }
  }

  TempDir dir;
  InDirectory inside{dir.path().string()};
  SystemFileSystem disk;
  const Tables old = sampletables(1);
  const Tables now = sampletables(2);
};

// Whether a data file (not the journal, not path.gs) was renamed into place
// before the step that failed.
bool renamedbeforefailing(const FaultyFileSystem& files) {
  for (const std::string& line : files.log()) {
    if (line.ends_with(" FAILED")) return false;
    if (kindof(line) == "replace" && std::count(std::begin(kdatafiles), std::end(kdatafiles), fileof(line)) != 0) {
      return true;
    }
  }
  return false;
}

// A commit of all three files fails at each of its steps in turn: it says
// which file failed, the next reader finds the whole old game or the whole
// new one (a commit that renamed a file into place is finished by that
// reader), and the next commit leaves nothing behind.
TEST_F(Faults, EveryCommitStepThatFailsLeavesOneWholeGameAndNoTemporaryAfterTheNext) {
  auto kinds = failineachstep(dir.path().string(), [&](FaultyFileSystem& files) {
    Store store(files);
    const Status error = commitrecords(store, now);
    const std::string step = failedstep(files);
    if (step.empty()) return;
    SCOPED_TRACE(step);
    EXPECT_EQ(files.locksheld(), 0);
    ASSERT_FALSE(error.ok());
    EXPECT_EQ(error.what(), kindof(step) == "syncdirectory" ? "." : fileof(step));
    EXPECT_EQ(error.reason(), "No space left on device");
    const bool stands = renamedbeforefailing(files);
    EXPECT_EQ(afterwards(), stands ? "now" : "old");
    for (const std::string& name : kdatafiles) EXPECT_EQ(contents(name), imageof(name, stands ? now : old)) << name;
    Store next(disk);
    ASSERT_TRUE(commitrecords(next, sampletables(3)).ok());
    EXPECT_EQ(stray(), "");
  });
  EXPECT_EQ(kinds, (std::set<std::string>{"lock", "create", "setmode", "append", "sync", "close", "mark", "replace",
                                          "syncdirectory"}));
}

TEST_F(Faults, AFarewellWhoseSaveFailsTellsTheCallerInOneLineAndEndsWithStatus1) {
  FakeClock clock;
  Random random;
  StringOut ignored;
  ScriptedConsole good(clock);
  Session saved(good, clock, random, disk, ignored);
  saved.tables = now;
  saved.startdir = dir.path().string();
  ASSERT_EQ(farewell(saved, true), 0);
  const std::string goodbye = good.output();

  failineachstep(dir.path().string(), [&](FaultyFileSystem& files) {
    ScriptedConsole console(clock);
    StringOut errors;
    Session s(console, clock, random, files, errors);
    s.tables = now;
    s.startdir = dir.path().string();
    const int status = farewell(s, true);
    const std::string step = failedstep(files);
    if (step.empty() || kindof(step) == "syncdirectory") {
      EXPECT_EQ(status, 0) << step;
      EXPECT_EQ(console.output(), goodbye) << step;
      EXPECT_EQ(errors.str(), "") << step;
      return;
    }
    SCOPED_TRACE(step);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(console.output(), goodbye + "\r\nSorry, the game could not be saved.\r\n");
    EXPECT_EQ(afterwards(), "old") << "the farewell saves the files as they are";
    EXPECT_EQ(errors.str(), "grimstay: could not save " + fileof(step) + ": No space left on device\n");
  });
}

// Start-up from a BBS directory whose data directory has no squel.gs.
class MissingSquels : public Faults {
 protected:
  void SetUp() override {
    std::filesystem::create_directory(datadir);
    writedatafiles(datadir.string(), old);
    std::filesystem::remove(datadir / "squel.gs");
    writebytes(dir.file("path.gs"), datadir.string());
    writebytes(dir.file("door.txt"), "0\r\nPlayer 3\r\n");
  }

  std::filesystem::path datadir = dir.path() / "grimdir";
};

TEST_F(MissingSquels, ACreationThatFailsKeepsTheDefaultsInMemoryAndSaysSo) {
  Tables defaults = old;
  defaults.nark[1] = SQUEL{1, 0, old.player[0].location};
  defaults.nark[2] = SQUEL{2, 1, 55};
  defaults.nark[3] = SQUEL{2, 0, 78};
  defaults.nark[4] = SQUEL{1, 1, old.player[1].location};
  for (int i = 5; i < knarkcount; ++i) defaults.nark[i] = SQUEL{};
  const std::string created = squelsimage(defaults);

  auto kinds = failineachstep(datadir.string(), [&](FaultyFileSystem& files) {
    std::filesystem::remove(datadir / "squel.gs");
    FakeClock clock;
    ScriptedConsole console(clock);
    Random random;
    StringOut errors;
    Session s(console, clock, random, files, errors);
    InDirectory start(dir.path().string());
    const StartupEnd ended = startup(s, readdropfile(files, dir.file("door.txt").c_str(), DropFormat::chain));
    const std::string step = failedstep(files);
    SCOPED_TRACE(step);
    EXPECT_EQ(squelsimage(s.tables), created) << "the default squeals are in memory";
    EXPECT_EQ(files.locksheld(), 0);
    // The visit, still on, has its mark there; nothing else is left beside the files.
    const std::string mark = visitmarkname(processid());
    EXPECT_EQ(strayfiles(datadir.string(), {"players.gs", "objects.gs", "squel.gs", klockfile, klogfile, mark.c_str()}),
              "");
    const std::string kind = kindof(step);
    // A directory that cannot be flushed fails the commit whose rename it
    // was to make lasting: the renamed file is in place, but may not stay.
    const std::string failed = kind == "syncdirectory" ? datadir.string() : (datadir / fileof(step)).string();
    if (!ended.playing) {
      // The day's grant is committed at start-up, after squel.gs: a grant
      // that cannot be committed ends the visit, with the game as it was.
      EXPECT_EQ(ended.exitstatus, 1);
      if (kind != "syncdirectory") {
        EXPECT_EQ(readbytes((datadir / "players.gs").string()), playersimage(old));
      }
      EXPECT_EQ(readbytes((datadir / "squel.gs").string()), created);
      EXPECT_EQ(errors.str(), "grimstay: could not save " + failed + ": No space left on device\n");
      return;
    }
    if (step.empty()) {
      EXPECT_EQ(readbytes((datadir / "squel.gs").string()), created);
      EXPECT_EQ(errors.str(), "");
    } else if (kind == "syncdirectory") {
      EXPECT_EQ(readbytes((datadir / "squel.gs").string()), created);
      EXPECT_EQ(errors.str(), "grimstay: could not create " + failed +
                                  ": No space left on device; the default squeals are kept in memory\n");
    } else if (kind == "lock") {
      EXPECT_EQ(readbytes((datadir / "squel.gs").string()), created);
      EXPECT_EQ(errors.str(), "grimstay: could not lock " + (datadir / klockfile).string() +
                                  ": No space left on device; the data files were read without the lock\n");
    } else {
      EXPECT_FALSE(std::filesystem::exists(datadir / "squel.gs"));
      EXPECT_EQ(errors.str(), "grimstay: could not create " + failed +
                                  ": No space left on device; the default squeals are kept in memory\n");
    }
  });
  EXPECT_EQ(kinds, (std::set<std::string>{"lock", "create", "setmode", "append", "sync", "close", "mark", "replace",
                                          "syncdirectory"}));
}

// initgs run again in a BBS directory whose grimdir holds a game.
TEST_F(Faults, InitgsThatCannotWriteSaysSoAndLeavesEveryFileWhole) {
  const std::filesystem::path grimdir = dir.path() / "grimdir";
  std::filesystem::create_directory(grimdir);
  const std::string players = playersimage(old), objects = objectsimage(old);
  auto kinds = failineachstep(grimdir.string(), [&](FaultyFileSystem& files) {
    std::filesystem::remove(grimdir / "squel.gs");
    FakeClock clock;
    Random random;
    LockCheckingConsole console(clock, [&] { return files.locksheld(); });
    console.type("y").type("\r");
    StringOut errors;
    int status = 0;
    {
      InDirectory start(dir.path().string());  // initgs stays in grimdir when it fails
      status = initgs(console, clock, random, files, errors);
    }
    const std::string step = failedstep(files);
    SCOPED_TRACE(step);
    // Whether a step of that kind was taken before the one that failed.
    const auto tookbefore = [&](const std::string& kind) {
      for (const std::string& line : files.log()) {
        if (line.ends_with(" FAILED")) return false;
        if (kindof(line) == kind) return true;
      }
      return false;
    };
    // path.gs is written and flushed with the BBS directory first; the data
    // directory, once made, is flushed into it before anything moves there.
    const bool pathfilestep =
        step.find("path.gs") != std::string::npos || (kindof(step) == "syncdirectory" && !tookbefore("makedirectory"));
    const bool bbsstep = kindof(step) == "syncdirectory" && tookbefore("makedirectory") && !tookbefore("lock");
    EXPECT_EQ(status, bbsstep ? 1 : 0);
    EXPECT_EQ(console.waitswithlock, 0);
    EXPECT_EQ(files.locksheld(), 0);
    // The next door to take the lock finishes a commit that renamed a file.
    const bool stands = renamedbeforefailing(files);
    Tables settled;
    Store(disk, grimdir.string()).load(settled);
    EXPECT_EQ(strayfiles(grimdir.string(), {"players.gs", "objects.gs", "squel.gs", klockfile}), "");
    const std::string nowplayers = readbytes((grimdir / "players.gs").string());
    const std::string nowobjects = readbytes((grimdir / "objects.gs").string());
    EXPECT_EQ(nowplayers.size(), 4141u);
    EXPECT_EQ(nowobjects.size(), 7562u);
    if (step.empty()) {
      EXPECT_NE(console.output().find("program initialized"), std::string::npos);
      EXPECT_NE(nowplayers, players);
      EXPECT_EQ(errors.str(), "");
    } else if (pathfilestep) {
      EXPECT_TRUE(console.output().ends_with("There is a problem"));
      EXPECT_EQ(nowobjects, objects);
      EXPECT_EQ(nowplayers, players);
    } else if (bbsstep) {
      EXPECT_EQ(errors.str(), "initgs: cannot flush the directory " + dir.path().string() +
                                  ": No space left on device; nothing was set up\n");
      EXPECT_EQ(nowobjects, objects);
      EXPECT_EQ(nowplayers, players);
    } else {
      EXPECT_TRUE(console.output().ends_with("Something is wrong\r\n")) << "and one key";
      const bool lock = kindof(step) == "lock";
      const std::string file = kindof(step) == "syncdirectory" ? "." : fileof(step);
      EXPECT_EQ(errors.str(), std::string("initgs: cannot ") + (lock ? "lock " : "write ") + file +
                                  ": No space left on device\n");
      // A players.gs that cannot be written leaves the new objects.gs alone.
      const bool playersfailed = fileof(step) == "players.gs" && kindof(step) != "replace";
      EXPECT_EQ(nowplayers == players, !stands);
      EXPECT_EQ(nowobjects == objects, !stands && !playersfailed);
    }
  });
  EXPECT_EQ(kinds, (std::set<std::string>{"lock", "mark", "create", "setmode", "append", "sync", "close", "replace",
                                          "syncdirectory"}));
}

}  // namespace
}  // namespace grimstay
