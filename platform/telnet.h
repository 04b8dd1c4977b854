#pragma once
#include <string>
#include <string_view>

namespace grimstay {

// Takes the telnet protocol out of what a caller's telnet socket delivers:
// IAC and a command byte, option negotiations (IAC WILL/WONT/DO/DONT and an
// option) and subnegotiations (IAC SB up to IAC SE) are dropped, and IAC IAC
// stands for one byte 255. Everything else passes unchanged. A command split
// across reads is remembered, so bytes may be given in pieces of any size.
class TelnetFilter {
 public:
  // Appends the caller's data bytes among `bytes` to `into`.
  void filter(std::string_view bytes, std::string& into);

 private:
  enum class State {
    data,             // plain bytes
    command,          // after IAC
    option,           // after IAC WILL, WONT, DO or DONT: the option byte comes
    subnegotiation,   // inside IAC SB
    subnegotiationiac  // IAC inside a subnegotiation
  };
  // The state after IAC and a command byte other than IAC.
  static State aftercommand(unsigned char byte);

  State state_ = State::data;
};

}  // namespace grimstay
