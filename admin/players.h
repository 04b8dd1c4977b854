#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "common/tables.h"
#include "platform/status.h"

namespace grimstay {

// A player is a slot from 0 to 39 whose location is not 0; slot 40, the slot
// of callers without one, never holds a player.
inline bool inplay(const Tables& t, int slot) {
  return slot >= 0 && slot < ktakeableslots && t.player[slot].location != 0;
}

// The numbers of the objects a slot carries, in order.
std::vector<int> carriedobjects(const Tables& t, int slot);
// How many objects of a type (0 weapons, 1 defences, by their numbers) a slot carries.
int carriedcount(const Tables& t, int slot, int type);

// Whether the game's new-target draw has anyone to give the player in a slot:
// it draws among the slots in play from 0 up to the first that is not.
bool hassomeonetohunt(const Tables& t, int slot);

// "45 Ballroom": a room's number and name (the tables' map must be built);
// a number outside the map is said to be no room.
std::string roomtext(const Tables& t, int room);

// The player an operator means by a slot number or a name, as typed: a
// number is a slot, anything else a name, compared exactly as the door
// compares it, letter case included (of several slots with the name, the
// last, which is the one the door plays). The error's reason is one line
// saying why there is no such player.
Result<int> findplayer(const Tables& t, std::string_view which);

// The players in play as a table, a heading and a line each: slot, name,
// room, kills, alive or dead, moves left, day of the last grant, target and
// what he carries. Names are shown as the operator's terminal may show them.
std::string listplayers(const Tables& t);
// Every field of one player, one a line, with what it means.
std::string showplayer(const Tables& t, int slot);

}  // namespace grimstay
