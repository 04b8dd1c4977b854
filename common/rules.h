#pragma once
#include <cstdint>

#include "common/tables.h"
#include "platform/clock.h"
#include "platform/random.h"

namespace grimstay {

// The moves a player is given each day, and a new player on registering.
inline constexpr std::int16_t kdailymoves = 50;

// The day's grant, once a day: a player whose last grant was another day
// than today gets kdailymoves fresh moves and no true squeals yet. Returns
// whether it was given.
bool grantday(PLAYER& player, int today);

// The moves a dead player pays to be revived as he enters the hotel.
inline constexpr int krevivecost = 2;

// The most weapons, and the most defences, a player carries at once.
inline constexpr int kweaponlimit = 2;
inline constexpr int kdefencelimit = 2;
// The limit of objects of a type: 0 weapons, 1 defences.
inline constexpr int carrylimit(int type) { return type == 0 ? kweaponlimit : kdefencelimit; }

// Squeals: reading the file costs moves; a true squeal pays moves and a false
// one costs them; a true squeal that brings the day's count (stop) to the
// limit is refused.
inline constexpr int ksquealreadcost = 2;
inline constexpr int ktruesquealpay = 2;
inline constexpr int kfalsesquealcost = 1;
inline constexpr int ktruesqueallimit = 3;

// The room a new player starts in: the Lobby.
inline constexpr std::int16_t klobby = 10;

// The kinds of the objects. The numbers decide the kind: the initializer lays
// the objects out in these groups of 25 and the attack finds weapons and
// defences by their numbers alone. A weapon and a defence with the same ID
// are a matching pair: that defence stops that weapon. Number 0 is built
// with the pistols but is never an object of the game.
struct ObjectKind {
  const char* name;
  std::int16_t type;  // 0 weapon, 1 defence
  std::int16_t ID;
  int first, last;  // the object numbers of the kind
};

inline constexpr int kkindsize = 25;
inline constexpr ObjectKind kobjectkinds[kobjectcount / kkindsize] = {
    {"pistol", 0, 1, 0, 24},           {"flamethrower", 0, 2, 25, 49}, {"gas sprayer", 0, 3, 50, 74},
    {"knife", 0, 4, 75, 99},           {"shield", 1, 4, 100, 124},     {"gas mask", 1, 3, 125, 149},
    {"asbestos suit", 1, 2, 150, 174}, {"flak jacket", 1, 1, 175, 199},
};

// The kind of object number 0 to 199.
inline const ObjectKind& kindofobject(int number) { return kobjectkinds[number / kkindsize]; }
// The weapons of weapon key 1 to 4, and the defences that stop them.
const ObjectKind& weaponkind(int key);
const ObjectKind& defenceagainst(int key);

// Seeds the generator from the clock as the door does before a draw of its
// own (registration, a new target): the low 16 bits of the seconds.
void seedfromclock(Random& random, Clock& clock);

// A random room for a player (a fresh built-in one, a victim): R / 340 + 1,
// rooms 1 to 97. Rooms 98 and 99 are never drawn; that is the game's rule.
std::int16_t randomplayerroom(Random& random);
// A random room for an object of a fresh game: R / 340, rooms 0 to 96. An
// object drawn into room 0 lies where nobody can ever reach it.
std::int16_t randomobjectroom(Random& random);

// The new-target rule: the players in play fill the slots from 0 upward, so
// n counts them up to the first slot not in play; draws R and takes R mod n,
// and a draw that falls on the hunter himself gives slot me - 2 (the lowest
// other slot where that is below 0). The remap favours the slot two below
// the hunter; that is the game's rule. The caller seeds the generator first.
// When nobody but the hunter can be drawn (a damaged players.gs), the draw is
// still made and his old target is kept.
std::int16_t drawnewtarget(const Tables& tables, int me, Random& random);

}  // namespace grimstay
