/*
 * Builds a fixed sample game and keeps its tables in step with each other. The sample is filled in
 * by hand and then passed through makeconsistent, which derives types, IDs and the carried counts
 * instead of having them written out. The consistent test checks tables without changing them, and
 * counts through the same helper, so both agree on what being carried means.
 */
#include "fuzz/game.h"

#include <cstring>

#include "common/rules.h"

namespace grimstay {
namespace {

// The kind of each object number, as the initializer gives it.
std::int16_t typeof(int number) { return kindofobject(number).type; }
std::int16_t idof(int number) { return kindofobject(number).ID; }

// An object's location is its carrier's slot only while select is 1; otherwise it is a room, so
// both must be tested.
bool carries(const OBJECT& o, int slot) { return o.select == 1 && o.location == slot; }

int carried(const Tables& t, int slot, std::int16_t type) {
  int count = 0;
  for (int i = 1; i < kobjectcount; ++i) count += carries(t.object[i], slot) && t.object[i].type == type;
  return count;
}

}  // namespace

Tables basegame() {
  Tables t;
  const char* names[7] = {"Big Bomber", "Red Ryder", "Ann", "Bob", "Cat", "Dan", "Eve"};
  for (int slot = 0; slot < 7; ++slot) {
    PLAYER& p = t.player[slot];
    std::strcpy(p.playername, names[slot]);
    // The product and remainder come first: slot 6 gives 1 + 78 = 79.
    p.location = static_cast<std::int16_t>(1 + slot * 13 % 97);
    p.target = static_cast<std::int16_t>((slot + 1) % 7);
    p.kills = static_cast<std::int16_t>(slot);
    p.status = slot == 5 ? 0 : 1;
    p.moves = 50;
    p.day = 10;
    p.used = 1;
  }
  t.player[3].location = t.player[4].location;  // Bob stands with his target
  for (int i = 1; i < kobjectcount; ++i) {
    OBJECT& o = t.object[i];
    std::strcpy(o.objname, kindofobject(i).name);
    o.type = typeof(i);
    o.ID = idof(i);
    o.location = static_cast<std::int16_t>(i * 7 % 97);
  }
  // Assigning a whole record empties its name, so the names are copied in afterwards.
  for (int i : {3, 130}) t.object[i] = OBJECT{2, 1, {}, typeof(i), idof(i)};
  for (int i : {30, 40, 180}) t.object[i] = OBJECT{3, 1, {}, typeof(i), idof(i)};
  for (int i : {3, 130, 30, 40, 180}) std::strcpy(t.object[i].objname, i < 100 ? "weapon" : "defence");
  t.object[10].location = t.player[3].location;  // something to take where Bob stands
  t.nark[1] = SQUEL{1, 0, t.player[0].location};
  t.nark[2] = SQUEL{2, 1, 55};
  t.nark[3] = SQUEL{0, 3, 12};
  // Has to come last: weop and defs are counted from the objects handed out above.
  makeconsistent(t);
  return t;
}

// The first loop must finish before the second counts, since it may take objects from their
// carriers. There isslot comes before the player lookup, to keep a bad location from being used as
// an index.
void makeconsistent(Tables& t) {
  for (int i = 1; i < kobjectcount; ++i) {
    OBJECT& o = t.object[i];
    o.type = typeof(i);
    o.ID = idof(i);
    // Only a player carries things: a free slot carries nothing.
    o.select = o.select == 1 && isslot(o.location) && t.player[o.location].used == 1 ? 1 : 0;
  }
  for (int slot = 0; slot < kslotcount; ++slot) {
    t.player[slot].weop = static_cast<std::int16_t>(carried(t, slot, 0));
    t.player[slot].defs = static_cast<std::int16_t>(carried(t, slot, 1));
  }
}

bool consistent(const Tables& t) {
  for (int i = 1; i < kobjectcount; ++i) {
    const OBJECT& o = t.object[i];
    if (o.type != typeof(i) || o.ID != idof(i)) return false;
    if (o.select == 1 && !isslot(o.location)) return false;
  }
  for (int slot = 0; slot < kslotcount; ++slot) {
    if (t.player[slot].weop != carried(t, slot, 0) || t.player[slot].defs != carried(t, slot, 1)) return false;
  }
  return true;
}

}  // namespace grimstay
