#include "platform/posix_console.h"
#include "platform/line.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/signals.h"
#include "platform/posix_signals.h"

namespace grimstay {

PosixConsole::PosixConsole(int infd, int outfd, InputProtocol protocol)
    : infd_(infd), outfd_(outfd), protocol_(protocol) {
  if (isatty(infd_) && tcgetattr(infd_, &saved_) == 0) {
    termios raw = saved_;
    cfmakeraw(&raw);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    raw_ = tcsetattr(infd_, TCSAFLUSH, &raw) == 0;
    if (raw_) restoreterminalonsignal(infd_, saved_);
  }
}

PosixConsole::~PosixConsole() {
  flush();
  restoreterminal();
}

bool PosixConsole::hungup() const { return Console::hungup() || hangupsignalled(); }

bool PosixConsole::terminated() const { return terminatesignalledfirst(); }

void PosixConsole::restoreterminal() {
  if (raw_) {
    tcsetattr(infd_, TCSAFLUSH, &saved_);
    terminalrestored();
    raw_ = false;
  }
}

void PosixConsole::send(std::string_view bytes) {
  if (dead_) return;
  out_.append(bytes);
  if (out_.size() >= 4096) flush();
}

void PosixConsole::flush() {
  std::size_t done = 0;
  while (!dead_ && done < out_.size()) {
    std::size_t size = out_.size() - done;
    if (hangupsignalled()) {
      // The BBS has dropped the caller: output goes out only as far as the
      // line takes it at once, so that a line nobody reads any more cannot
      // hold up the save.
      pollfd out{outfd_, POLLOUT, 0};
      if (poll(&out, 1, 0) != 1 || !(out.revents & POLLOUT)) {
        dead_ = true;
        break;
      }
      size = std::min<std::size_t>(size, 256);
    }
    ssize_t n = write(outfd_, out_.data() + done, size);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd out{outfd_, POLLOUT, 0};
      poll(&out, 1, 1000);
    } else {
      // EPIPE, EIO and the like: the caller is gone. Later output is dropped
      // quietly and the next wait for input reports the lost line.
      dead_ = true;
    }
  }
  out_.clear();
}

bool PosixConsole::receive(std::string& into, int timeout_ms) {
  for (;;) {
    if (inputgone_ || dead_ || hangupsignalled()) return false;
    pollfd fds[2] = {{infd_, POLLIN, 0}, {hangupdescriptor(), POLLIN, 0}};
    nfds_t count = fds[1].fd >= 0 ? 2 : 1;
    int ready = poll(fds, count, timeout_ms);
    if (hangupsignalled()) return false;
    if (ready < 0) return errno == EINTR;
    if (ready == 0) return true;
    if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
      char buffer[512];
      ssize_t n = read(infd_, buffer, sizeof buffer);
      if (n > 0) {
        const std::string_view arrived(buffer, static_cast<std::size_t>(n));
        if (protocol_ == InputProtocol::plain) {
          into.append(arrived);
          return true;
        }
        const std::size_t before = into.size();
        telnet_.filter(arrived, into);
        if (into.size() > before) return true;
        // Telnet commands alone are no input: look, without waiting, for
        // what has already arrived behind them.
        timeout_ms = 0;
        continue;
      }
      if (n < 0 && (errno == EINTR || errno == EAGAIN)) return true;
      // End of input or a read error: the caller is gone, but the farewell
      // may still reach an output that is open.
      inputgone_ = true;
      return false;
    }
    if (fds[0].revents & POLLNVAL) {
      inputgone_ = true;
      return false;
    }
    return true;
  }
}

std::unique_ptr<Console> opencallersline(std::optional<int> socket) {
  if (!socket) return std::make_unique<PosixConsole>(0, 1);
  return std::make_unique<PosixConsole>(*socket, *socket, InputProtocol::telnet);
}

}  // namespace grimstay
