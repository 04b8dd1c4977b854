#pragma once
#include "common/tables.h"

namespace grimstay {

// A game in progress with every kind of record in use: the two built-in
// players and five registered ones (one of them dead), objects lying about
// and some carried, and squeals; consistent, as play keeps a game.
Tables basegame();

// Makes tables consistent as play keeps them: every object's type and ID
// follow its number, only a slot that belongs to a player carries objects,
// and each player's weop and defs count the weapons and defences he carries.
void makeconsistent(Tables& t);

// What play keeps true of tables it started consistent: types and IDs
// follow the numbers, every carrier is a slot 0 to 40, and weop and defs
// count what each player carries.
bool consistent(const Tables& t);

}  // namespace grimstay
