/*
 * Starts the built grimstay binary as a child process on a drop file, plays a short scripted visit
 * or provokes a refusal, and checks the exit status, the streams and the data files left behind.
 * The fixture makes a fresh game in a temporary directory for each test. The scripts wait for a
 * prompt before they answer it, and look at the data files after the process has ended, when the
 * visit's result is on disk.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

#include "common/records.h"
#include "platform/clock.h"
#include "tests/support/dropfiles.h"
#include "tests/support/images.h"
#include "tests/support/names.h"
#include "tests/support/process.h"
#include "tests/support/steps.h"
#include "tests/support/tempdir.h"

namespace grimstay {
namespace {

// IAC opens a telnet command. Inside data a byte 255 must be sent twice, or the receiver takes
// what follows for a command.
const std::string IAC = "\xff";
const std::string NOP = IAC + "\xf1";

// The descriptor under which the door inherits the caller's socket.
constexpr int kcallerfd = 7;

std::string door32(const std::string& commtype, const std::string& handle) {
  return droplines(11, {{1, commtype}, {2, handle}, {6, "Nobody Real"}, {7, "Big Bomber"}, {8, "254"}, {10, "1"}});
}

// What the door finds under descriptor kcallerfd.
enum class AtHandle { socket, file, nothing };

// grimstay run as a BBS runs it in socket mode: standard input is /dev/null,
// standard output and error are collected, and the caller's socket is handed
// down as descriptor kcallerfd, whose other end the test holds.
std::unique_ptr<Process> socketdoor(const std::vector<std::string>& argv, const std::string& directory, AtHandle at) {
  Process::Options options{.line = Process::Line::socket};
  if (at == AtHandle::socket) options.socketfd = kcallerfd;
  // The plain file is the drop file itself, the last argument. O_CLOEXEC keeps this descriptor
  // number from surviving an exec by itself.
  const int file = at == AtHandle::file ? open(argv.back().c_str(), O_RDONLY | O_CLOEXEC) : -1;
  if (file >= 0) options.descriptors = {{kcallerfd, file}};
  auto door = std::make_unique<Process>(argv, directory, options);
  // The options carry just the number of the descriptor, so it has to stay open until the Process
  // has been constructed.
  if (file >= 0) close(file);
  return door;
}

// A BBS door directory with a fresh game made by initgs.
class DropFileDoor : public testing::Test {
 protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(makefreshgame(dir.path())); }

  std::string data(const std::string& name) const { return (dir.path() / "grimdir" / name).string(); }
  // Reads slot 0 from the disk at each call, so call it after wait(), when the door has saved.
  PLAYER bomber() const { return playerat(readbytes(data("players.gs")), 0); }

  TempDir dir;
};

// Telnet commands are mixed into the keys and must vanish without answering a prompt or ending a
// line. The digits 3 and 1 arrive with a command between them and an escaped 255 behind them; the
// line still counts as 31, the number then found in players.gs.
TEST_F(DropFileDoor, Door32OnTheCallersTelnetSocketKeepsTheVisit) {
  writebytes(dir.file("door32.sys"), door32("2", std::to_string(kcallerfd)));
  auto door = socketdoor({GRIMSTAY_BINARY, "--dropfile=door32", dir.file("door32.sys")}, dir.path().string(),
                         AtHandle::socket);
  ASSERT_TRUE(door->waitfor("Welcome, Big Bomber, to"));
  ASSERT_TRUE(door->waitfor("Hit return to continue>>>>>>>>>"));
  // The client's negotiations and window size come with the first Enter (CR NUL).
  ASSERT_TRUE(door->write(IAC + "\xfb\x1f" + IAC + "\xfa\x1f" + std::string("\x00\x50\x00\x18", 4) + IAC + "\xf0" +
                          std::string("\r\0", 2)));
  ASSERT_TRUE(door->waitfor("Your Choice>>>"));
  ASSERT_TRUE(door->write(NOP + "["));
  ASSERT_TRUE(door->waitfor("How many moves do you want?"));
  ASSERT_TRUE(door->write("3" + IAC + "\xfe\x01" + "1" + IAC + IAC + "\r\n"));
  // The escaped 255 is one byte of the line, echoed once.
  ASSERT_TRUE(door->waitfor("31\xff\r\n"));
  ASSERT_TRUE(door->write(NOP + "x"));
  // Back at the menu the new number of moves has been taken; hanging up sooner could cut the
  // setting short.
  ASSERT_TRUE(door->waitfor("Your Choice>>>"));
  door->closeinput();  // the caller hangs up
  EXPECT_EQ(door->wait(), 0);
  EXPECT_NE(door->output().find("\x1b[2J"), std::string::npos) << "emulation 1 is ANSI";
  EXPECT_EQ(door->standardoutput(), "") << "standard output stays untouched";
  EXPECT_EQ(door->errors(), "");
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

// DropFileDoor already derives from testing::Test, so the parameter comes in by
// WithParamInterface; TestWithParam would add a second Test base.
class BadHandle : public DropFileDoor, public testing::WithParamInterface<BadHandleCase> {};

// No key is sent: the door has to give up by itself. The unchanged bytes of players.gs and the
// absence of squel.gs, which a finished visit leaves behind, show that it stopped before touching
// the game.
TEST_P(BadHandle, EndsWithStatus2BeforeAnythingIsLoaded) {
  const std::string players = readbytes(data("players.gs"));
  writebytes(dir.file("door32.sys"), door32("2", GetParam().handle));
  auto door = socketdoor({GRIMSTAY_BINARY, "--dropfile=door32", dir.file("door32.sys")}, dir.path().string(),
                         GetParam().at);
  EXPECT_EQ(door->wait(), 2);
  EXPECT_EQ(door->errors(), GetParam().message);
  EXPECT_EQ(door->standardoutput(), "");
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
                                  "nothing was loaded\n"}),
    NamedByWhat());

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

// The file has the same name for all formats, so the option alone tells the door how to read it.
// Key 8 leaves by the menu, where the socket test hangs up instead.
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
                  droplines(52, {{10, "Nobody Real"}, {15, "254"}, {20, "GR"}, {36, "Big Bomber"}})},
        StdioCase{"door32.sys, local", "--dropfile=door32", door32("0", "0")},
        StdioCase{"door32.sys, telnet with handle -1", "--dropfile=door32", door32("2", "-1")},
        StdioCase{"dorinfo1.def", "--dropfile=dorinfo", droplines(13, {{7, "Big"}, {8, "Bomber"}, {10, "1"}, {11, "254"}})},
        StdioCase{"chain.txt", "--dropfile=chain", chaindropfile("Big Bomber", 254, 1)}),
    NamedByWhat());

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
    // Searching backwards from position 0 can match just at the start, so this is a prefix test;
    // an empty expected text passes whatever was written.
    EXPECT_EQ(p.errors().rfind(c.errors, 0), 0u) << p.errors();
  }
  Process help({GRIMSTAY_BINARY, "--help"}, dir.path().string());
  EXPECT_EQ(help.wait(), 0);
  EXPECT_NE(help.output().find("  door32 "), std::string::npos) << help.output();
  EXPECT_FALSE(std::filesystem::exists(data("squel.gs")));
}

}  // namespace
}  // namespace grimstay
