#include "platform/clock.h"

#include <unistd.h>

#include <ctime>

namespace grimstay {

std::string isotime(std::int64_t seconds) {
  const auto when = static_cast<std::time_t>(seconds);
  std::tm local{};
  localtime_r(&when, &local);
  char text[40];
  const std::size_t size = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S%z", &local);
  // strftime gives the offset as +hhmm; ISO 8601's extended form is +hh:mm.
  // Put together from the two parts rather than by an insert, of which g++ 12
  // warns wrongly (-Wrestrict) at -O2.
  if (size < 5) return std::string(text, size);
  return std::string(text, size - 2) + ":" + std::string(text + size - 2, 2);
}

int processid() { return static_cast<int>(getpid()); }

std::int64_t SystemClock::seconds() { return static_cast<std::int64_t>(std::time(nullptr)); }

int SystemClock::dayofmonth() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local.tm_mday;
}

}  // namespace grimstay
