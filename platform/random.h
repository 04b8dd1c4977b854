#pragma once
#include <cstdint>

namespace grimstay {

// The game's one pseudo-random generator: a linear congruential generator
// yielding 0 to 32767, repeatable once seeded.
class Random {
 public:
  void seed(std::uint32_t value) { state_ = value; }
  int next() {
    state_ = state_ * 1103515245u + 12345u;
    return static_cast<int>((state_ >> 16) & 0x7fff);
  }

 private:
  std::uint32_t state_ = 1;
};

}  // namespace grimstay
