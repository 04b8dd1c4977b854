// The real door on a real line: the BBS's hang-up signals, a line that is
// gone, a full disk, and the terminal put back however the program ends.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <termios.h>
#include <unistd.h>

#include <filesystem>

#include "common/log.h"
#include "common/store.h"
#include "tests/support/datafiles.h"
#include "tests/support/dropfiles.h"
#include "tests/support/images.h"
#include "tests/support/process.h"
#include "tests/support/tempdir.h"

namespace grimstay {
namespace {

constexpr int kslot = 3;  // "Player 3" of the sample tables

int count(const std::string& text, const std::string& part) {
  int n = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// A BBS door directory with path.gs naming grimdir, a game there in which
// "Player 3" has not been granted today's moves, and his drop file, with
// the operator's security level.
class Line : public testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directory(datadir);
    Tables t = sampletables(1);
    t.player[kslot].day = 0;
    writedatafiles(datadir.string(), t);
    writebytes(dir.file("path.gs"), datadir.string());
    writebytes(dir.file("door.txt"), chaindropfile("Player 3", 254, 0));
  }

  std::string data(const std::string& name) const { return (datadir / name).string(); }
  std::string stray() const { return strayfiles(datadir.string(), {"players.gs", "objects.gs", "squel.gs", klockfile, klogfile}); }

  std::unique_ptr<Process> door(Process::Line line = Process::Line::pipes) {
    return std::make_unique<Process>(std::vector<std::string>{GRIMSTAY_BINARY, dir.file("door.txt")},
                                     dir.path().string(), line);
  }

  // Title, top killers, main menu.
  static void tothemenu(Process& p) {
    ASSERT_TRUE(p.waitfor("Hit return to continue>>>>>>>>>"));
    p.write("\r");
    ASSERT_TRUE(p.waitfor("Hit Enter>>>"));
    p.write("\r");
    ASSERT_TRUE(p.waitfor("Your Choice>>>"));
  }

  // The main menu, then the operator's own moves set to 500.
  static void setmoves(Process& p) {
    tothemenu(p);
    p.write("[");
    ASSERT_TRUE(p.waitfor("How many moves do you want?"));
    p.write("500\r");
    ASSERT_TRUE(p.waitfor("500\r\n"));
    p.write("x");
    ASSERT_TRUE(p.waitfor("Your Choice>>>"));
  }

  // The visit was saved whole: the moves set, every file its exact size, no temporary left.
  void expectsaved() {
    EXPECT_EQ(playerat(readbytes(data("players.gs")), kslot).moves, 500);
    EXPECT_EQ(readbytes(data("players.gs")).size(), 4141u);
    EXPECT_EQ(readbytes(data("objects.gs")).size(), 7562u);
    EXPECT_EQ(readbytes(data("squel.gs")).size(), 60u);
    EXPECT_EQ(stray(), "");
  }

  TempDir dir;
  std::filesystem::path datadir = dir.path() / "grimdir";
};

// What the BBS does once the caller has dropped the line: SIGHUP, then
// SIGTERM, then SIGKILL. Here SIGHUP and SIGTERM come again and again, every
// fifth of a millisecond, so that many arrive in the middle of the save;
// SIGKILL comes only if the door is still there after three seconds.
int hangup(Process& p) {
  for (int i = 0; i < 15000; ++i) {
    int status = p.wait(0);
    if (status != -1000) return status;
    p.signal(i % 2 == 0 ? SIGHUP : SIGTERM);
    usleep(200);
  }
  p.signal(SIGKILL);
  return p.wait();
}

TEST_F(Line, SignalsOfAHangUpSaveTheVisitOnceEvenWhenTheyComeDuringTheSave) {
  for (int run = 0; run < 5; ++run) {
    SCOPED_TRACE(run);
    auto p = door();
    setmoves(*p);
    EXPECT_EQ(hangup(*p), 0) << "ended by its farewell, not by SIGKILL";
    EXPECT_EQ(count(p->output(), "Thanks for Playing...."), 1) << "one farewell, one save";
    EXPECT_EQ(p->errors(), "");
    expectsaved();
  }
}

TEST_F(Line, ATerminalThatHangsUpSavesTheVisit) {
  auto p = door(Process::Line::terminal);
  setmoves(*p);
  p->closeinput();  // the terminal hangs up: SIGHUP, and EIO on the line
  EXPECT_EQ(hangup(*p), 0);
  EXPECT_EQ(p->errors(), "");
  expectsaved();
}

// Runs the door with a standard output nobody reads any more, and returns its exit status.
int doorwithoutreader(const std::string& directory, const std::string& dropfile) {
  // The caller is gone before the first byte goes out; input stays open
  // throughout, so that only the write ends the visit.
  Process door({GRIMSTAY_BINARY, dropfile}, directory,
               {.errors = Process::Errors::inherited, .unreadoutput = true});
  return door.wait();
}

TEST_F(Line, AWriteToADroppedLineEndsTheVisitThroughTheSavingFarewell) {
  EXPECT_EQ(doorwithoutreader(dir.path().string(), dir.file("door.txt")), 0) << "SIGPIPE did not kill it";
  const PLAYER p = playerat(readbytes(data("players.gs")), kslot);
  EXPECT_EQ(p.moves, 50) << "the day's grant was saved";
  EXPECT_NE(p.day, 0);
  EXPECT_EQ(stray(), "");
}

// Limits the size of the files that processes started while it lives may write.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &old_);
    rlimit limit = old_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &old_); }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit old_{};
};

// A save that the disk cannot take: everything as it was, and the caller and
// the operator told so.
void expectunsaved(Process& p, const std::string (&before)[3], const std::string& datadir, const std::string& reason) {
  EXPECT_EQ(count(p.output(), "Sorry, the game could not be saved."), 1);
  EXPECT_TRUE(p.errors().starts_with("grimstay: could not save ")) << p.errors();
  EXPECT_TRUE(p.errors().ends_with(": " + reason + "\n")) << p.errors();
  EXPECT_EQ(count(p.errors(), "\n"), 1);
  const char* names[3] = {"players.gs", "objects.gs", "squel.gs"};
  for (int i = 0; i < 3; ++i) EXPECT_EQ(readbytes(datadir + "/" + names[i]), before[i]) << names[i];
  EXPECT_EQ(strayfiles(datadir, {"players.gs", "objects.gs", "squel.gs", klockfile, klogfile}), "");
}

// Leaves each data file a byte too long, as a process that counts its
// commit: the farewell must then write all three whole.
void lengthendatafiles(const std::string& datadir) {
  for (const char* name : {"players.gs", "objects.gs", "squel.gs"}) {
    const std::string path = datadir + "/" + name;
    writebytes(path, readbytes(path) + "!");
  }
  SystemFileSystem disk;
  Store other(disk, datadir);
  auto lock = other.lock(LockMode::exclusive);
  ASSERT_TRUE(lock.ok());
  ASSERT_TRUE(other.beginreplacing(**lock).ok());
}

// The day's grant and the moves are committed as they are made; the
// farewell's save of all three files is what the disk cannot take.
TEST_F(Line, ASaveBeyondTheFileSizeLimitFailsWholeWithStatus1) {
  std::unique_ptr<Process> p;
  {
    FileSizeLimit limit(5000);  // players.gs fits, objects.gs does not
    p = door();
  }
  ASSERT_TRUE(p);
  setmoves(*p);
  lengthendatafiles(datadir.string());
  const std::string before[3] = {readbytes(data("players.gs")), readbytes(data("objects.gs")),
                                 readbytes(data("squel.gs"))};
  EXPECT_EQ(playerat(before[0], kslot).moves, 500) << "the moves were committed";
  p->write("8");
  EXPECT_EQ(p->wait(), 1);
  expectunsaved(*p, before, datadir.string(), "File too large");
}

// A small file system of its own mounted over the data directory, where the
// machine allows it (root with the right to mount).
class FullDisk : public Line {
 protected:
  void SetUp() override {
    Line::SetUp();
    if (mount("grimstay-test", datadir.c_str(), "tmpfs", 0, "size=48k") != 0) {
      GTEST_SKIP() << "cannot mount a small file system here";
    }
    mounted = true;
    // Of its twelve pages the three data files take five, the lock file, the
    // log and the visit's mark one each: room for a new players.gs beside the
    // old one (the day's grant, the moves), none for a save of all three.
    writedatafiles(datadir.string(), sampletables(1));
  }
  void TearDown() override {
    if (mounted) umount(datadir.c_str());
  }
  bool mounted = false;
};

TEST_F(FullDisk, ASaveThatFillsTheDiskFailsWholeWithStatus1) {
  auto p = door();
  setmoves(*p);
  lengthendatafiles(datadir.string());
  const std::string before[3] = {readbytes(data("players.gs")), readbytes(data("objects.gs")),
                                 readbytes(data("squel.gs"))};
  EXPECT_EQ(playerat(before[0], kslot).moves, 500) << "the moves were committed";
  p->write("8");
  EXPECT_EQ(p->wait(), 1);
  expectunsaved(*p, before, datadir.string(), "No space left on device");
}

// A program run on a pseudo-terminal whose slave side the test keeps open
// too, so that the terminal's settings can be read after the program ended.
class OnTerminal : public Process {
 public:
  OnTerminal(const std::vector<std::string>& argv, const std::string& directory)
      : Process(argv, directory, {.line = Line::terminal, .errors = Errors::discarded, .keepterminal = true}) {}

  void write(const std::string& bytes) { EXPECT_TRUE(Process::write(bytes)) << "the terminal took all of it"; }
  // Whether the terminal has its line discipline and echo, as before the program.
  bool cooked() const {
    const termios t = terminalsettings();
    return (t.c_lflag & ICANON) && (t.c_lflag & ECHO);
  }
};

// No core files from the signals that would dump one.
struct NoCore {
  NoCore() {
    getrlimit(RLIMIT_CORE, &old);
    rlimit none{0, old.rlim_max};
    setrlimit(RLIMIT_CORE, &none);
  }
  ~NoCore() { setrlimit(RLIMIT_CORE, &old); }
  rlimit old{};
};

struct Ending {
  const char* how;
  int signal;  // 0: key 8 at the main menu
  int status;  // the exit status, or -signal
};

void PrintTo(const Ending& ending, std::ostream* out) { *out << ending.how; }

class Ends : public Line, public testing::WithParamInterface<Ending> {};

TEST_P(Ends, PutTheTerminalBackAsItWas) {
  const Ending& end = GetParam();
  NoCore nocore;
  OnTerminal p({GRIMSTAY_BINARY, dir.file("door.txt")}, dir.path().string());
  ASSERT_TRUE(p.waitfor("Hit return to continue>>>>>>>>>"));
  p.write("\r");
  ASSERT_TRUE(p.waitfor("Hit Enter>>>"));
  p.write("\r");
  ASSERT_TRUE(p.waitfor("Your Choice>>>"));
  EXPECT_FALSE(p.cooked()) << "raw while the door runs";
  if (end.signal == 0) {
    p.write("8");
  } else {
    p.signal(end.signal);
  }
  EXPECT_EQ(p.wait(), end.status);
  EXPECT_TRUE(p.cooked());
}

INSTANTIATE_TEST_SUITE_P(Ways, Ends,
                         testing::Values(Ending{"key8", 0, 0}, Ending{"SIGTERM", SIGTERM, 0},
                                         Ending{"SIGHUP", SIGHUP, 0}, Ending{"SIGINT", SIGINT, -SIGINT},
                                         Ending{"SIGQUIT", SIGQUIT, -SIGQUIT}, Ending{"SIGABRT", SIGABRT, -SIGABRT},
                                         Ending{"SIGUSR1", SIGUSR1, -SIGUSR1}),
                         [](const testing::TestParamInfo<Ending>& info) { return std::string(info.param.how); });

TEST(InitgsEnds, BySignalPutsTheTerminalBack) {
  for (int signal : {SIGTERM, SIGHUP, SIGINT}) {
    TempDir dir;
    OnTerminal p({INITGS_BINARY}, dir.path().string());
    ASSERT_TRUE(p.waitfor("would you like to initialize?"));
    EXPECT_FALSE(p.cooked());
    p.signal(signal);
    EXPECT_EQ(p.wait(), -signal);
    EXPECT_TRUE(p.cooked()) << signal;
  }
}

}  // namespace
}  // namespace grimstay
