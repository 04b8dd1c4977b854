#include "tests/support/process.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "tests/support/timing.h"

namespace grimstay {
namespace {

// Descriptors handed down to a program are below this; above it they are
// out of the way while the program's descriptors are put in place.
constexpr int kfirstspare = 100;
// A started program keeps no descriptor below this but the ones handed down.
constexpr int kclosedbelow = 1024;

[[noreturn]] void fail(const std::string& what) { throw std::runtime_error(what + " failed: " + std::strerror(errno)); }

// Both ends close on exec: a program gets only what is handed down to it, so
// that no other program of the test holds one of its lines open.
void makepipe(int (&fds)[2]) {
  if (pipe2(fds, O_CLOEXEC) != 0) fail("pipe");
}

int opennull(int flags) {
  const int fd = open("/dev/null", flags | O_CLOEXEC);
  if (fd < 0) fail("open /dev/null");
  return fd;
}

#ifdef GRIMSTAY_EMULATOR
// The command that runs a program of the machine the tests are built for
// (a cross build's CMAKE_CROSSCOMPILING_EMULATOR).
constexpr const char* kemulator[] = {GRIMSTAY_EMULATOR};
#endif

int statusof(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status); }

}  // namespace

Process::Process(const std::vector<std::string>& argv, const std::string& directory, Line line)
    : Process(argv, directory, Options{.line = line}) {}

Process::Process(const std::vector<std::string>& argv, const std::string& directory, const Options& options) {
  start(&argv, directory, nullptr, options);
}

Process::Process(const std::function<int()>& body, const Options& options) { start(nullptr, "", &body, options); }

void Process::start(const std::vector<std::string>* argv, const std::string& directory,
                    const std::function<int()>* body, const Options& options) {
  // {descriptor in the program, descriptor here}, and what only the program keeps.
  std::vector<std::pair<int, int>> handed;
  std::vector<int> programs;
  switch (options.line) {
    case Line::pipes: {
      int in[2], out[2];
      makepipe(in);
      makepipe(out);
      input_ = in[1];
      if (options.unreadoutput) {
        close(out[0]);
      } else {
        fds_[kline] = out[0];
      }
      handed = {{0, in[0]}, {1, out[1]}};
      programs = {in[0], out[1]};
      break;
    }
    case Line::terminal: {
      int master = -1, slave = -1;
      if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) fail("openpty");
      fcntl(master, F_SETFD, FD_CLOEXEC);
      fcntl(slave, F_SETFD, FD_CLOEXEC);
      input_ = fds_[kline] = master;
      sameinputandline_ = true;
      handed = {{0, slave}, {1, slave}};
      if (options.keepterminal) {
        terminal_ = slave;
      } else {
        programs = {slave};
      }
      break;
    }
    case Line::socket: {
      int pair[2], out[2];
      if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) fail("socketpair");
      makepipe(out);
      input_ = fds_[kline] = pair[0];
      sameinputandline_ = true;
      fds_[kstdout] = out[0];
      const int null = opennull(O_RDONLY);
      handed = {{0, null}, {1, out[1]}};
      if (options.socketfd >= 0) handed.push_back({options.socketfd, pair[1]});
      if (options.beforestart) options.beforestart(options.socketfd);
      programs = {null, out[1], pair[1]};
      break;
    }
  }
  if (options.errors == Errors::collected) {
    int err[2];
    makepipe(err);
    fds_[kerrors] = err[0];
    handed.push_back({2, err[1]});
    programs.push_back(err[1]);
  } else if (options.errors == Errors::withoutput) {
    handed.push_back({2, handed[1].second});
  } else if (options.errors == Errors::discarded) {
    const int null = opennull(O_WRONLY);
    handed.push_back({2, null});
    programs.push_back(null);
  }
  handed.insert(handed.end(), options.descriptors.begin(), options.descriptors.end());
  for (const auto& [target, source] : handed) {
    if (target >= kfirstspare) throw std::invalid_argument("descriptor " + std::to_string(target) + " is too high");
  }
  for (int c = 0; c < kchannels; ++c) open_[c] = fds_[c] >= 0;

  // The program's arguments, and the same after the emulator's, made before
  // the fork.
  std::vector<char*> args, emulated;
  if (argv != nullptr) {
    for (const std::string& a : *argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
#ifdef GRIMSTAY_EMULATOR
    for (const char* e : kemulator) emulated.push_back(const_cast<char*>(e));
    emulated.insert(emulated.end(), args.begin(), args.end());
#endif
  }

  // A test that types to a program which has already ended learns it from
  // write()'s answer, as a BBS does: SIGPIPE must not end the test. The
  // program itself starts with SIGPIPE as every program does.
  ::signal(SIGPIPE, SIG_IGN);
  pid_ = fork();
  if (pid_ < 0) fail("fork");
  if (pid_ == 0) {
    ::signal(SIGPIPE, SIG_DFL);
    if (options.line == Line::terminal) {
      setsid();
      ioctl(handed[0].second, TIOCSCTTY, 0);
    }
    // Each descriptor is copied out of the way first, so that putting one in
    // place never overwrites another that is still to come.
    for (auto& [target, source] : handed) source = fcntl(source, F_DUPFD, kfirstspare);
    for (const auto& [target, source] : handed) {
      if (source < 0 || dup2(source, target) < 0) _exit(126);
    }
    auto handeddown = [&](int fd) {
      return std::any_of(handed.begin(), handed.end(), [fd](const auto& h) { return h.first == fd; });
    };
    if (argv != nullptr) {
      for (int fd = 3; fd < kclosedbelow; ++fd) {
        if (!handeddown(fd)) close(fd);
      }
      if (chdir(directory.c_str()) != 0) _exit(127);
      execv(args[0], args.data());
      // A program built for another machine, which this kernel cannot run
      // itself (no binfmt_misc handler), runs under the emulator that runs
      // the tests.
      if (errno == ENOEXEC && !emulated.empty()) execv(emulated[0], emulated.data());
      _exit(127);
    }
    // The copy keeps this process's descriptors, but not the test's ends of
    // its own line: its input must end when the test closes it.
    for (const auto& [target, source] : handed) close(source);
    for (int fd : {input_, fds_[kline], fds_[kerrors], fds_[kstdout]}) {
      if (fd >= 0 && !handeddown(fd)) close(fd);
    }
    _exit((*body)());
  }
  for (int fd : programs) close(fd);
}

Process::~Process() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (input_ >= 0 && !sameinputandline_) close(input_);
  for (int fd : fds_) {
    if (fd >= 0) close(fd);
  }
  if (terminal_ >= 0) close(terminal_);
}

std::string& Process::bufferof(int channel) {
  return channel == kline ? output_ : channel == kerrors ? errors_ : standardoutput_;
}

bool Process::write(std::string_view bytes) {
  std::size_t done = 0;
  while (input_ >= 0 && done < bytes.size()) {
    const ssize_t n = ::write(input_, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return done == bytes.size();
}

void Process::readavailable(int timeout_ms) {
  pollfd fds[kchannels];
  bool any = false;
  for (int c = 0; c < kchannels; ++c) {
    fds[c] = {open_[c] ? fds_[c] : -1, POLLIN, 0};
    any = any || open_[c];
  }
  if (!any) {
    usleep(static_cast<useconds_t>(timeout_ms) * 1000);
    return;
  }
  if (poll(fds, kchannels, timeout_ms) <= 0) return;
  for (int c = 0; c < kchannels; ++c) {
    if (!(fds[c].revents & (POLLIN | POLLHUP | POLLERR))) continue;
    char buffer[65536];
    const ssize_t n = read(fds_[c], buffer, sizeof buffer);
    if (n > 0) {
      bufferof(c).append(buffer, static_cast<std::size_t>(n));
    } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
      open_[c] = false;  // end of file, or EIO once a terminal's program has gone
    }
  }
}

void Process::closeinput() {
  if (input_ < 0) return;
  close(input_);
  if (sameinputandline_) {
    // The terminal is hung up, or the socket closed: nothing more comes back.
    fds_[kline] = -1;
    open_[kline] = false;
  }
  input_ = -1;
}

void Process::signal(int number) {
  if (number != 0 && pid_ > 0) kill(pid_, number);
}

int Process::wait(int timeout_ms) {
  if (pid_ <= 0) return exitstatus_;
  const std::int64_t end = nowms() + timeout_ms;
  for (;;) {
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      exitstatus_ = statusof(status);
      break;
    }
    if (nowms() >= end) return kstillrunning;
    readavailable(20);
  }
  drain();
  return exitstatus_;
}

termios Process::terminalsettings() const {
  termios settings{};
  if (terminal_ < 0 || tcgetattr(terminal_, &settings) != 0) throw std::logic_error("no terminal kept");
  return settings;
}

}  // namespace grimstay
