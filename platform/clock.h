#pragma once
#include <cstdint>
#include <string>

namespace grimstay {

// The system clock in whole seconds and the local date.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual std::int64_t seconds() = 0;
  // Day of the month, 1 to 31, in local time.
  virtual int dayofmonth() = 0;
};

// A time as local time in ISO 8601 with its offset from UTC, to the second:
// "2026-12-24T21:38:13+01:00".
std::string isotime(std::int64_t seconds);

// This process's id.
int processid();

class SystemClock : public Clock {
 public:
  std::int64_t seconds() override;
  int dayofmonth() override;
};

}  // namespace grimstay
