#pragma once
#include <cstdint>
#include <deque>
#include <string>

#include "platform/clock.h"
#include "platform/console.h"

namespace grimstay {

// A clock the test sets: whole seconds and the day of the month.
class FakeClock : public Clock {
 public:
  std::int64_t now = 1'000'000;
  int day = 15;
  std::int64_t seconds() override { return now; }
  int dayofmonth() override { return day; }
};

// A caller played by the test. Input is a script of events, taken in order:
// - type(bytes): the caller types these bytes once the program waits for
//   input (so they answer the prompt the program has just shown);
// - typeahead(bytes): the bytes are already waiting, even for a test that
//   does not wait (a key pressed while output runs);
// - idle(seconds): the caller types nothing while the clock moves on.
// When the script runs out the caller hangs up. Every byte the program sends
// is kept in output.
class ScriptedConsole : public Console {
 public:
  explicit ScriptedConsole(FakeClock& clock) : clock_(clock) {}

  ScriptedConsole& type(std::string bytes);
  ScriptedConsole& typeahead(std::string bytes);
  ScriptedConsole& idle(int seconds);

  // Everything sent so far.
  const std::string& output() const { return output_; }
  // Everything sent since the last call, for checking one screen at a time.
  std::string takeoutput();
  void flush() override {}

 protected:
  void send(std::string_view bytes) override { output_.append(bytes); }
  bool receive(std::string& into, int timeout_ms) override;

 private:
  struct Event {
    enum Kind { bytes, ahead, idle } kind;
    std::string text;
    int seconds = 0;
  };
  FakeClock& clock_;
  std::deque<Event> script_;
  std::string output_;
  std::size_t taken_ = 0;
};

}  // namespace grimstay
