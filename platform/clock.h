#pragma once
#include <cstdint>

namespace grimstay {

// The system clock in whole seconds and the local date.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual std::int64_t seconds() = 0;
  // Day of the month, 1 to 31, in local time.
  virtual int dayofmonth() = 0;
};

class SystemClock : public Clock {
 public:
  std::int64_t seconds() override;
  int dayofmonth() override;
};

}  // namespace grimstay
