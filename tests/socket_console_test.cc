/*
 * Runs PosixConsole over real sockets, with the test body acting as the remote caller in the same
 * thread. A test queues the caller's bytes first, or closes his end, and only then asks the
 * console for keys, so what a read needs is already there. Output goes the other way: the test
 * flushes the console and then drains the caller's end. The cases cover telnet commands mixed with
 * keys, the idle wait, and a line that ends by close or by reset.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>


#include "session/prompts.h"
#include "platform/files.h"
#include "platform/posix_console.h"
#include "platform/random.h"
#include "platform/socketline.h"
#include "tests/support/scripted_console.h"
#include "tests/support/tempdir.h"

namespace grimstay {
namespace {

const std::string IAC = "\xff";
const std::string NOP = IAC + "\xf1";
// In telnet 0xff opens a command: 0xf1 completes a two-byte one, while 0xfb takes an option byte,
// here 1, making three bytes to skip.
const std::string WILLECHO = IAC + "\xfb\x01";

// The door's console on one end of a socket pair; the test plays the caller
// on the other end.
class SocketLine : public testing::Test {
 protected:
  void SetUp() override {
    // Without this, a write to a closed peer would kill the whole test process instead of
    // returning an error.
    signal(SIGPIPE, SIG_IGN);
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
  }
  void TearDown() override {
    for (int fd : ends) {
      if (fd >= 0) close(fd);
    }
  }

  void callersends(const std::string& bytes) const {
    ASSERT_EQ(write(ends[0], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // Everything the door has sent so far.
  std::string callerreceives() const {
    std::string received;
    char buffer[512];
    pollfd in{ends[0], POLLIN, 0};
    // The zero timeout takes only what is already queued, so the console must be flushed first.
    while (poll(&in, 1, 0) > 0) {
      ssize_t n = read(ends[0], buffer, sizeof buffer);
      // A closed peer keeps poll reporting the socket as ready, so end of file has to leave the
      // loop here.
      if (n <= 0) break;
      received.append(buffer, static_cast<std::size_t>(n));
    }
    return received;
  }
  void hangup() {
    close(ends[0]);
    // Marks the end as closed, so that TearDown does not close the same number twice.
    ends[0] = -1;
  }

  int ends[2] = {-1, -1};
};

TEST_F(SocketLine, OutputGoesOutAsItIsWithCrLfLineEnds) {
  PosixConsole console(ends[1], ends[1], InputProtocol::telnet);
  console.print("Main Menu\n\xff");
  console.flush();
  // Only the newline is expanded; 0xff goes out once, not doubled, even in telnet mode.
  EXPECT_EQ(callerreceives(), "Main Menu\r\n\xff");
}

TEST_F(SocketLine, EveryEnterIsOneKeyEchoedOnceAmongTelnetCommands) {
  PosixConsole console(ends[1], ends[1], InputProtocol::telnet);
  // The explicit length keeps the NUL in the string. CR NUL is the first Enter, CR LF split by a
  // command the second, and the lone LF the third; after 'a', the doubled 0xff stands for one data
  // byte.
  callersends(std::string("\r\0", 2) + WILLECHO + "\r" + NOP + "\n" + "\n" + "a" + IAC + IAC);
  for (char expected : {'\r', '\r', '\r', 'a', '\xff'}) EXPECT_EQ(console.readkeyecho(), expected);
  console.flush();
  EXPECT_EQ(callerreceives(), "\r\n\r\n\r\na\xff");
}

TEST_F(SocketLine, TelnetCommandsAloneAreNoKey) {
  PosixConsole console(ends[1], ends[1], InputProtocol::telnet);
  callersends(WILLECHO + NOP);
  // The socket is readable here, yet kbhit must look past the command bytes before it reports a
  // key.
  EXPECT_FALSE(console.kbhit());
  callersends(NOP + "k");
  EXPECT_TRUE(console.kbhit());
  EXPECT_EQ(console.readkey(), 'k');
}

TEST_F(SocketLine, PlainSocketLeavesTelnetBytesAlone) {
  PosixConsole console(ends[1], ends[1]);
  callersends(NOP);
  EXPECT_TRUE(console.kbhit());
  EXPECT_EQ(console.readkey(), '\xff');
  EXPECT_EQ(console.readkey(), '\xf1');
}

TEST_F(SocketLine, DiscardDropsKeysBehindALongRunOfTelnetCommands) {
  PosixConsole console(ends[1], ends[1], InputProtocol::telnet);
  std::string noise;
  // Puts 800 bytes of commands before the old key presses, so a discard that stopped early would
  // leave "old" for readline.
  for (int i = 0; i < 400; ++i) noise += NOP;
  callersends(noise + "old\r");
  console.discardpending();
  callersends("new\r");
  EXPECT_EQ(console.readline(20), "new");
}

// A clock whose every reading is 30 seconds later than the last, while the
// caller's client sends one more telnet command (and at reading keyat a key).
class ChattyClock : public Clock {
 public:
  ChattyClock(int callerfd, int keyat) : callerfd_(callerfd), keyat_(keyat) {}
  std::int64_t seconds() override {
    ++readings_;
    const std::string bytes = readings_ == keyat_ ? NOP + "k" : NOP;
    EXPECT_EQ(write(callerfd_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    // The bytes are sent before the time is returned, so input is already waiting after each
    // reading. Reading 1 gives 30 and reading 5 gives 150, which is 120 seconds apart.
    return 30 * readings_;
  }
  int dayofmonth() override { return 1; }
  int readings() const { return readings_; }

 private:
  int callerfd_;
  int keyat_;
  int readings_ = 0;
};

using WaitkeyOnSocket = SocketLine;

TEST_F(WaitkeyOnSocket, TelnetCommandsNeitherEndTheWaitNorRestartIt) {
  PosixConsole console(ends[1], ends[1], InputProtocol::telnet);
  // A key at reading 20 only keeps a faulty wait from going on for ever.
  ChattyClock clock(ends[0], 20);
  Random random;
  SystemFileSystem files;
  StringOut errors;
  Session s(console, clock, random, files, errors);
  EXPECT_THROW(waitkey(s), IdleTimeout);
  // The start, then 30, 60 and 90 seconds later the wait goes on; at 120 it is over.
  EXPECT_EQ(clock.readings(), 5);
}

TEST_F(WaitkeyOnSocket, AKeyAmongTheCommandsEndsTheWait) {
  PosixConsole console(ends[1], ends[1], InputProtocol::telnet);
  // The key arrives with the third reading, 60 seconds after the first and so within the idle
  // limit.
  ChattyClock clock(ends[0], 3);
  Random random;
  SystemFileSystem files;
  StringOut errors;
  Session s(console, clock, random, files, errors);
  EXPECT_EQ(waitforkey(s), 'k');
}

TEST_F(SocketLine, CallerClosingTheSocketDropsTheLineEvenInsideACommand) {
  PosixConsole console(ends[1], ends[1], InputProtocol::telnet);
  // Bytes queued before the close stay readable: 'a' is still delivered, and the unfinished
  // command then meets end of file.
  callersends("a" + IAC);
  hangup();
  EXPECT_EQ(console.readkey(), 'a');
  EXPECT_THROW(console.readkey(), LineDropped);
}

TEST_F(SocketLine, WritingToAClosedSocketFailsQuietlyAndDropsTheLine) {
  PosixConsole console(ends[1], ends[1], InputProtocol::telnet);
  hangup();
  console.print("Thanks for Playing....\n");
  console.flush();
  // Neither print nor flush throws on the dead line; the drop surfaces at the next check for
  // input.
  EXPECT_THROW(console.kbhit(), LineDropped);
}

TEST(TcpLine, AResetDropsTheLine) {
  const int listener = socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(listener, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), size), 0);
  ASSERT_EQ(listen(listener, 1), 0);
  // The port was left at zero for the system to choose, so the real one is read back before
  // connecting.
  ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size), 0);
  const int caller = socket(AF_INET, SOCK_STREAM, 0);
  // The listen backlog lets this connect complete before accept is called, so one thread can play
  // both sides.
  ASSERT_EQ(connect(caller, reinterpret_cast<sockaddr*>(&address), size), 0);
  const int door = accept(listener, nullptr, nullptr);
  ASSERT_GE(door, 0);
  close(listener);
  {
    PosixConsole console(door, door, InputProtocol::telnet);
    // A zero linger time makes close send a reset.
    linger reset{1, 0};
    setsockopt(caller, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    close(caller);
    EXPECT_THROW(console.readkey(), LineDropped);
  }
  close(door);
}

TEST(SocketCheck, OnlyAnOpenSocketIsOne) {
  int pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  EXPECT_TRUE(isopensocket(pair[0]));
  int pipeends[2];
  ASSERT_EQ(pipe(pipeends), 0);
  EXPECT_FALSE(isopensocket(pipeends[0]));
  TempDir dir;
  writebytes(dir.file("file"), "x");
  const int file = open(dir.file("file").c_str(), O_RDONLY);
  EXPECT_FALSE(isopensocket(file));
  close(file);
  for (int fd : {pair[0], pair[1], pipeends[0], pipeends[1]}) close(fd);
  // The descriptor was open and a socket above; once closed, the same number no longer passes.
  EXPECT_FALSE(isopensocket(pair[0]));
  EXPECT_FALSE(isopensocket(-1));
}

}  // namespace
}  // namespace grimstay
