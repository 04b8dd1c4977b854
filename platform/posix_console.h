#pragma once
#include <termios.h>

#include <string>

#include "platform/console.h"
#include "platform/telnet.h"

namespace grimstay {

// What arrives on the line: bytes as they are, or a caller's telnet stream,
// whose commands are taken out before the console sees the input (output
// goes out as it is either way).
enum class InputProtocol { plain, telnet };

// The caller's line on file descriptors: standard input and output, or a
// socket. A terminal is switched to raw mode (no line discipline, no echo of
// its own) and restored when the console goes away; a pipe or socket is left
// as it is.
class PosixConsole : public Console {
 public:
  PosixConsole(int infd, int outfd, InputProtocol protocol = InputProtocol::plain);
  ~PosixConsole() override;
  PosixConsole(const PosixConsole&) = delete;
  PosixConsole& operator=(const PosixConsole&) = delete;

  void flush() override;
  // Also true once the BBS has signalled a hang-up.
  bool hungup() const override;
  bool terminated() const override;
  // Puts the terminal back as it was (safe to call more than once).
  void restoreterminal();

 protected:
  void send(std::string_view bytes) override;
  bool receive(std::string& into, int timeout_ms) override;

 private:
  int infd_;
  int outfd_;
  InputProtocol protocol_;
  TelnetFilter telnet_;
  bool raw_ = false;
  bool dead_ = false;       // output can no longer be written
  bool inputgone_ = false;  // input has ended
  termios saved_{};
  std::string out_;
};

}  // namespace grimstay
