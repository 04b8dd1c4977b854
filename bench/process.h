#pragma once
#include <sys/types.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/process.h"

namespace grimstay::bench {

// How a program run ended, as its launcher saw it.
struct Ended {
  int status = -1;
  double wallms = 0;   // from its start to its exit
  double cpums = 0;    // user and system time
  long maxrsskb = 0;   // peak resident memory
};

// A program driven through pipes, as a BBS drives the door: the benchmark
// reads what it prints and types each answer only once the prompt it answers
// has appeared (some prompts drop keys typed ahead). Started through the
// launcher (bench_launch), so that its peak memory is its own.
class Process {
 public:
  // Starts argv[0] with the other arguments, in the directory cwd.
  Process(const std::string& launcher, const std::vector<std::string>& argv, const std::string& cwd);
  ~Process();
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  // The process id of the program itself (not of its launcher).
  pid_t pid() const { return pid_; }

  // Reads output until text has appeared since the last answer (or since the
  // last text waited for). Returns the number of bytes received up to the
  // end of the text. Throws when the output ends first or 30 seconds pass.
  std::size_t waitfor(std::string_view text);
  // Types bytes.
  void send(std::string_view bytes);
  // Bytes received so far.
  std::size_t received() const { return program_.received(); }
  // What has arrived since the last answer was typed.
  const std::string& output() const { return program_.output(); }

  // Optionally hangs up (closes the program's input), then reads the output
  // to its end and waits for the program to exit.
  Ended finish(bool hangup = false);

 private:
  struct Pipe {
    int reading = -1;
    int writing = -1;
  };
  static Pipe reportpipe();
  std::string reportline();

  Pipe report_;  // the launcher's report; it writes to descriptor 3
  grimstay::Process program_;
  pid_t pid_ = -1;
  bool ended_ = false;
};

// Readings of a running process from /proc.
double cpumilliseconds(pid_t pid);  // CPU time used so far
long residentkb(pid_t pid);         // resident memory now
long writecalls(pid_t pid);         // write system calls made so far, -1 when unknown

}  // namespace grimstay::bench
