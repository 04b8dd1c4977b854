#include "session/session.h"

#include "common/names.h"

namespace grimstay {

std::optional<int> slotofalias(const Tables& t, const std::string& alias) {
  std::optional<int> found;
  // The alias is cleaned at start-up; a name stored with a control byte
  // before names were cleaned is compared as cleaned too, so that its player
  // still finds his slot.
  for (int slot = 0; slot < kslotcount; ++slot) {
    if (nameof(t.player[slot].playername) == alias) found = slot;
  }
  return found;
}

}  // namespace grimstay
