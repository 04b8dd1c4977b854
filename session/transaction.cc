#include "session/transaction.h"

#include <algorithm>
#include <iterator>

namespace grimstay {

SlotsSeen::SlotsSeen(const Tables& t) { std::copy(std::begin(t.player), std::end(t.player), std::begin(player)); }

void notekill(Session& s, const SlotsSeen& before) {
  const PLAYER& was = before.player[s.me];
  const PLAYER& now = s.self();
  // The caller's own changes reach the view in the commits that make them,
  // so his slot found dead, or moved while someone else's kills grew, is
  // another node's kill. A kill's new target may already have revived him.
  bool someonekilled = false;
  for (int slot = 0; slot < kslotcount; ++slot) {
    if (slot != s.me && s.tables.player[slot].kills > before.player[slot].kills) someonekilled = true;
  }
  const bool moved = now.location != 0 && was.location != 0 && now.location != was.location;
  if ((was.status != 0 && now.status == 0) || (moved && someonekilled)) s.killedmeanwhile = true;
}

void refresh(Session& s) {
  if (!s.store.changed()) return;
  const SlotsSeen before(s.tables);
  if (Status read = s.store.refresh(s.tables); !read.ok()) throw StoreFailed{read, "read"};
  notekill(s, before);
  // A caller without a slot whom the same caller on another node has
  // registered meanwhile plays that slot from now on.
  if (s.me == knoslot) {
    if (const auto slot = slotofalias(s.tables, textof(s.door.alias))) s.me = static_cast<std::int16_t>(*slot);
  }
}

}  // namespace grimstay
