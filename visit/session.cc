#include "visit/session.h"

namespace grimstay {

int slotofalias(const Tables& t, const std::string& alias) {
  int found = -1;
  for (int slot = 0; slot < kslotcount; ++slot) {
    if (textof(t.player[slot].playername) == alias) found = slot;
  }
  return found;
}

}  // namespace grimstay
