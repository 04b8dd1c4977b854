#pragma once
#include <cstdio>
#include <cstdlib>

namespace grimstay {

// A property a fuzz target checks: when it does not hold, the run stops as a
// crash, and libFuzzer keeps the input that broke it.
inline void require(bool holds, const char* what) {
  if (!holds) {
    std::fprintf(stderr, "property broken: %s\n", what);
    std::abort();
  }
}

}  // namespace grimstay
