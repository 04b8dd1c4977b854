#include <windows.h>

#include <cstdio>
#include <ctime>

#include "platform/clock.h"

namespace grimstay {
namespace {

std::tm localtimeof(std::time_t when) {
  std::tm local{};
  localtime_s(&local, &when);
  return local;
}

}  // namespace

std::string isotime(std::int64_t seconds) {
  const auto when = static_cast<std::time_t>(seconds);
  std::tm local = localtimeof(when);
  // Windows' strftime names the zone instead of giving its offset: the
  // offset is the local time read as if it were UTC, less the time itself.
  std::tm asutc = local;
  const long offset = static_cast<long>(_mkgmtime(&asutc) - when) / 60;
  char text[40];
  const std::size_t size = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
  char zone[8];
  std::snprintf(zone, sizeof zone, "%c%02ld:%02ld", offset < 0 ? '-' : '+', (offset < 0 ? -offset : offset) / 60,
                (offset < 0 ? -offset : offset) % 60);
  return std::string(text, size) + zone;
}

int processid() { return static_cast<int>(GetCurrentProcessId()); }

std::int64_t SystemClock::seconds() { return static_cast<std::int64_t>(std::time(nullptr)); }

int SystemClock::dayofmonth() { return localtimeof(std::time(nullptr)).tm_mday; }

}  // namespace grimstay
