#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace grimstay::bench {

// What the counting door (bench/door_main.cc) saw of its data files, one
// event per line of the report it writes at its exit. Times are of the
// monotonic clock, which the benchmark reads too, so that it can keep the
// events of the span it measured.
struct DoorEvent {
  // What happened: a wait for the lock, shared or exclusive ('S', 'X'); the
  // time a lock was held, shared or exclusive ('s', 'x'); a read of a data
  // file ('R', name: players.gs, objects.gs or squel.gs); a file flushed to
  // the disk ('F'); the directory flushed ('D'); a rename over a file ('N').
  char kind = 0;
  std::int64_t startns = 0;
  std::int64_t ns = 0;  // how long it took (0 for a read)
  std::string name;     // the file read, for 'R'
};

// The monotonic clock in nanoseconds (std::chrono::steady_clock on Linux).
std::int64_t monotonicns();

// The report's lines: "KIND START NS [NAME]".
std::string reportline(const DoorEvent& event);
// Reads a report; throws when it cannot be read.
std::vector<DoorEvent> readdoorreport(const std::string& path);

}  // namespace grimstay::bench
