// Telling whether two descriptors are one line: the door's standard error
// may be the very terminal or socket the caller is on.
#include <fcntl.h>
#include <pty.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/lines.h"
#include "tests/support/names.h"

namespace grimstay {
namespace {

// Descriptors opened for one case, closed after it.
struct Opened {
  // Each descriptor kept here is closed once, when the case ends. One that a case closes by hand
  // must stay out, or its number would be closed a second time, perhaps after something else was
  // opened under it.
  std::vector<int> fds;
  ~Opened() {
    for (int fd : fds) close(fd);
  }
  int keep(int fd) {
    fds.push_back(fd);
    return fd;
  }
};

struct LineCase {
  const char* what;
  // Opens two descriptors; returns them.
  std::function<std::pair<int, int>(Opened&)> open;
  bool same;
};

// The read end comes first and the write end second, so a case that takes second holds a write
// end.
std::pair<int, int> pipeends(Opened& o) {
  int ends[2];
  EXPECT_EQ(pipe(ends), 0);
  return {o.keep(ends[0]), o.keep(ends[1])};
}

std::pair<int, int> sockets(Opened& o) {
  int ends[2];
  EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
  return {o.keep(ends[0]), o.keep(ends[1])};
}

// A pseudo-terminal's side the program sees, opened twice by its name.
std::pair<int, int> terminaltwice(Opened& o) {
  int master = -1, slave = -1;
  EXPECT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  // The master stays open for the whole case, since closing it would hang up the slave side.
  o.keep(master);
  // The second open makes an open file description of its own, which dup would not, so the two
  // descriptors share just the terminal. O_NOCTTY keeps it from becoming the test's controlling
  // terminal.
  return {o.keep(slave), o.keep(open(ttyname(slave), O_RDWR | O_NOCTTY))};
}

class SameLine : public testing::TestWithParam<LineCase> {};

TEST_P(SameLine, TellsOneLineFromTwo) {
  Opened opened;
  const auto [one, two] = GetParam().open(opened);
  ASSERT_GE(one, 0);
  ASSERT_GE(two, 0);
  // Asked both ways round, as the answer must not depend on the order of the arguments.
  EXPECT_EQ(sameline(one, two), GetParam().same);
  EXPECT_EQ(sameline(two, one), GetParam().same);
}

INSTANTIATE_TEST_SUITE_P(
    Descriptors, SameLine,
    testing::Values(
        LineCase{"a pipe and its copy", [](Opened& o) { const int fd = pipeends(o).second; return std::pair{fd, o.keep(dup(fd))}; }, true},
        LineCase{"two pipes", [](Opened& o) { return std::pair{pipeends(o).second, pipeends(o).second}; }, false},
        LineCase{"a terminal opened twice", terminaltwice, true},
        LineCase{"two terminals", [](Opened& o) { return std::pair{terminaltwice(o).first, terminaltwice(o).first}; }, false},
        LineCase{"a terminal and a pipe", [](Opened& o) { return std::pair{terminaltwice(o).first, pipeends(o).second}; }, false},
        LineCase{"a socket and its copy", [](Opened& o) { const int fd = sockets(o).first; return std::pair{fd, o.keep(dup(fd))}; }, true},
        LineCase{"the two ends of a socket pair", sockets, false},
        LineCase{"a file and a closed descriptor", [](Opened& o) {
                   const int fd = o.keep(open("/dev/null", O_WRONLY));
                   // The copy is closed at once and not kept, but its number is still 0 or more,
                   // so it passes the ASSERT_GE checks and reaches sameline as a descriptor that
                   // is not open.
                   const int gone = dup(fd);
                   close(gone);
                   return std::pair{fd, gone};
                 }, false}),
    NamedByWhat());

TEST(LineKind, NamesWhatADescriptorIs) {
  Opened o;
  EXPECT_EQ(linekind(pipeends(o).first), "a pipe");
  EXPECT_EQ(linekind(sockets(o).first), "a socket");
  const int slave = terminaltwice(o).first;
  EXPECT_EQ(linekind(slave), std::string("a terminal (") + ttyname(slave) + ")");
  // /dev/null is a character device but no terminal, so it gets the general name and no path.
  EXPECT_EQ(linekind(o.keep(open("/dev/null", O_RDONLY))), "a device");
  const int gone = dup(0);
  close(gone);
  EXPECT_EQ(linekind(gone), "not open");
}

}  // namespace
}  // namespace grimstay
