#pragma once
#include <cstddef>
#include <optional>
#include <string>

#include "fuzz/provider.h"

namespace grimstay {

// One data file: missing, arbitrary bytes, cut short, or the base game's
// image with some bytes changed.
inline std::optional<std::string> datafile(FuzzedDataProvider& input, const std::string& base) {
  switch (input.ConsumeIntegralInRange(0, 7)) {
    case 0: return std::nullopt;
    case 1: return input.ConsumeRandomLengthString(base.size() + 64);
    case 2: return base.substr(0, input.ConsumeIntegralInRange<std::size_t>(0, base.size()));
    default: {
      std::string bytes = base;
      for (int n = input.ConsumeIntegralInRange(0, 12); n > 0; --n) {
        bytes[input.ConsumeIntegralInRange<std::size_t>(0, bytes.size() - 1)] = input.ConsumeIntegral<char>();
      }
      return bytes;
    }
  }
}

}  // namespace grimstay
