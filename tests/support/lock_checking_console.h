#pragma once
#include <functional>

#include "tests/support/scripted_console.h"

namespace grimstay {

// A scripted caller that notes, each time the program waits for him, whether
// the data files' lock is held: a lock held across a wait for a key would
// stop every other node for as long as this caller pleases.
class LockCheckingConsole : public ScriptedConsole {
 public:
  LockCheckingConsole(FakeClock& clock, std::function<int()> locksheld)
      : ScriptedConsole(clock), locksheld_(std::move(locksheld)) {}

  int waits = 0;           // waits for input
  int waitswithlock = 0;   // of those, the ones with a lock held

 protected:
  bool receive(std::string& into, int timeout_ms) override {
    if (timeout_ms != 0) {
      ++waits;
      if (locksheld_() > 0) ++waitswithlock;
    }
    return ScriptedConsole::receive(into, timeout_ms);
  }

 private:
  std::function<int()> locksheld_;
};

}  // namespace grimstay
