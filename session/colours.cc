#include "session/colours.h"

namespace grimstay {

Colours colourslots(bool ansi) {
  if (!ansi) {
    const std::string blank = " ";
    return {blank, blank, blank, blank, blank, blank, blank, blank, blank, blank, blank};
  }
  const std::string esc = "\x1b";
  return {
      // Clearing alone leaves the cursor where it was on most terminals; home it too.
      esc + "[2J" + esc + "[H",
      esc + "[1m",
      esc + "[0m",
      esc + "[5;31m",
      esc + "[1;31m",
      esc + "[7m",
      esc + "[1;34m",
      esc + "[1;35m",
      esc + "[1;36m",
      esc + "[1;33m",
      esc + "[1;32m",
  };
}

std::string cursorforward(int columns) { return "\x1b[" + std::to_string(columns) + "C"; }

}  // namespace grimstay
