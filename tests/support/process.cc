#include "tests/support/process.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <stdexcept>

#include <gtest/gtest.h>

#include "tests/support/tempdir.h"

namespace grimstay {
namespace {

std::int64_t nowms() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

Process::Process(const std::vector<std::string>& argv, const std::string& directory, Line line)
    : terminal_(line == Line::terminal) {
  int err[2];
  if (pipe(err) != 0) throw std::runtime_error("pipe failed");
  int childin = -1, childout = -1;
  if (terminal_) {
    int master, slave;
    if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) throw std::runtime_error("openpty failed");
    input_ = output_fd_ = master;
    childin = childout = slave;
  } else {
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) throw std::runtime_error("pipe failed");
    input_ = in[1];
    output_fd_ = out[0];
    childin = in[0];
    childout = out[1];
  }
  errors_fd_ = err[0];
  pid_ = fork();
  if (pid_ == 0) {
    if (terminal_) {
      setsid();
      ioctl(childin, TIOCSCTTY, 0);
    }
    dup2(childin, 0);
    dup2(childout, 1);
    dup2(err[1], 2);
    for (int fd = 3; fd < 256; ++fd) close(fd);
    if (chdir(directory.c_str()) != 0) _exit(127);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  close(childin);
  if (childout != childin) close(childout);
  close(err[1]);
}

Process::~Process() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (input_ >= 0) close(input_);
  if (output_fd_ >= 0 && output_fd_ != input_) close(output_fd_);
  if (errors_fd_ >= 0) close(errors_fd_);
}

void Process::write(const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(input_, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

void Process::readavailable(int timeout_ms) {
  pollfd fds[2] = {{outputopen_ ? output_fd_ : -1, POLLIN, 0}, {errorsopen_ ? errors_fd_ : -1, POLLIN, 0}};
  if (!outputopen_ && !errorsopen_) {
    usleep(static_cast<useconds_t>(timeout_ms) * 1000);
    return;
  }
  if (poll(fds, 2, timeout_ms) <= 0) return;
  char buffer[4096];
  if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
    ssize_t n = read(output_fd_, buffer, sizeof buffer);
    if (n > 0) output_.append(buffer, static_cast<std::size_t>(n));
    else outputopen_ = false;  // end of file, or EIO once a terminal's program has gone
  }
  if (fds[1].revents & (POLLIN | POLLHUP | POLLERR)) {
    ssize_t n = read(errors_fd_, buffer, sizeof buffer);
    if (n > 0) errors_.append(buffer, static_cast<std::size_t>(n));
    else errorsopen_ = false;
  }
}

bool Process::waitfor(const std::string& text, int timeout_ms) {
  const std::int64_t end = nowms() + timeout_ms;
  for (;;) {
    auto at = output_.find(text, seen_);
    if (at != std::string::npos) {
      seen_ = at + text.size();
      return true;
    }
    std::int64_t left = end - nowms();
    if (left <= 0) return false;
    readavailable(static_cast<int>(std::min<std::int64_t>(left, 100)));
  }
}

void Process::closeinput() {
  if (terminal_) {
    // Closing the master side hangs the terminal up; output can no longer be read.
    close(input_);
    input_ = output_fd_ = -1;
    outputopen_ = false;
  } else {
    close(input_);
    input_ = -1;
  }
}

void Process::signal(int number) {
  if (number != 0 && pid_ > 0) kill(pid_, number);
}

int Process::wait(int timeout_ms) {
  const std::int64_t end = nowms() + timeout_ms;
  for (;;) {
    int status = 0;
    pid_t done = waitpid(pid_, &status, WNOHANG);
    if (done == pid_) {
      pid_ = -1;
      for (int i = 0; i < 50 && (outputopen_ || errorsopen_); ++i) readavailable(100);
      return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    }
    if (nowms() >= end) return -1000;
    readavailable(20);
  }
}

void see(Process& p, const std::string& text) {
  ASSERT_TRUE(p.waitfor(text)) << "no \"" << text << "\" in:\n" << p.output();
}

void answer(Process& p, const std::string& prompt, const std::string& keys) {
  see(p, prompt);
  p.write(keys);
}

void makefreshgame(const std::filesystem::path& directory) {
  for (const char* name : {"instruct.gs", "map1.gs", "map2.gs", "map3.gs", "map4.gs"}) {
    writebytes((directory / name).string(), std::string("text of ") + name + "\n");
  }
  Process initgs({INITGS_BINARY}, directory.string());
  answer(initgs, "would you like to initialize?", "y");
  answer(initgs, "Hit return>>>", "\r");
  ASSERT_EQ(initgs.wait(), 0) << initgs.output() << initgs.errors();
}

std::string chaindropfile(const std::string& name, int level, int ansi, const std::string& lineend) {
  std::string bytes;
  for (int line = 1; line <= 21; ++line) {
    std::string text = "0";
    if (line == 2) text = name;
    if (line == 11) text = std::to_string(level);
    if (line == 14) text = std::to_string(ansi);
    bytes += text + lineend;
  }
  return bytes;
}

}  // namespace grimstay
