#include "platform/signals.h"
#include "platform/posix_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <csignal>
#include <initializer_list>

namespace grimstay {
namespace {

volatile std::sig_atomic_t signalled = 0;
// The first of SIGHUP and SIGTERM that arrived: a BBS that drops the caller
// sends SIGHUP and may follow it with SIGTERM, and the first tells why.
volatile std::sig_atomic_t firstsignal = 0;
int wakepipe[2] = {-1, -1};

volatile std::sig_atomic_t terminalheld = 0;
int terminalfd = -1;
termios terminalsettings{};

extern "C" void onhangup(int number) {
  if (!signalled) firstsignal = number;
  signalled = 1;
  if (wakepipe[1] >= 0) {
    char byte = 1;
    // Nothing to do if the pipe is full: one byte already wakes the reader.
    [[maybe_unused]] auto written = write(wakepipe[1], &byte, 1);
  }
}

extern "C" void onfatalsignal(int number) {
  if (terminalheld) tcsetattr(terminalfd, TCSANOW, &terminalsettings);
  // The handler was reset on entry, so the signal now does what it always does.
  raise(number);
}

void sethandler(int number, void (*handler)(int), int flags) {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_flags = flags;
  sigemptyset(&action.sa_mask);
  sigaction(number, &action, nullptr);
}

}  // namespace

void catchhangupsignals() {
  if (wakepipe[0] < 0 && pipe(wakepipe) == 0) {
    for (int fd : wakepipe) {
      fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
      fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
  }
  sethandler(SIGHUP, onhangup, 0);
  sethandler(SIGTERM, onhangup, 0);
  sethandler(SIGPIPE, SIG_IGN, 0);
  sethandler(SIGXFSZ, SIG_IGN, 0);
}

bool hangupsignalled() { return signalled != 0; }

bool terminatesignalledfirst() { return firstsignal == SIGTERM; }

int hangupdescriptor() { return wakepipe[0]; }

void restoreterminalonsignal(int fd, const termios& settings) {
  terminalheld = 0;
  terminalfd = fd;
  terminalsettings = settings;
  terminalheld = 1;
  // Only signals that would end the program as things stand: those caught
  // or ignored already have their own way out.
  for (int number : {SIGHUP, SIGINT, SIGQUIT, SIGILL, SIGTRAP, SIGABRT, SIGBUS, SIGFPE, SIGUSR1, SIGSEGV, SIGUSR2,
                     SIGPIPE, SIGALRM, SIGTERM, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGSYS}) {
    struct sigaction current {};
    if (sigaction(number, nullptr, &current) == 0 && current.sa_handler == SIG_DFL) {
      sethandler(number, onfatalsignal, SA_RESETHAND);
    }
  }
}

void terminalrestored() { terminalheld = 0; }

}  // namespace grimstay
