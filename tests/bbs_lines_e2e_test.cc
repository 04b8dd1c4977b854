// The ways BBSes hand the door its caller beside standard input and output:
// a door that connects to the BBS on the loopback address, an operator level
// of the BBS's own, and the mark a running visit leaves for the operator.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "common/log.h"
#include "common/visits.h"
#include "tests/support/images.h"
#include "tests/support/dropfiles.h"
#include "tests/support/process.h"
#include "tests/support/steps.h"
#include "tests/support/tempdir.h"

namespace grimstay {
namespace {

// Runs the real door program against a fresh game in a temporary directory and plays short visits,
// by a loopback connection or by standard input and output. The tests wait for a prompt before
// they send the next key, which keeps both sides in step. Afterwards they look at the exit status,
// the data files, the log and the visit's mark. A small listening socket plays the BBS and has to
// exist before the door starts, since the door is given its port.
const std::string IAC = "\xff";

// A BBS that listens on a loopback port for its door and talks to the
// caller's line through the connection the door makes.
class ListeningBbs {
 public:
  ListeningBbs() {
    // Closed on exec, so the door started later does not inherit the listener.
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    EXPECT_EQ(listen(listener_, 1), 0);
    // The address was bound with port 0, which lets the system pick a free one; getsockname tells
    // which. Since the socket already listens, the door may connect before accept is called.
    socklen_t size = sizeof address;
    getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size);
    port_ = ntohs(address.sin_port);
  }
  ~ListeningBbs() {
    if (line_ >= 0) close(line_);
    close(listener_);
  }
  // The object owns its descriptors, and a copy would close them a second time.
  ListeningBbs(const ListeningBbs&) = delete;
  ListeningBbs& operator=(const ListeningBbs&) = delete;

  int port() const { return port_; }

  // Call it once for each object, as a second connection would overwrite line_ without closing the
  // first. The poll bounds the wait, so a door that never connects gives false instead of hanging
  // the test.
  bool accept(int timeout_ms = 10000) {
    pollfd ready{listener_, POLLIN, 0};
    if (poll(&ready, 1, timeout_ms) != 1) return false;
    line_ = ::accept(listener_, nullptr, nullptr);
    return line_ >= 0;
  }

  void send(const std::string& bytes) { ASSERT_EQ(write(line_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size())); }

  // Reads until text has come after what earlier waits took.
  bool waitfor(const std::string& text) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < end) {
      // Searches what has already come before reading more, because one read can bring several
      // prompts. Starting at taken_ means that a second wait for "Your Choice>>>" needs a new
      // prompt, and a text split over two reads is still found whole.
      if (auto at = seen_.find(text, taken_); at != std::string::npos) {
        taken_ = at + text.size();
        return true;
      }
      pollfd ready{line_, POLLIN, 0};
      // Waits in slices of 100 ms so that the ten-second limit is looked at even when the line
      // stays silent.
      if (poll(&ready, 1, 100) == 1) {
        char buffer[4096];
        const ssize_t n = read(line_, buffer, sizeof buffer);
        // The door has closed the line or reading failed. What came earlier was searched at the
        // top of the loop, so the text can no longer arrive.
        if (n <= 0) return false;
        seen_.append(buffer, static_cast<std::size_t>(n));
      }
    }
    return false;
  }

 private:
  int listener_ = -1;
  int line_ = -1;
  int port_ = 0;
  std::string seen_;
  std::size_t taken_ = 0;
};

class BbsLines : public testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure inside the helper would end only the helper; this ends the set-up too, and
    // the test does not run on half a game.
    ASSERT_NO_FATAL_FAILURE(makefreshgame(dir.path()));
    writebytes(dir.file("door.txt"), chaindropfile("Big Bomber", 100, 0));
  }
  std::string data(const std::string& name) const { return (dir.path() / "grimdir" / name).string(); }

  TempDir dir;
};

TEST_F(BbsLines, TheDoorConnectsToTheBbsAndServesTheCallerThereWithTheTelnetFilter) {
  ListeningBbs bbs;
  Process door({GRIMSTAY_BINARY, "--connect=" + std::to_string(bbs.port()), dir.file("door.txt")},
               dir.path().string());
  ASSERT_TRUE(bbs.accept());
  ASSERT_TRUE(bbs.waitfor("Welcome, Big Bomber, to"));
  ASSERT_TRUE(bbs.waitfor("Hit return to continue>>>>>>>>>"));
  // These are the telnet bytes IAC WILL ECHO. The filter has to swallow all three, so that the
  // prompt gets just the return that follows them.
  bbs.send(IAC + "\xfb\x01" + "\r");  // a client's negotiation comes first
  ASSERT_TRUE(bbs.waitfor("Your Choice>>>"));
  bbs.send("6");
  ASSERT_TRUE(bbs.waitfor("You are Alive!!!"));
  bbs.send("\r");
  ASSERT_TRUE(bbs.waitfor("Your Choice>>>"));
  bbs.send("8");
  ASSERT_TRUE(bbs.waitfor("Thanks for Playing...."));
  EXPECT_EQ(door.wait(), 0) << door.errors();
  EXPECT_EQ(door.output(), "") << "standard output is not the caller's line";
  EXPECT_TRUE(std::filesystem::exists(data("squel.gs"))) << "the visit was saved";
}

TEST_F(BbsLines, ALineThatCannotBeConnectedEndsWithStatus2BeforeAnythingIsLoaded) {
  int port = 0;
  {
    // The system gave out this port a moment ago and the block's end closes it, so connecting
    // there is refused at once.
    ListeningBbs gone;  // a port nobody listens on once it is closed
    port = gone.port();
  }
  Process door({GRIMSTAY_BINARY, "--connect=" + std::to_string(port), dir.file("door.txt")}, dir.path().string());
  EXPECT_EQ(door.wait(), 2);
  EXPECT_EQ(door.errors(), "grimstay: cannot connect to the caller's line at 127.0.0.1 port " + std::to_string(port) +
                               ": Connection refused; nothing was loaded\n");
  EXPECT_EQ(door.output(), "");
  EXPECT_FALSE(std::filesystem::exists(data("squel.gs")));
  EXPECT_FALSE(std::filesystem::exists(data(klogfile)));
}

TEST_F(BbsLines, TheOperatorKeysOpenFromTheLevelTheBbsGivesItsOperators) {
  // The caller's level in the drop file is 100, so an operator level of 100 admits him and 101
  // does not: the level itself counts as enough.
  for (const char* level : {"100", "101"}) {
    SCOPED_TRACE(level);
    Process door({GRIMSTAY_BINARY, std::string("--sysop-level=") + level, dir.file("door.txt")}, dir.path().string());
    answer(door, "Hit return to continue>>>>>>>>>", "\r");
    answer(door, "Your Choice>>>", "[");
    const bool opens = std::string(level) == "100";  // the caller's level is 100
    see(door, opens ? "How many moves do you want?" : "You must chose a number");
    // With the keys open this is the new number of moves; otherwise the return only leaves the
    // message about a wrong choice.
    door.write(opens ? "7\r" : "\r");
    if (opens) answer(door, "7\r\n", "\r");
    answer(door, "Your Choice>>>", "8");
    EXPECT_EQ(door.wait(), 0);
  }
  // The 7 was set in the first visit and must outlast the second, in which the operator key was
  // refused.
  EXPECT_EQ(playerat(readbytes(data("players.gs")), 0).moves, 7);
}

// Whether another process could take the lock on a mark: a mark of a
// visit that has ended.
bool unmarked(const std::string& path) {
  // The lock is only tried, never waited for, and closing the descriptor gives it up again. A file
  // that cannot be opened counts as not free, so a missing mark does not pass for an ended visit.
  const int fd = open(path.c_str(), O_RDONLY);
  const bool free = fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0;
  if (fd >= 0) close(fd);
  return free;
}

TEST_F(BbsLines, ARunningVisitIsMarkedUntilItEndsAndAKilledOnesMarkIsNoLongerHeld) {
  for (bool killed : {false, true}) {
    SCOPED_TRACE(killed ? "killed" : "left");
    Process door({GRIMSTAY_BINARY, "--node=7", dir.file("door.txt")}, dir.path().string());
    // Waiting for the first prompt gives the door time to make its mark, whose name holds the
    // door's process ID.
    see(door, "Hit return to continue>>>>>>>>>");
    const std::string mark = data(visitmarkname(door.pid()));
    ASSERT_TRUE(std::filesystem::exists(mark));
    const auto read = parsemark(readbytes(mark));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->node, 7);
    EXPECT_EQ(read->slot, 0);
    EXPECT_EQ(read->alias, "Big Bomber");
    EXPECT_FALSE(unmarked(mark)) << "held while the visit lasts";
    if (killed) {
      door.signal(SIGKILL);
      EXPECT_EQ(door.wait(), -SIGKILL);
      // The system drops the lock when the process dies, but the file stays because the door had
      // no chance to remove it. That difference tells a killed visit from a running one.
      EXPECT_TRUE(unmarked(mark)) << "a killed door holds its mark no more";
      std::filesystem::remove(mark);
    } else {
      door.write("\r");
      answer(door, "Your Choice>>>", "8");
      EXPECT_EQ(door.wait(), 0);
      EXPECT_FALSE(std::filesystem::exists(mark)) << "the farewell takes it away";
    }
  }
  // Both visits write to the same log. The end line with by=menu can come only from the first,
  // since the killed door never reached its farewell.
  const std::string log = readbytes(data(klogfile));
  EXPECT_NE(log.find(" node=7 grimstay alias=\"Big Bomber\" start dropfile=chain\n"), std::string::npos) << log;
  EXPECT_NE(log.find(" node=7 grimstay alias=\"Big Bomber\" end by=menu status=0\n"), std::string::npos) << log;
}

}  // namespace
}  // namespace grimstay
