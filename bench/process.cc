#include "bench/process.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <stdexcept>

namespace grimstay::bench {
namespace {

inline constexpr int kpromptms = 30000;

[[noreturn]] void fail(const std::string& what) { throw std::runtime_error(what + ": " + std::strerror(errno)); }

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

// The launcher's arguments: the report descriptor, then the program's.
std::vector<std::string> launched(const std::string& launcher, const std::vector<std::string>& argv) {
  std::vector<std::string> all = {launcher, "3"};
  all.insert(all.end(), argv.begin(), argv.end());
  return all;
}

// The last output, for a failure's message.
std::string tail(const std::string& output) { return output.substr(output.size() > 300 ? output.size() - 300 : 0); }

}  // namespace

Process::Pipe Process::reportpipe() {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) fail("pipe");
  return {fds[0], fds[1]};
}

// The program's standard error stays the benchmark's.
Process::Process(const std::string& launcher, const std::vector<std::string>& argv, const std::string& cwd)
    : report_(reportpipe()),
      program_(launched(launcher, argv), cwd,
               {.descriptors = {{3, report_.writing}}, .errors = grimstay::Process::Errors::inherited}) {
  close(report_.writing);
  report_.writing = -1;
  const std::string first = reportline();
  if (std::sscanf(first.c_str(), "pid %d", &pid_) != 1) {
    throw std::runtime_error("cannot start " + argv.front() + " in " + cwd);
  }
}

Process::~Process() {
  if (!ended_ && pid_ > 0) kill(pid_, SIGKILL);
  if (report_.reading >= 0) close(report_.reading);
  // The launcher ends with its program.
  program_.wait();
}

std::string Process::reportline() {
  std::string line;
  char c = 0;
  for (;;) {
    ssize_t n = read(report_.reading, &c, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0 || c == '\n') return line;
    line.push_back(c);
  }
}

std::size_t Process::waitfor(std::string_view text) {
  if (program_.waitfor(std::string(text), kpromptms)) return program_.consumed();
  if (program_.lineended()) {
    throw std::runtime_error("output ended before \"" + std::string(text) + "\"; last output: " +
                             tail(program_.output()));
  }
  throw std::runtime_error("no \"" + std::string(text) + "\" after " + std::to_string(kpromptms / 1000) +
                           " s; last output: " + tail(program_.output()));
}

void Process::send(std::string_view bytes) {
  // An answer is waited for in what comes after it; what came before is let go.
  program_.forget();
  if (!program_.write(bytes)) fail("write to the program");
}

Ended Process::finish(bool hangup) {
  if (hangup) program_.closeinput();
  if (program_.wait(kpromptms) == grimstay::Process::kstillrunning) throw std::runtime_error("the program did not end");
  program_.forget();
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
