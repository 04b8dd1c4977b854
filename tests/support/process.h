#pragma once
#include <sys/types.h>
#ifndef _WIN32
#include <termios.h>
#endif

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace grimstay {

// A program run by a test or a benchmark, as a BBS runs a door: its line (what
// the test types into and reads back) is a pair of pipes, a pseudo-terminal or
// a socket, its standard error is collected apart, and every wait has a
// timeout, so that a program that hangs fails the test instead of holding it.
// On Windows the line is pipes or a socket, descriptors are handles, and a
// program runs only from a path: no terminal, no copy of the test, no signals.
class Process {
 public:
  enum class Line {
    pipes,     // standard input and output are pipes
    terminal,  // both are a pseudo-terminal, the program's controlling terminal
    socket,    // a connected socket handed down as descriptor `socketfd`
               // (on Windows inherited under the socket's own handle);
               // standard input is /dev/null, standard output is collected apart
  };
  // Standard error collected apart, thrown away, the test's own, or where
  // standard output goes (one terminal for all three, as some BBSes give it).
  enum class Errors { collected, discarded, inherited, withoutput };

  struct Options {
    Line line = Line::pipes;
    // Line::socket: the descriptor under which the program finds its end of
    // the socket; -1 hands it none.
    int socketfd = -1;
    // Line::socket: called, before the program starts, with the number under
    // which it finds its end of the socket (socketfd, or on Windows the
    // socket's handle), for a drop file that names it.
    std::function<void(int)> beforestart{};
    // More descriptors handed down: {descriptor in the program, descriptor
    // here}. A program started from a path inherits no other descriptor.
    std::vector<std::pair<int, int>> descriptors{};
    Errors errors = Errors::collected;
    // Line::pipes: nobody reads standard output, whose reading end is closed
    // before the program starts (a caller gone before the first byte).
    bool unreadoutput = false;
    // Line::terminal: the test keeps the terminal's other side open too, so
    // that its settings can be read after the program has ended.
    bool keepterminal = false;
  };

  // The exit status wait() gives for a program still running at its timeout.
  static constexpr int kstillrunning = -1000;

  // Starts argv[0] with the other arguments in `directory`.
  Process(const std::vector<std::string>& argv, const std::string& directory, Line line = Line::pipes);
  Process(const std::vector<std::string>& argv, const std::string& directory, const Options& options);
  // Runs body in a forked copy of this process on a line set up as options
  // say (for process-wide state such as signals); body's result is the exit
  // status. The copy keeps every descriptor of this process.
  Process(const std::function<int()>& body, const Options& options);
  // Kills the program if it still runs.
  ~Process();
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  // Sends bytes over the line; false when the line did not take them all.
  bool write(std::string_view bytes);
  // Reads the line until `text` has appeared after what earlier waits
  // consumed, or until timeout_ms have passed or the line has ended. Returns
  // whether it appeared.
  bool waitfor(const std::string& text, int timeout_ms = 10000);
  // Ends the line from the test's side: end of file on a pipe, a hang-up on a
  // terminal (after which nothing more can be read), a caller hanging up a
  // socket.
  void closeinput();
  void signal(int number);
  // Waits for the program to end, reading its output meanwhile, and returns
  // its exit status, or -signal when a signal ended it; kstillrunning after
  // timeout_ms.
  int wait(int timeout_ms = 10000);

  // What came over the line, and what went to standard error and (with
  // Line::socket) to standard output.
  const std::string& output() const { return output_; }
  const std::string& errors() const { return errors_; }
  const std::string& standardoutput() const { return standardoutput_; }
  // Bytes of the line's output up to the end of the text last waited for,
  // and in all; both count what forget() dropped.
  std::size_t consumed() const { return consumed_; }
  std::size_t received() const { return forgotten_ + output_.size(); }
  // True once the line's output has ended.
  bool lineended() const { return fds_[kline] < 0 || !open_[kline]; }
  // Drops what the line has brought so far: output() starts again empty and
  // waits look only at what comes next (a long session keeps little).
  void forget();
#ifndef _WIN32
  // The terminal's settings now (Line::terminal with keepterminal).
  termios terminalsettings() const;
#endif
  pid_t pid() const { return pid_; }

 private:
  enum Channel { kline, kerrors, kstdout, kchannels };

  void start(const std::vector<std::string>* argv, const std::string& directory,
             const std::function<int()>* body, const Options& options);
  // Reads what arrives on the open channels within timeout_ms.
  void readavailable(int timeout_ms);
  // Once the program has gone: reads what it left on every channel.
  void drain();
  std::string& bufferof(int channel);

  pid_t pid_ = -1;
#ifdef _WIN32
  void* process_ = nullptr;  // the program's process handle while it runs
  bool lineissocket_ = false;
#endif
  int exitstatus_ = kstillrunning;
  // Descriptors, or on Windows handles and sockets (which fit in 32 bits).
  int input_ = -1;      // where write() goes: a pipe, the terminal, the socket
  int terminal_ = -1;   // the terminal's other side, when the test keeps it
  bool sameinputandline_ = false;
  int fds_[kchannels] = {-1, -1, -1};
  bool open_[kchannels] = {false, false, false};
  std::string output_, errors_, standardoutput_;
  std::size_t seen_ = 0;       // in output_: what waits have consumed
  std::size_t consumed_ = 0;
  std::size_t forgotten_ = 0;
};

}  // namespace grimstay
