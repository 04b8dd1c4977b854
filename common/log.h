#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "common/store.h"
#include "platform/clock.h"
#include "platform/textout.h"

namespace grimstay {

// The log of the game in its data directory, for the operator: one line per
// event, "<local time> <pid> node=<n> alias=\"<name>\" <event>", appended in
// one write so that the lines of several nodes never mix. Past klogsize bytes
// it is moved to grimstay.log.1, under the data files' lock. A log that
// cannot be written never stops the game: the first failure is said once on
// the operator's standard error, and the game goes on.
inline constexpr const char* klogfile = "grimstay.log";
inline constexpr const char* koldlogfile = "grimstay.log.1";
inline constexpr std::uint64_t klogsize = 1024 * 1024;

// A text as a log line quotes it: in double quotes, with a quote, a
// backslash and every control or non-ASCII byte written as an escape, so
// that no name can break a line or reach the operator's terminal raw.
std::string quoted(std::string_view text);

class GameLog {
 public:
  GameLog(Store& store, FileSystem& files, Clock& clock, TextOut& errors, std::string program)
      : store_(store), files_(files), clock_(clock), errors_(errors), program_(std::move(program)) {}

  // Starts the log once the data directory is known, with who the lines are
  // about: the node (0 when unknown) and the alias (empty for none).
  void begin(int node, std::string alias) {
    node_ = node;
    alias_ = std::move(alias);
    begun_ = true;
  }

  // Appends one line for an event; nothing before begin().
  void write(std::string_view event);

  // The line an event is written as, without its line end.
  std::string line(std::string_view event) const;

 private:
  void rotate();

  Store& store_;
  FileSystem& files_;
  Clock& clock_;
  TextOut& errors_;
  std::string program_;
  int node_ = 0;
  std::string alias_;
  bool begun_ = false;
  bool saidfailure_ = false;
};

}  // namespace grimstay
