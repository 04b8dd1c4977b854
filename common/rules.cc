/*
 * Gives the daily moves, looks up object kinds and draws random rooms and targets. The draws do
 * not seed the generator they are passed. seedfromclock does that as a separate step.
 */
#include "common/rules.h"

namespace grimstay {

bool grantday(PLAYER& p, int today) {
  if (p.day == today) return false;
  p.moves = kdailymoves;
  p.stop = 0;
  p.day = static_cast<std::int16_t>(today);
  return true;
}

const ObjectKind& weaponkind(int key) { return kobjectkinds[key - 1]; }

const ObjectKind& defenceagainst(int key) {
  const ObjectKind* found = &kobjectkinds[0];
  for (const ObjectKind& kind : kobjectkinds) {
    // Key 1 is the pistol with ID 1, so the flak jacket is found.
    if (kind.type == 1 && kind.ID == weaponkind(key).ID) found = &kind;
  }
  return *found;
}

void seedfromclock(Random& random, Clock& clock) {
  random.seed(static_cast<std::uint32_t>(clock.seconds() & 0xffff));
}

std::int16_t randomplayerroom(Random& random) { return static_cast<std::int16_t>(random.next() / 340 + 1); }

std::int16_t randomobjectroom(Random& random) { return static_cast<std::int16_t>(random.next() / 340); }

std::int16_t drawnewtarget(const Tables& t, int me, Random& random) {
  int n = 0;
  while (n < ktakeableslots && t.player[n].location != 0) ++n;
  const int draw = random.next();
  const int others = n - (me < n ? 1 : 0);
  // With n at 0 this return also keeps draw % n from dividing by zero.
  if (others <= 0) return t.player[me].target;
  int r = draw % n;
  // With n = 5 and me = 3, a draw of 13 gives 3, the hunter, and so slot 1.
  if (r == me) r = me >= 2 ? me - 2 : (me == 0 ? 1 : 0);
  return static_cast<std::int16_t>(r);
}

}  // namespace grimstay
