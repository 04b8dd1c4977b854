#include "visit/commit.h"

namespace grimstay {

void refresh(Session& s) {
  if (!s.store.changed()) return;
  const bool alive = s.self().status != 0;
  if (Status read = s.store.refresh(s.tables); !read.ok()) throw StoreFailed{read, "read"};
  if (alive && s.self().status == 0) s.killedmeanwhile = true;
  // A caller without a slot whom the same caller on another node has
  // registered meanwhile plays that slot from now on.
  if (s.me == knoslot) {
    if (const int slot = slotofalias(s.tables, textof(s.door.alias)); slot >= 0) s.me = static_cast<std::int16_t>(slot);
  }
}

}  // namespace grimstay
