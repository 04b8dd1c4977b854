#pragma once
#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace grimstay {

// A real program run by a test, its standard input and output connected to
// the test through pipes or a pseudo-terminal. Standard error is collected
// separately (through a pipe) in both cases.
class Process {
 public:
  enum class Line { pipes, terminal };

  Process(const std::vector<std::string>& argv, const std::string& directory, Line line = Line::pipes);
  ~Process();
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  // Sends bytes to the program's input.
  void write(const std::string& bytes);
  // Reads output until `text` has appeared after what earlier waits consumed,
  // or until timeout_ms have passed. Returns whether it appeared.
  bool waitfor(const std::string& text, int timeout_ms = 10000);
  // Closes the program's input (end of file on a pipe, hang-up on a terminal).
  void closeinput();
  void signal(int number);
  // Waits for the program to end (reading all output) and returns its exit
  // status, or -signal when a signal ended it; -1000 after timeout_ms.
  int wait(int timeout_ms = 10000);

  // Everything the program wrote to standard output and standard error.
  const std::string& output() const { return output_; }
  const std::string& errors() const { return errors_; }
  pid_t pid() const { return pid_; }

 private:
  void readavailable(int timeout_ms);

  pid_t pid_ = -1;
  int input_ = -1;
  int output_fd_ = -1;
  int errors_fd_ = -1;
  bool terminal_ = false;
  bool outputopen_ = true;
  bool errorsopen_ = true;
  std::string output_;
  std::string errors_;
  std::size_t seen_ = 0;
};

// Waits until text has appeared after what earlier waits consumed; fails the
// test with the whole output when it does not.
void see(Process& p, const std::string& text);
// Writes the keys once their prompt has appeared: some prompts drop input
// that was typed ahead of them.
void answer(Process& p, const std::string& prompt, const std::string& keys);

// Sets up a fresh game in a BBS door directory as an operator does: the five
// texts of the game (short stand-ins), then initgs answered with "y".
void makefreshgame(const std::filesystem::path& directory);

// A CHAIN.TXT-style door information file: 21 lines with the name on line 2,
// the security level on line 11 and the ANSI flag on line 14.
std::string chaindropfile(const std::string& name, int level, int ansi, const std::string& lineend = "\r\n");

}  // namespace grimstay
