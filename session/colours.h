#pragma once
#include <string>

namespace grimstay {

// The texts printed around the screens' texts: escape sequences for a caller
// whose terminal understands ANSI, a single blank each for any other.
struct Colours {
  std::string cls, bold, normal, blinkred, lightred, reverse, lightblue, lightmagenta, lightcyan,
      yellow, lightgreen;
};

Colours colourslots(bool ansi);

// The cursor-forward sequence, sent to every caller whatever his ANSI flag.
std::string cursorforward(int columns);

}  // namespace grimstay
