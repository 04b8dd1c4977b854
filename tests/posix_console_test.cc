// The console's output once the BBS has signalled a hang-up: it goes out
// only as far as the line takes it at once, at most 256 bytes per write, and
// a line that would block is given up, so that the save is not held up.
//
// The hang-up signal is process-wide and stays caught, so each case runs in
// a forked copy of the test; an alarm there ends a flush that blocks.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/posix_console.h"
#include "platform/signals.h"
#include "tests/support/names.h"
#include "tests/support/process.h"

namespace grimstay {
namespace {

// Longer than any flush may take; a blocked one is killed by SIGALRM.
constexpr unsigned kwatchdogseconds = 5;

// Bytes that show where each part went: every byte is its position's letter.
std::string output(std::size_t size) {
  std::string bytes(size, ' ');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>('a' + i % 26);
  return bytes;
}

// In a forked copy: the console prints `first` and flushes, then "after" and
// flushes again, on a line that is descriptor out, after a hang-up signal
// when hangup is set. Returns the copy's exit status: 0 when both flushes
// came back, -SIGALRM when one blocked.
int flushin(int out, bool hangup, const std::string& first) {
  Process copy(
      [&] {
        alarm(kwatchdogseconds);
        if (hangup) {
          catchhangupsignals();
          raise(SIGHUP);
        }
        const int null = open("/dev/null", O_RDONLY);
        PosixConsole console(null, out);
        console.printraw(first);
        console.flush();
        console.printraw("after");
        console.flush();
        return 0;
      },
      {.errors = Process::Errors::inherited});
  return copy.wait((kwatchdogseconds + 5) * 1000);
}

// What a pipe holds, read to its end once every writer is gone.
std::string drain(int fd) {
  std::string bytes;
  char buffer[4096];
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) bytes.append(buffer, static_cast<std::size_t>(n));
  return bytes;
}

TEST(HangUpOutput, ALineNobodyReadsIsGivenUpInsteadOfBlockingTheFlush) {
  int line[2];
  ASSERT_EQ(pipe(line), 0);
  // One page: the line takes 4096 bytes, then would block.
  ASSERT_GE(fcntl(line[1], F_SETPIPE_SZ, 4096), 4096);
  const std::string printed = output(20000);
  const int status = flushin(line[1], true, printed);
  close(line[1]);
  EXPECT_EQ(status, 0) << "the flush blocked on the full line (" << -status << " is the signal that ended it)";
  const std::string arrived = drain(line[0]);
  close(line[0]);
  EXPECT_GE(arrived.size(), 256u) << "what the line took at once went out";
  EXPECT_LT(arrived.size(), printed.size());
  EXPECT_EQ(arrived, printed.substr(0, arrived.size())) << "in order, nothing skipped";
}

struct WriteCase {
  const char* what;
  bool hangup;
  std::vector<std::size_t> writes;  // the size of each write that reaches the line
};

void PrintTo(const WriteCase& c, std::ostream* out) { *out << c.what; }

class HangUpWrites : public testing::TestWithParam<WriteCase> {};

// A line of packets shows every write apart; it takes all 1000 bytes at once.
TEST_P(HangUpWrites, HoldAtMost256BytesEachOnceTheHangUpIsSignalled) {
  int line[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET, 0, line), 0);
  const std::string printed = output(1000);
  EXPECT_EQ(flushin(line[1], GetParam().hangup, printed), 0);
  close(line[1]);
  std::vector<std::size_t> writes;
  std::string arrived;
  char packet[4096];
  for (ssize_t n; (n = recv(line[0], packet, sizeof packet, 0)) > 0;) {
    writes.push_back(static_cast<std::size_t>(n));
    arrived.append(packet, static_cast<std::size_t>(n));
  }
  close(line[0]);
  EXPECT_EQ(writes, GetParam().writes);
  EXPECT_EQ(arrived, printed + "after");
}

INSTANTIATE_TEST_SUITE_P(Flushes, HangUpWrites,
                         testing::Values(WriteCase{"before_a_hang_up", false, {1000, 5}},
                                         WriteCase{"after_a_hang_up", true, {256, 256, 256, 232, 5}}),
                         NamedByWhat());

}  // namespace
}  // namespace grimstay
