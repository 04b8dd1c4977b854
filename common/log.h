#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "common/store.h"
#include "platform/clock.h"
#include "platform/textout.h"

namespace grimstay {

// The log of the game in its data directory, for the operator: one line per
// event (see logline below), appended in
// one write so that the lines of several nodes never mix. Past klogsize bytes
// it is moved to grimstay.log.1, under the data files' lock; a move that
// fails is said once, and the log goes on in grimstay.log. A log that
// cannot be written never stops the game: the first failure is said once to
// the operator (errors), and the game goes on.
inline constexpr const char* klogfile = "grimstay.log";
inline constexpr const char* koldlogfile = "grimstay.log.1";
inline constexpr std::uint64_t klogsize = 1024 * 1024;
// Beside path.gs in the start directory: the operator's messages that could
// reach neither standard error nor the log.
inline constexpr const char* kerrfile = "grimstay.err";

// A text as a log line quotes it: in double quotes, with a quote, a
// backslash and every control or non-ASCII byte written as an escape, so
// that no name can break a line or reach the operator's terminal raw.
std::string quoted(std::string_view text);

// A log line without its line end: "<local time> <pid>[ node=<n>] <program>[
// alias=<quoted alias>] <event>"; no node for 0, no alias for an empty one.
std::string logline(std::int64_t seconds, int node, std::string_view program, std::string_view alias,
                    std::string_view event);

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

  // Appends the line of an operator's message, which is itself the report of
  // any failure: true when the line is in the log. An event just written by
  // this log (a problem written to both the log and the operator) is not
  // written again.
  bool take(std::string_view event);

  // The line an event is written as, without its line end.
  std::string line(std::string_view event) const;

 private:
  Status append(std::string_view event);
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
  bool rotationfailed_ = false;  // the log stays in grimstay.log from then on
  std::string lastevent_;
};

// The operator's messages: everything the door would write on standard
// error. Where standard error is a channel of its own they go there as they
// come. Where it is the caller's line they must never reach the caller: each
// line goes into the game log once that has begun, and otherwise (or when
// the log cannot take it) is appended to grimstay.err in the start
// directory, in the log's line format; a failure there is ignored, as there
// is nowhere left to say it. A line without the program's name in front is
// no operator message but the game's own text for the caller (the
// "Abnormal program termination" of a missing drop file), and goes to
// standard error whatever it is.
class OperatorOut : public TextOut {
 public:
  OperatorOut(TextOut& standarderror, FileSystem& files, Clock& clock, std::string program, std::string errfile)
      : standarderror_(standarderror),
        files_(files),
        clock_(clock),
        program_(std::move(program)),
        errfile_(std::move(errfile)) {}

  // Standard error is the caller's line (true) or a channel of its own.
  void setcallersline(bool callersline) { callersline_ = callersline; }
  void setnode(int node) { node_ = node; }
  // The log lines go into once it has begun.
  void uselog(GameLog& log) { log_ = &log; }

  void write(std::string_view text) override;

 private:
  void putline(const std::string& line);

  TextOut& standarderror_;
  FileSystem& files_;
  Clock& clock_;
  std::string program_;
  std::string errfile_;
  bool callersline_ = false;
  int node_ = 0;
  GameLog* log_ = nullptr;
  std::string pending_;  // a line not yet ended
};

}  // namespace grimstay
