#include "platform/telnet.h"

namespace grimstay {
namespace {

constexpr unsigned char IAC = 255;
constexpr unsigned char DONT = 254;
constexpr unsigned char WILL = 251;
constexpr unsigned char SB = 250;
constexpr unsigned char SE = 240;

}  // namespace

TelnetFilter::State TelnetFilter::aftercommand(unsigned char byte) {
  if (byte == SB) return State::subnegotiation;
  if (byte >= WILL && byte <= DONT) return State::option;
  return State::data;
}

void TelnetFilter::filter(std::string_view bytes, std::string& into) {
  for (char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    switch (state_) {
      case State::data:
        if (byte == IAC) {
          state_ = State::command;
        } else {
          into.push_back(c);
        }
        break;
      case State::command:
        if (byte == IAC) {
          into.push_back(c);
          state_ = State::data;
        } else {
          state_ = aftercommand(byte);
        }
        break;
      case State::option:
        state_ = State::data;
        break;
      case State::subnegotiation:
        if (byte == IAC) state_ = State::subnegotiationiac;
        break;
      case State::subnegotiationiac:
        // IAC IAC is a data byte of the subnegotiation and IAC SE its end.
        // Any other command ends a subnegotiation that a broken client never
        // closed and counts as the command it is, so no later key is lost.
        if (byte == IAC) {
          state_ = State::subnegotiation;
        } else if (byte == SE) {
          state_ = State::data;
        } else {
          state_ = aftercommand(byte);
        }
        break;
    }
  }
}

}  // namespace grimstay
