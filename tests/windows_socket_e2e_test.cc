#include <winsock2.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/records.h"
#include "tests/support/dropfiles.h"
#include "tests/support/images.h"
#include "tests/support/process.h"
#include "tests/support/steps.h"
#include "tests/support/tempdir.h"
#include "tests/support/timing.h"

namespace grimstay {
namespace {

const std::string IAC = "\xff";
const std::string NOP = IAC + "\xf1";

std::string door32(const std::string& commtype, const std::string& handle, const std::string& alias = "Big Bomber") {
  return droplines(11, {{1, commtype}, {2, handle}, {6, "Nobody Real"}, {7, alias}, {8, "254"}, {10, "1"}});
}

// A Windows BBS with a caller on telnet: it accepts the connection, writes
// the socket's handle on line 2 of DOOR32.SYS (comm type 2), and starts the
// door in the game's folder with handle inheritance on. Under Wine the door
// can read the inherited socket and write it only through WriteFile, which
// is the way these visits take; Windows itself takes send() as well.
class WindowsSocketDoor : public testing::Test {
 protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(makefreshgame(dir.path())); }

  std::unique_ptr<Process> startdoor(const std::string& commtype, const std::string& alias = "Big Bomber") {
    Process::Options options{.line = Process::Line::socket};
    options.beforestart = [&, alias](int handle) {
      writebytes(dir.file("door32.sys"), door32(commtype, std::to_string(handle), alias));
    };
    return std::make_unique<Process>(
        std::vector<std::string>{GRIMSTAY_BINARY, "--dropfile=door32", dir.file("door32.sys")}, dir.path().string(),
        options);
  }

  std::string data(const std::string& name) const { return (dir.path() / "grimdir" / name).string(); }
  PLAYER bomber() const { return playerat(readbytes(data("players.gs")), 0); }

  TempDir dir;
};

TEST_F(WindowsSocketDoor, TheInheritedSocketCarriesTheVisitAndItsTelnet) {
  auto door = startdoor("2");
  ASSERT_TRUE(door->waitfor("Welcome, Big Bomber, to")) << door->errors();
  ASSERT_TRUE(door->waitfor("Hit return to continue>>>>>>>>>"));
  ASSERT_TRUE(door->write(IAC + "\xfb\x1f" + IAC + "\xfa\x1f" + std::string("\x00\x50\x00\x18", 4) + IAC + "\xf0" +
                          std::string("\r\0", 2)));
  ASSERT_TRUE(door->waitfor("Your Choice>>>"));
  ASSERT_TRUE(door->write(NOP + "["));
  ASSERT_TRUE(door->waitfor("How many moves do you want?"));
  ASSERT_TRUE(door->write("3" + IAC + "\xfe\x01" + "1\r\n"));
  ASSERT_TRUE(door->waitfor("31\r\n"));
  ASSERT_TRUE(door->write("x"));
  ASSERT_TRUE(door->waitfor("Your Choice>>>"));
  ASSERT_TRUE(door->write("8"));
  EXPECT_EQ(door->wait(), 0) << door->errors();
  EXPECT_NE(door->output().find("\x1b[2J"), std::string::npos) << "emulation 1 is ANSI";
  EXPECT_EQ(door->standardoutput(), "") << "standard output stays untouched";
  EXPECT_EQ(door->errors(), "");
  EXPECT_EQ(bomber().moves, 31);
}

// A new caller on the inherited socket registers, walks a step and leaves:
// his slot, his step and his moves are in players.gs.
TEST_F(WindowsSocketDoor, ANewCallerRegistersMovesAndIsSaved) {
  auto door = startdoor("2", "Newcomer");
  answer(*door, "Hit return to continue>>>>>>>>>", "\r");
  answer(*door, "Your Choice>>>", "3");
  answer(*door, "Would You like to Register???", "y");
  see(*door, "Your number is 2");
  answer(*door, "Hit Enter to Continue", "\r");
  answer(*door, "Your Choice>>>", "7");
  see(*door, "You are in  Lobby");
  answer(*door, "Command>>", "n");
  see(*door, "You have 49 moves left");
  answer(*door, "Command>>", "q");
  answer(*door, "Your Choice>>>", "8");
  EXPECT_EQ(door->wait(), 0) << door->errors();
  const PLAYER newcomer = playerat(readbytes(data("players.gs")), 2);
  EXPECT_EQ(textof(newcomer.playername), "Newcomer");
  EXPECT_EQ(newcomer.used, 1);
  EXPECT_EQ(newcomer.moves, 49);
  EXPECT_EQ(newcomer.location, 11) << "north of the Lobby";
}

TEST_F(WindowsSocketDoor, ASocketClosedInTheHotelEndsTheVisitSaved) {
  // Big Bomber starts in the Lobby, whose north exit leads on.
  std::string players = readbytes(data("players.gs"));
  PLAYER start = playerat(players, 0);
  start.location = 10;
  putplayer(players, 0, start);
  writebytes(data("players.gs"), players);
  auto door = startdoor("2");
  answer(*door, "Hit return to continue>>>>>>>>>", "\r");
  answer(*door, "Your Choice>>>", "7");
  see(*door, "You have 50 moves left");
  answer(*door, "Command>>", "n");
  // The move is made; the caller hangs up at the next command.
  see(*door, "You are in  South Main Hall");
  see(*door, "You have 49 moves left");
  ASSERT_TRUE(door->waitfor("Command>>"));
  door->closeinput();
  EXPECT_EQ(door->wait(), 0) << door->errors();
  EXPECT_EQ(bomber().moves, 49);
  EXPECT_EQ(bomber().location, 11);
  EXPECT_TRUE(std::filesystem::exists(data("squel.gs")));
}

TEST_F(WindowsSocketDoor, AHandleThatIsNoSocketEndsWithStatus2BeforeAnythingIsLoaded) {
  const std::string players = readbytes(data("players.gs"));
  writebytes(dir.file("door32.sys"), door32("2", "7"));
  Process door({GRIMSTAY_BINARY, "--dropfile=door32", dir.file("door32.sys")}, dir.path().string());
  EXPECT_EQ(door.wait(), 2);
  EXPECT_EQ(door.errors(),
            "grimstay: DOOR32.SYS says comm type 2, but its line 2 names no open socket (handle 7); nothing was "
            "loaded\n");
  EXPECT_EQ(readbytes(data("players.gs")), players);
  EXPECT_FALSE(std::filesystem::exists(data("squel.gs")));
}

// A BBS that waits for its door on a loopback port (as ENiGMA's socket doors
// do): it listens, and the door started with --connect=PORT connects.
class LoopbackBbs {
 public:
  LoopbackBbs() {
    WSADATA data{};
    if (WSAStartup(MAKEWORD(2, 2), &data) != 0) return;
    listener_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int size = sizeof address;
    if (bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && listen(listener_, 1) == 0 &&
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) == 0) {
      port_ = ntohs(address.sin_port);
    }
  }
  ~LoopbackBbs() {
    if (caller_ != INVALID_SOCKET) closesocket(caller_);
    if (listener_ != INVALID_SOCKET) closesocket(listener_);
  }
  LoopbackBbs(const LoopbackBbs&) = delete;
  LoopbackBbs& operator=(const LoopbackBbs&) = delete;

  int port() const { return port_; }

  // Takes the door's connection, waiting at most ten seconds for it.
  bool accept() {
    if (!readable(listener_, 10000)) return false;
    caller_ = ::accept(listener_, nullptr, nullptr);
    return caller_ != INVALID_SOCKET;
  }

  // Reads the line until text has come, for at most ten seconds.
  bool waitfor(const std::string& text) {
    const std::int64_t end = nowms() + 10000;
    while (received_.find(text) == std::string::npos) {
      const std::int64_t left = end - nowms();
      if (left <= 0 || !readable(caller_, static_cast<int>(left))) return false;
      char buffer[4096];
      const int n = recv(caller_, buffer, sizeof buffer, 0);
      if (n <= 0) return false;
      received_.append(buffer, static_cast<std::size_t>(n));
    }
    received_.erase(0, received_.find(text) + text.size());
    return true;
  }

  bool type(const std::string& keys) {
    return ::send(caller_, keys.data(), static_cast<int>(keys.size()), 0) == static_cast<int>(keys.size());
  }

 private:
  static bool readable(SOCKET s, int timeout_ms) {
    fd_set set;
    FD_ZERO(&set);
    FD_SET(s, &set);
    timeval wait{timeout_ms / 1000, (timeout_ms % 1000) * 1000};
    return select(0, &set, nullptr, nullptr, &wait) == 1;
  }

  SOCKET listener_ = INVALID_SOCKET;
  SOCKET caller_ = INVALID_SOCKET;
  int port_ = 0;
  std::string received_;
};

TEST_F(WindowsSocketDoor, ConnectsToABbsThatWaitsOnALoopbackPort) {
  LoopbackBbs bbs;
  ASSERT_NE(bbs.port(), 0);
  writebytes(dir.file("door32.sys"), door32("2", "-1"));
  Process door({GRIMSTAY_BINARY, "--dropfile=door32", "--connect=" + std::to_string(bbs.port()),
                dir.file("door32.sys")},
               dir.path().string());
  ASSERT_TRUE(bbs.accept()) << door.errors();
  ASSERT_TRUE(bbs.waitfor("Welcome, Big Bomber, to"));
  ASSERT_TRUE(bbs.waitfor("Hit return to continue>>>>>>>>>"));
  ASSERT_TRUE(bbs.type(NOP + "\r"));
  ASSERT_TRUE(bbs.waitfor("Your Choice>>>"));
  ASSERT_TRUE(bbs.type("8"));
  EXPECT_EQ(door.wait(), 0) << door.errors();
  EXPECT_EQ(door.output(), "") << "standard output stays untouched";
  EXPECT_TRUE(std::filesystem::exists(data("squel.gs")));
}

}  // namespace
}  // namespace grimstay
