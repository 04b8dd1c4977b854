/*
 * Turns SIGHUP and SIGTERM into a flag to test and a byte in a pipe that wakes a waiting loop.
 * Until catchhangupsignals has run, the descriptor handed out is -1.
 */
#include "platform/signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <csignal>

namespace grimstay {
namespace {

volatile std::sig_atomic_t signalled = 0;
int wakepipe[2] = {-1, -1};

extern "C" void onhangup(int) {
  signalled = 1;
  if (wakepipe[1] >= 0) {
    char byte = 1;
    // Nothing to do if the pipe is full: one byte already wakes the reader.
    [[maybe_unused]] auto written = write(wakepipe[1], &byte, 1);
  }
}

}  // namespace

void catchhangupsignals() {
  // A repeated call keeps the pipe already open.
  if (wakepipe[0] < 0 && pipe(wakepipe) == 0) {
    for (int fd : wakepipe) {
      // Non-blocking, so that a full pipe cannot stall the handler.
      fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
      fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
  }
  struct sigaction action {};
  action.sa_handler = onhangup;
  sigemptyset(&action.sa_mask);
  sigaction(SIGHUP, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  // Writing to a closed line then fails with EPIPE instead of killing the process.
  sigaction(SIGPIPE, &ignore, nullptr);
}

bool hangupsignalled() { return signalled != 0; }

int hangupsignalfd() { return wakepipe[0]; }

}  // namespace grimstay
