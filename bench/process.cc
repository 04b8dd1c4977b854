#include "bench/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <stdexcept>

namespace grimstay::bench {
namespace {

inline constexpr int kpromptseconds = 30;

[[noreturn]] void fail(const std::string& what) { throw std::runtime_error(what + ": " + std::strerror(errno)); }

void makepipe(int (&fds)[2]) {
  if (pipe2(fds, O_CLOEXEC) != 0) fail("pipe");
}

// The value after `key` in a /proc file of "key value" lines, or "".
std::string procfield(pid_t pid, const char* file, const std::string& key) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/" + file);
  std::string line;
  while (std::getline(in, line)) {
    if (line.compare(0, key.size(), key) != 0) continue;
    auto start = line.find_first_not_of(" \t:", key.size());
    return start == std::string::npos ? "" : line.substr(start);
  }
  return "";
}

}  // namespace

Process::Process(const std::string& launcher, const std::vector<std::string>& argv, const std::string& cwd) {
  int in[2], out[2], report[2];
  makepipe(in);
  makepipe(out);
  makepipe(report);
  launcher_ = fork();
  if (launcher_ < 0) fail("fork");
  if (launcher_ == 0) {
    // Targets 0 and 1 first: the report end may itself be descriptor 3.
    if (dup2(in[0], 0) < 0 || dup2(out[1], 1) < 0) _exit(126);
    if (report[1] == 3 ? fcntl(3, F_SETFD, 0) != 0 : dup2(report[1], 3) < 0) _exit(126);
    if (chdir(cwd.c_str()) != 0) _exit(126);
    std::vector<char*> args;
    args.push_back(const_cast<char*>(launcher.c_str()));
    args.push_back(const_cast<char*>("3"));
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  close(in[0]);
  close(out[1]);
  close(report[1]);
  in_ = in[1];
  out_ = out[0];
  report_ = report[0];
  std::string first = reportline();
  if (std::sscanf(first.c_str(), "pid %d", &pid_) != 1) {
    throw std::runtime_error("cannot start " + argv.front() + " in " + cwd);
  }
}

Process::~Process() {
  if (!ended_ && pid_ > 0) kill(pid_, SIGKILL);
  for (int fd : {in_, out_, report_}) {
    if (fd >= 0) close(fd);
  }
  if (launcher_ > 0) waitpid(launcher_, nullptr, 0);
}

std::string Process::reportline() {
  std::string line;
  char c = 0;
  for (;;) {
    ssize_t n = read(report_, &c, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0 || c == '\n') return line;
    line.push_back(c);
  }
}

bool Process::readmore(int timeoutms) {
  pollfd fd{out_, POLLIN, 0};
  int ready = poll(&fd, 1, timeoutms);
  if (ready < 0) return errno == EINTR;
  if (ready == 0) return true;
  char buffer[65536];
  ssize_t n = read(out_, buffer, sizeof buffer);
  if (n < 0) return errno == EINTR || errno == EAGAIN;
  if (n == 0) return false;
  window_.append(buffer, static_cast<std::size_t>(n));
  received_ += static_cast<std::size_t>(n);
  return true;
}

std::size_t Process::waitfor(std::string_view text) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kpromptseconds);
  std::size_t from = 0;
  for (;;) {
    auto at = window_.find(text, from);
    if (at != std::string::npos) {
      const std::size_t end = at + text.size();
      const std::size_t offset = received_ - (window_.size() - end);
      window_.erase(0, end);
      return offset;
    }
    // The text may begin in the bytes already seen: search again from there.
    from = window_.size() >= text.size() ? window_.size() - text.size() + 1 : 0;
    if (std::chrono::steady_clock::now() > deadline) {
      throw std::runtime_error("no \"" + std::string(text) + "\" after " + std::to_string(kpromptseconds) +
                               " s; last output: " + window_.substr(window_.size() > 300 ? window_.size() - 300 : 0));
    }
    if (!readmore(100)) {
      throw std::runtime_error("output ended before \"" + std::string(text) + "\"; last output: " +
                               window_.substr(window_.size() > 300 ? window_.size() - 300 : 0));
    }
  }
}

void Process::send(std::string_view bytes) {
  window_.clear();
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(in_, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) fail("write to the program");
    done += static_cast<std::size_t>(n);
  }
}

Ended Process::finish(bool hangup) {
  if (hangup) {
    close(in_);
    in_ = -1;
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kpromptseconds);
  while (readmore(100)) {
    window_.clear();
    if (std::chrono::steady_clock::now() > deadline) throw std::runtime_error("the program did not end");
  }
  Ended ended;
  long long wall = 0, user = 0, system = 0;
  std::string last = reportline();
  if (std::sscanf(last.c_str(), "ended %d %lld %lld %lld %ld", &ended.status, &wall, &user, &system,
                  &ended.maxrsskb) != 5) {
    throw std::runtime_error("the launcher gave no report");
  }
  ended_ = true;
  ended.wallms = static_cast<double>(wall) / 1000.0;
  ended.cpums = static_cast<double>(user + system) / 1000.0;
  return ended;
}

double cpumilliseconds(pid_t pid) {
  // se.sum_exec_runtime is kept in nanoseconds and shown in milliseconds; the
  // tick counts of /proc/PID/stat are far too coarse for an idle program.
  std::string value = procfield(pid, "sched", "se.sum_exec_runtime");
  if (value.empty()) throw std::runtime_error("/proc/" + std::to_string(pid) + "/sched has no run time");
  return std::stod(value);
}

long residentkb(pid_t pid) {
  std::string value = procfield(pid, "status", "VmRSS");
  if (value.empty()) throw std::runtime_error("/proc/" + std::to_string(pid) + "/status has no VmRSS");
  return std::stol(value);
}

long writecalls(pid_t pid) {
  std::string value = procfield(pid, "io", "syscw");
  return value.empty() ? -1 : std::stol(value);
}

}  // namespace grimstay::bench
