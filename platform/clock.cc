/*
 * Answers from the C library's current time, keeping nothing between calls.
 */
#include "platform/clock.h"

#include <ctime>

namespace grimstay {

std::int64_t SystemClock::seconds() { return static_cast<std::int64_t>(std::time(nullptr)); }

int SystemClock::dayofmonth() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  // Fills the local struct rather than a shared static one.
  localtime_r(&now, &local);
  return local.tm_mday;
}

}  // namespace grimstay
