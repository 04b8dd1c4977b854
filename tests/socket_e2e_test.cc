#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>

#include "common/records.h"
#include "platform/clock.h"
#include "tests/support/images.h"
#include "tests/support/process.h"
#include "tests/support/tempdir.h"

namespace grimstay {
namespace {

const std::string IAC = "\xff";
const std::string NOP = IAC + "\xf1";

// The descriptor under which the door inherits the caller's socket.
constexpr int kcallerfd = 7;

std::string lines(int count, const std::map<int, std::string>& given) {
  std::string bytes;
  for (int line = 1; line <= count; ++line) {
    auto text = given.find(line);
    bytes += (text != given.end() ? text->second : "0") + "\r\n";
  }
  return bytes;
}

std::string door32(const std::string& commtype, const std::string& handle) {
  return lines(11, {{1, commtype}, {2, handle}, {6, "Nobody Real"}, {7, "Big Bomber"}, {8, "254"}, {10, "1"}});
}


std::int64_t nowms() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// What the door finds under descriptor kcallerfd.
enum class AtHandle { socket, file, nothing };

// grimstay run as a BBS runs it in socket mode: standard input is /dev/null,
// standard output and error are collected, and the caller's socket is handed
// down as descriptor kcallerfd, whose other end the test holds.
class SocketDoor {
 public:
  SocketDoor(const std::vector<std::string>& argv, const std::string& directory, AtHandle at) {
    int pair[2], out[2], err[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, pair) != 0 || pipe(out) != 0 || pipe(err) != 0) {
      throw std::runtime_error("socketpair or pipe failed");
    }
    pid_ = fork();
    if (pid_ == 0) {
      int handle = at == AtHandle::socket ? pair[1] : at == AtHandle::file ? open(argv.back().c_str(), O_RDONLY) : -1;
      if (handle >= 0) handle = fcntl(handle, F_DUPFD, 100);
      const int devnull = open("/dev/null", O_RDONLY);
      dup2(devnull, 0);
      dup2(out[1], 1);
      dup2(err[1], 2);
      if (handle >= 0) dup2(handle, kcallerfd);
      for (int fd = 3; fd < 256; ++fd) {
        if (fd != kcallerfd || handle < 0) close(fd);
      }
      if (chdir(directory.c_str()) != 0) _exit(127);
      std::vector<char*> args;
      for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
      args.push_back(nullptr);
      execv(args[0], args.data());
      _exit(127);
    }
    close(pair[1]);
    close(out[1]);
    close(err[1]);
    caller_ = pair[0];
    out_ = out[0];
    err_ = err[0];
  }
  ~SocketDoor() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    for (int fd : {caller_, out_, err_}) {
      if (fd >= 0) close(fd);
    }
  }
  SocketDoor(const SocketDoor&) = delete;
  SocketDoor& operator=(const SocketDoor&) = delete;

  // Reads what the door sends the caller until `text` has appeared after what
  // earlier waits consumed; false when it does not come within 10 seconds.
  bool waitfor(const std::string& text) {
    const std::int64_t end = nowms() + 10000;
    for (;;) {
      auto at = received_.find(text, seen_);
      if (at != std::string::npos) {
        seen_ = at + text.size();
        return true;
      }
      pollfd in{caller_, POLLIN, 0};
      if (nowms() >= end || poll(&in, 1, 100) < 0) return false;
      if (in.revents & (POLLIN | POLLHUP)) {
        char buffer[4096];
        ssize_t n = read(caller_, buffer, sizeof buffer);
        if (n <= 0) return false;
        received_.append(buffer, static_cast<std::size_t>(n));
      }
    }
  }
  void send(const std::string& bytes) {
    ASSERT_EQ(write(caller_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // The caller hangs up.
  void hangup() {
    close(caller_);
    caller_ = -1;
  }
  // Waits up to 10 seconds for the door to end; its exit status, or -1.
  int wait() {
    const std::int64_t end = nowms() + 10000;
    int status = 0;
    while (waitpid(pid_, &status, WNOHANG) != pid_) {
      if (nowms() >= end) return -1;
      usleep(20000);
    }
    pid_ = -1;
    drain(out_, standardoutput_);
    drain(err_, standarderror_);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  const std::string& received() const { return received_; }
  const std::string& standardoutput() const { return standardoutput_; }
  const std::string& standarderror() const { return standarderror_; }

 private:
  static void drain(int fd, std::string& into) {
    char buffer[4096];
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) into.append(buffer, static_cast<std::size_t>(n));
  }

  pid_t pid_ = -1;
  int caller_ = -1, out_ = -1, err_ = -1;
  std::string received_, standardoutput_, standarderror_;
  std::size_t seen_ = 0;
};

// A BBS door directory with a fresh game made by initgs.
class DropFileDoor : public testing::Test {
 protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(makefreshgame(dir.path())); }

  std::string data(const std::string& name) const { return (dir.path() / "grimdir" / name).string(); }
  PLAYER bomber() const { return playerat(readbytes(data("players.gs")), 0); }

  TempDir dir;
};

TEST_F(DropFileDoor, Door32OnTheCallersTelnetSocketKeepsTheVisit) {
  writebytes(dir.file("door32.sys"), door32("2", std::to_string(kcallerfd)));
  SocketDoor door({GRIMSTAY_BINARY, "--dropfile=door32", dir.file("door32.sys")}, dir.path().string(),
                  AtHandle::socket);
  ASSERT_TRUE(door.waitfor("Welcome, Big Bomber, to"));
  ASSERT_TRUE(door.waitfor("Hit return to continue>>>>>>>>>"));
  // The client's negotiations and window size come with the first Enter (CR NUL).
  door.send(IAC + "\xfb\x1f" + IAC + "\xfa\x1f" + std::string("\x00\x50\x00\x18", 4) + IAC + "\xf0" +
            std::string("\r\0", 2));
  ASSERT_TRUE(door.waitfor("Your Choice>>>"));
  door.send(NOP + "[");
  ASSERT_TRUE(door.waitfor("How many moves do you want?"));
  door.send("3" + IAC + "\xfe\x01" + "1" + IAC + IAC + "\r\n");
  // The escaped 255 is one byte of the line, echoed once.
  ASSERT_TRUE(door.waitfor("31\xff\r\n"));
  door.send(NOP + "x");
  ASSERT_TRUE(door.waitfor("Your Choice>>>"));
  door.hangup();
  EXPECT_EQ(door.wait(), 0);
  EXPECT_NE(door.received().find("\x1b[2J"), std::string::npos) << "emulation 1 is ANSI";
  EXPECT_EQ(door.standardoutput(), "") << "standard output stays untouched";
  EXPECT_EQ(door.standarderror(), "");
  EXPECT_EQ(bomber().moves, 31);
  EXPECT_EQ(bomber().day, SystemClock().dayofmonth());
  EXPECT_TRUE(std::filesystem::exists(data("squel.gs")));
}

struct BadHandleCase {
  const char* what;
  std::string handle;
  AtHandle at;
  const char* message;
};

void PrintTo(const BadHandleCase& c, std::ostream* out) { *out << c.what; }

class BadHandle : public DropFileDoor, public testing::WithParamInterface<BadHandleCase> {};

TEST_P(BadHandle, EndsWithStatus2BeforeAnythingIsLoaded) {
  const std::string players = readbytes(data("players.gs"));
  writebytes(dir.file("door32.sys"), door32("2", GetParam().handle));
  SocketDoor door({GRIMSTAY_BINARY, "--dropfile=door32", dir.file("door32.sys")}, dir.path().string(),
                  GetParam().at);
  EXPECT_EQ(door.wait(), 2);
  EXPECT_EQ(door.standarderror(), GetParam().message);
  EXPECT_EQ(door.standardoutput(), "");
  EXPECT_EQ(readbytes(data("players.gs")), players);
  EXPECT_FALSE(std::filesystem::exists(data("squel.gs")));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadHandle,
    testing::Values(BadHandleCase{"closed", "7", AtHandle::nothing,
                                  "grimstay: DOOR32.SYS says comm type 2, but its line 2 names no open socket "
                                  "(handle 7); nothing was loaded\n"},
                    BadHandleCase{"a file", "7", AtHandle::file,
                                  "grimstay: DOOR32.SYS says comm type 2, but its line 2 names no open socket "
                                  "(handle 7); nothing was loaded\n"},
                    BadHandleCase{"no number", "socket", AtHandle::socket,
                                  "grimstay: DOOR32.SYS says comm type 2, but its line 2 names no open socket; "
                                  "nothing was loaded\n"}));

// Every format over standard input and output (here a pipe, as many BBSes
// give a door): the operator's level opens the moves setting, the name finds
// the built-in player, and the visit is saved.
struct StdioCase {
  const char* what;
  const char* option;
  std::string dropfile;
};

void PrintTo(const StdioCase& c, std::ostream* out) { *out << c.what; }

class StdioFormat : public DropFileDoor, public testing::WithParamInterface<StdioCase> {};

TEST_P(StdioFormat, PlaysTheCallerNamedInTheFile) {
  writebytes(dir.file("dropfile"), GetParam().dropfile);
  Process door({GRIMSTAY_BINARY, GetParam().option, dir.file("dropfile")}, dir.path().string());
  ASSERT_TRUE(door.waitfor("Welcome, Big Bomber, to"));
  ASSERT_TRUE(door.waitfor("Hit return to continue>>>>>>>>>"));
  door.write("\r");
  ASSERT_TRUE(door.waitfor("Your Choice>>>"));
  door.write("[");
  ASSERT_TRUE(door.waitfor("How many moves do you want?"));
  door.write("12\r");
  ASSERT_TRUE(door.waitfor("12\r\n"));
  door.write("x");
  ASSERT_TRUE(door.waitfor("Your Choice>>>"));
  door.write("8");
  EXPECT_EQ(door.wait(), 0);
  EXPECT_NE(door.output().find("\x1b[2J"), std::string::npos) << "ANSI";
  EXPECT_EQ(bomber().moves, 12);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StdioFormat,
    testing::Values(
        StdioCase{"door.sys", "--dropfile=doorsys",
                  lines(52, {{10, "Nobody Real"}, {15, "254"}, {20, "GR"}, {36, "Big Bomber"}})},
        StdioCase{"door32.sys, local", "--dropfile=door32", door32("0", "0")},
        StdioCase{"door32.sys, telnet with handle -1", "--dropfile=door32", door32("2", "-1")},
        StdioCase{"dorinfo1.def", "--dropfile=dorinfo", lines(13, {{7, "Big"}, {8, "Bomber"}, {10, "1"}, {11, "254"}})},
        StdioCase{"chain.txt", "--dropfile=chain", chaindropfile("Big Bomber", 254, 1)}));

TEST_F(DropFileDoor, CommandLineEndsBeforeTheVisit) {
  struct {
    std::vector<std::string> argv;
    int status;
    const char* output;
    const char* errors;  // the start of standard error
  } cases[] = {
      {{GRIMSTAY_BINARY, "--version"}, 0, "grimstay 1.4\n", ""},
      {{GRIMSTAY_BINARY, "--dropfile=door64", dir.file("door.sys")}, 2, "", "grimstay: unknown drop file format 'door64'\n"
                                                                             "Usage: grimstay"},
      {{GRIMSTAY_BINARY, "--dropfile=doorsys"}, 3, "\r\nData file not found\r\n\r\n", "Abnormal program termination\r\n"},
      {{GRIMSTAY_BINARY, "--dropfile=dorinfo", dir.file("missing.def")}, 3, "\r\nData file not found\r\n\r\n",
       "Abnormal program termination\r\n"},
  };
  for (const auto& c : cases) {
    Process p(c.argv, dir.path().string());
    EXPECT_EQ(p.wait(), c.status) << c.argv[1];
    EXPECT_EQ(p.output(), c.output) << c.argv[1];
    EXPECT_EQ(p.errors().rfind(c.errors, 0), 0u) << p.errors();
  }
  Process help({GRIMSTAY_BINARY, "--help"}, dir.path().string());
  EXPECT_EQ(help.wait(), 0);
  EXPECT_NE(help.output().find("  door32 "), std::string::npos) << help.output();
  EXPECT_FALSE(std::filesystem::exists(data("squel.gs")));
}

}  // namespace
}  // namespace grimstay
