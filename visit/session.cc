/*
 * Finds a caller's slot by exact name; among duplicates the highest slot wins.
 */
#include "visit/session.h"

namespace grimstay {

std::optional<int> slotofalias(const Tables& t, const std::string& alias) {
  std::optional<int> found;
  for (int slot = 0; slot < kslotcount; ++slot) {
    if (textof(t.player[slot].playername) == alias) found = slot;
  }
  return found;
}

}  // namespace grimstay
