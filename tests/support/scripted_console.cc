/*
 * Plays the caller from a queue of events: the test's calls append to it, and receive() takes
 * events off the front as the program asks for input, moving the shared clock on for idle time.
 */
#include "tests/support/scripted_console.h"

namespace grimstay {

ScriptedConsole& ScriptedConsole::type(std::string bytes) {
  script_.push_back({Event::bytes, std::move(bytes)});
  return *this;
}

ScriptedConsole& ScriptedConsole::typeahead(std::string bytes) {
  script_.push_back({Event::ahead, std::move(bytes)});
  return *this;
}

ScriptedConsole& ScriptedConsole::idle(int seconds) {
  script_.push_back({Event::idle, {}, seconds});
  return *this;
}

std::string ScriptedConsole::takeoutput() {
  std::string recent = output_.substr(taken_);
  taken_ = output_.size();
  return recent;
}

bool ScriptedConsole::receive(std::string& into, int timeout_ms) {
  while (!script_.empty()) {
    Event& next = script_.front();
    if (next.kind == Event::ahead) {
      into += next.text;
      script_.pop_front();
      return true;
    }
    // Typed bytes and idle time only come while the program really waits.
    if (timeout_ms == 0) return true;
    if (next.kind == Event::bytes) {
      into += next.text;
      script_.pop_front();
      return true;
    }
    // Idle time ends a wait that has a timeout, however long that timeout was; a negative timeout
    // goes on to the next event.
    clock_.now += next.seconds;
    script_.pop_front();
    if (timeout_ms > 0) return true;
  }
  // With no events left, a poll still succeeds empty-handed, while a real wait gets false: the
  // hang-up.
  return timeout_ms == 0;
}

}  // namespace grimstay
