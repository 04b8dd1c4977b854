// The lock on grimstay.lock: what each reader and writer of the data files
// holds while it works, what the lock file and new data files are created
// with, and that the lock is never held while a caller is waited for.
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <regex>

#include "common/log.h"
#include "common/store.h"
#include "door/startup.h"
#include "door/visit.h"
#include "init/initialize.h"
#include "tests/support/datafiles.h"
#include "tests/support/dropfiles.h"
#include "tests/support/faulty_files.h"
#include "tests/support/lock_checking_console.h"
#include "tests/support/tempdir.h"

namespace grimstay {
namespace {

using Log = std::vector<std::string>;

// The log from the first lock on, with the endings of temporary names made
// alike ("players.gs.x3Fa9Q" reads "players.gs.*") and the files of the data
// directory named as within it ("/srv/grimdir/players.gs" reads "players.gs",
// the directory itself ".").
Log fromfirstlock(const Log& log, const std::string& datadir = "") {
  Log out;
  bool locked = false;
  for (std::string line : log) {
    if (!datadir.empty()) {
      for (std::size_t at; (at = line.find(datadir + "/")) != std::string::npos;) line.erase(at, datadir.size() + 1);
      if (line.ends_with(" " + datadir)) line.replace(line.size() - datadir.size(), datadir.size(), ".");
    }
    locked = locked || line.starts_with("lock");
    if (locked) out.push_back(std::regex_replace(line, std::regex(R"((\.gs|\.journal)\.[A-Za-z0-9]{6}\b)"), "$1.*"));
  }
  return out;
}

Log writes(const std::string& name) {
  return {"create " + name + ".", "setmode " + name + ".*", "append " + name + ".*", "sync " + name + ".*",
          "close " + name + ".*"};
}

Log joined(std::initializer_list<Log> parts) {
  Log all;
  for (const Log& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

const Log kloads = {"read objects.gs", "read players.gs", "read squel.gs", "read grimstay.lock"};

// Taking the exclusive lock: a look for the journal of a broken commit and
// for temporaries left behind.
const Log kexclusive = {"lock exclusive grimstay.lock", "read grimstay.journal", "list ."};
// The same for a view that has read the files: a look at the commit count.
const Log kexclusiveseen = joined({kexclusive, {"read grimstay.lock"}});

// A commit of the named files under the exclusive lock, ending with its
// release: each file written beside itself and flushed, the commit counted,
// when there are several the directory flushed, the journal put in place and
// the directory flushed again, the renames, the directory flushed, and only
// then the journal taken away.
Log commitof(const std::vector<std::string>& files) {
  Log log;
  for (const std::string& file : files) log = joined({log, writes(file)});
  log = joined({log, {"mark grimstay.lock"}});
  const bool journal = files.size() > 1;
  if (journal) {
    log = joined({log, {"syncdirectory ."}, writes("grimstay.journal"), {"replace grimstay.journal", "syncdirectory ."}});
  }
  for (const std::string& file : files) log.push_back("replace " + file);
  log.push_back("syncdirectory .");
  if (journal) log.push_back("remove grimstay.journal");
  return joined({log, {"unlock"}});
}

// A BBS directory with path.gs naming grimdir below it, and a game there.
class Locking : public testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directory(datadir);
    writedatafiles(datadir.string(), sampletables(1));
    writebytes(dir.file("path.gs"), datadir.string());
    writebytes(dir.file("door.txt"), chaindropfile("Player 3", 0, 0));
  }
  std::string data(const std::string& name) const { return (datadir / name).string(); }
  Log logged() const { return fromfirstlock(files.log(), datadir.string()); }
  StartupEnd start() { return startup(session, readdropfile(files, dir.file("door.txt").c_str(), DropFormat::chain)); }

  TempDir dir;
  std::filesystem::path datadir = dir.path() / "grimdir";
  InDirectory inside{dir.path().string()};
  SystemFileSystem disk;
  FaultyFileSystem files{disk};
  FakeClock clock;
  LockCheckingConsole console{clock, [this] { return files.locksheld(); }};
  Random random;
  StringOut errors;
  Session session{console, clock, random, files, errors};
};

TEST_F(Locking, StartUpLoadsTheThreeFilesUnderTheExclusiveLockThenCommitsTheDaysGrant) {
  ASSERT_TRUE(start().playing);
  EXPECT_EQ(logged(), joined({kexclusive, kloads, {"unlock"}, kexclusiveseen, commitof({"players.gs"})}));
}

TEST_F(Locking, AMissingSquelFileIsCreatedUnderTheLockItWasFoundMissingUnder) {
  std::filesystem::remove(data("squel.gs"));
  ASSERT_TRUE(start().playing);
  EXPECT_EQ(logged(),
            joined({kexclusive, kloads, commitof({"squel.gs"}), kexclusiveseen, commitof({"players.gs"})}));
}

// Another node saves while start-up has let go of the shared lock to take
// the exclusive one: the files are read again from scratch.
class SavesBetweenTheLocks : public SystemFileSystem {
 public:
  explicit SavesBetweenTheLocks(std::string players) : players_(std::move(players)) {}
  Result<std::unique_ptr<FileLock>> lockfile(const std::string& path, LockMode mode, const FileMode& newmode) override {
    if (mode == LockMode::exclusive) writebytes(path.substr(0, path.rfind('/') + 1) + "players.gs", players_);
    return SystemFileSystem::lockfile(path, mode, newmode);
  }

 private:
  std::string players_;
};

TEST_F(Locking, TheSecondLoadForAMissingSquelFileTakesNothingFromTheFirst) {
  std::filesystem::remove(data("squel.gs"));
  Tables other = sampletables(3);
  other.player[0].location = 77;
  const std::string shorter = playersimage(other).substr(0, 40 * kplayersize);  // no slot 40
  SavesBetweenTheLocks racing(shorter);
  Tables t;
  const Loaded loaded = Store(racing, datadir.string()).load(t);
  ASSERT_TRUE(loaded.objects && loaded.players);
  EXPECT_EQ(playersimage(t), shorter + std::string(kplayersize, '\0')) << "slot 40 as before any load";
  EXPECT_EQ(t.nark[1].location, 77) << "the default squeals are about the players read last";
  EXPECT_EQ(readbytes(data("squel.gs")), squelsimage(t));
}

TEST_F(Locking, InitgsWritesItsDataFilesUnderTheExclusiveLockAndWaitsForNoKeyWithIt) {
  // Once when all goes well, once when players.gs cannot be written.
  for (int fail : {0, 18}) {
    FaultyFileSystem init(disk);
    init.failat = fail;
    LockCheckingConsole keys(clock, [&] { return init.locksheld(); });
    keys.type("y").type("\r");
    StringOut initerrors;
    EXPECT_EQ(initgs(keys, clock, random, init, initerrors), 0);
    Log log = fromfirstlock(init.log());
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.front(), "lock exclusive grimstay.lock");
    const Log begin = {"lock exclusive grimstay.lock", "remove grimstay.journal", "list .", "read grimstay.lock",
                       "mark grimstay.lock"};
    if (fail == 0) {
      EXPECT_EQ(log, joined({begin, writes("objects.gs"), writes("players.gs"),
                             {"syncdirectory .", "create grimstay.journal.", "append grimstay.journal.*",
                              "sync grimstay.journal.*",
                              "close grimstay.journal.*", "replace grimstay.journal", "syncdirectory .",
                              "replace objects.gs", "replace players.gs", "syncdirectory .",
                              "remove grimstay.journal", "unlock"}}));
    } else {
      // The new objects.gs is put in place alone.
      ASSERT_GE(log.size(), 5u);
      EXPECT_EQ(Log(log.end() - 5, log.end()), (Log{"append players.gs.* FAILED", "remove players.gs.*",
                                                    "replace objects.gs", "syncdirectory .", "unlock"}));
      EXPECT_EQ(initerrors.str(), "initgs: cannot write players.gs: No space left on device\n");
      EXPECT_NE(keys.output().find("Something is wrong"), std::string::npos);
    }
    EXPECT_EQ(keys.waits, 2) << "the question and the closing key";
    EXPECT_EQ(keys.waitswithlock, 0);
    EXPECT_EQ(init.locksheld(), 0);
  }
}

TEST_F(Locking, NoLockIsHeldWhileAVisitWaitsForTheCaller) {
  // Title, ranking, status, instructions, then the farewell.
  console.type("\r").type("5").type("\r").type("6").type("\r").type("1").type("\r").type("8");
  EXPECT_EQ(runvisit(session, readdropfile(files, dir.file("door.txt").c_str(), DropFormat::chain)), 0);
  EXPECT_GE(console.waits, 8);
  EXPECT_EQ(console.waitswithlock, 0);
  EXPECT_EQ(files.locksheld(), 0);
  Log locking;
  for (const std::string& line : logged()) {
    if (line.starts_with("lock") || line == "unlock") locking.push_back(line);
  }
  EXPECT_EQ(locking.back(), "unlock");
}

// Whether another open of the lock file could take the lock now.
bool couldlock(const std::string& path, int operation) {
  int fd = open(path.c_str(), O_RDONLY);
  bool free = flock(fd, operation | LOCK_NB) == 0;
  close(fd);
  return free;
}

TEST_F(Locking, TheLockFileKeepsOtherProcessesOutAsLongAsTheLockIsHeld) {
  const std::string lockfile = data(klockfile);
  Store store(disk, datadir.string());
  {
    auto shared = store.lock(LockMode::shared);
    ASSERT_TRUE(shared.ok()) << shared.status().message();
    EXPECT_TRUE(couldlock(lockfile, LOCK_SH)) << "readers share it";
    EXPECT_FALSE(couldlock(lockfile, LOCK_EX)) << "a save waits for the readers";
  }
  {
    auto exclusive = store.lock(LockMode::exclusive);
    ASSERT_TRUE(exclusive.ok()) << exclusive.status().message();
    EXPECT_FALSE(couldlock(lockfile, LOCK_SH));
    EXPECT_FALSE(couldlock(lockfile, LOCK_EX));
  }
  EXPECT_TRUE(couldlock(lockfile, LOCK_EX)) << "released";
}

mode_t modeof(const std::string& path) {
  struct stat st {};
  stat(path.c_str(), &st);
  return st.st_mode & 07777;
}

gid_t groupof(const std::string& path) {
  struct stat st {};
  stat(path.c_str(), &st);
  return st.st_gid;
}

// Doors are often run with umask 077; what the operator set must hold all the same.
class Modes : public Locking {
 protected:
  void SetUp() override {
    Locking::SetUp();
    oldmask = umask(077);
  }
  void TearDown() override { umask(oldmask); }

  // A group to give the files: another one where the test may set it.
  gid_t sharedgroup() const { return geteuid() == 0 ? 4242 : getegid(); }

  mode_t oldmask = 0;
};

TEST_F(Modes, ASaveKeepsEachFilesModeAndGroup) {
  const std::pair<const char*, mode_t> modes[] = {{"players.gs", 0664}, {"objects.gs", 0640}, {"squel.gs", 0606}};
  for (const auto& [name, mode] : modes) {
    ASSERT_EQ(chmod(data(name).c_str(), mode), 0);
    ASSERT_EQ(chown(data(name).c_str(), static_cast<uid_t>(-1), sharedgroup()), 0);
  }
  Store store(disk, datadir.string());
  ASSERT_TRUE(commitrecords(store, sampletables(2)).ok());
  for (const auto& [name, mode] : modes) {
    EXPECT_EQ(readbytes(data(name)).size(), name == std::string("players.gs") ? 4141u : name == std::string("objects.gs") ? 7562u : 60u);
    EXPECT_EQ(modeof(data(name)), mode) << name;
    EXPECT_EQ(groupof(data(name)), sharedgroup()) << name;
  }
}

TEST_F(Modes, TheLockFileAndANewSquelFileGetTheModeAndGroupOfPlayersGs) {
  ASSERT_EQ(chmod(data("players.gs").c_str(), 0660), 0);
  ASSERT_EQ(chown(data("players.gs").c_str(), static_cast<uid_t>(-1), sharedgroup()), 0);
  std::filesystem::remove(data("squel.gs"));
  ASSERT_TRUE(start().playing);
  for (const char* name : {klockfile, "squel.gs"}) {
    EXPECT_EQ(modeof(data(name)), 0660u) << name;
    EXPECT_EQ(groupof(data(name)), sharedgroup()) << name;
  }
  // A lock file that exists keeps whatever the operator gave it.
  ASSERT_EQ(chmod(data(klockfile).c_str(), 0666), 0);
  Store store(disk, datadir.string());
  ASSERT_TRUE(commitrecords(store, sampletables(2)).ok());
  EXPECT_EQ(modeof(data(klockfile)), 0666u);
}

// Before any players.gs the lock file gets what any new file gets, as the
// data files that initgs then writes beside it do.
TEST_F(Modes, WithoutPlayersGsTheLockFileGetsTheModeOfANewFile) {
  TempDir empty;
  auto lock = Store(disk, empty.path().string()).lock(LockMode::exclusive);
  ASSERT_TRUE(lock.ok()) << lock.status().message();
  EXPECT_EQ(modeof(empty.file(klockfile)), 0600u) << "under the umask 077 of these tests";
}

TEST_F(Modes, InitgsMakesTheLockFileWithTheModeAndGroupOfItsDataFiles) {
  for (mode_t mask : {022, 002, 077}) {
    SCOPED_TRACE(mask);
    umask(mask);
    TempDir bbs;
    FakeClock initclock;
    ScriptedConsole keys(initclock);
    keys.type("y").type("\r");
    StringOut initerrors;
    {
      InDirectory inside(bbs.path().string());
      ASSERT_EQ(initgs(keys, initclock, random, disk, initerrors), 0) << initerrors.str();
    }
    const std::string grimdir = bbs.file("grimdir");
    EXPECT_EQ(modeof(grimdir + "/" + klockfile), modeof(grimdir + "/players.gs"));
    EXPECT_EQ(modeof(grimdir + "/" + klockfile), modeof(grimdir + "/objects.gs"));
    EXPECT_EQ(groupof(grimdir + "/" + klockfile), groupof(grimdir + "/players.gs"));
    EXPECT_EQ(modeof(grimdir + "/players.gs"), 0666u & ~mask);
  }
}

}  // namespace
}  // namespace grimstay
