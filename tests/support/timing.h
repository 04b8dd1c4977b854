#pragma once
#include <cstdint>

namespace grimstay {

// Milliseconds on the steady clock, for the deadlines of tests and tools that
// wait on real programs; never for the game's own clock (see FakeClock).
std::int64_t nowms();

}  // namespace grimstay
