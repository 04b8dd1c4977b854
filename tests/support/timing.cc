/*
 * Reads the steady clock, which changes to the system time do not move.
 */
#include "tests/support/timing.h"

#include <chrono>

namespace grimstay {

std::int64_t nowms() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace grimstay
