#pragma once
#include <cstdint>

#include "common/records.h"

namespace grimstay {

inline constexpr int kroomcount = 100;    // rooms 0 to 99; room 0 is "none"
inline constexpr int kslotcount = 41;     // slots 0 to 40
inline constexpr int ktakeableslots = 40;  // slots 0 to 39 can be taken by players
inline constexpr int knoslot = 40;        // the slot of a caller who has not registered
inline constexpr int kobjectcount = 200;  // entries 0 to 199; objects 1 to 199
inline constexpr int knarkcount = 11;     // entries 0 to 10; squeals 1 to 10

// The four tables of the game, all zero until filled.
struct Tables {
  ROOM rooms[kroomcount]{};
  PLAYER player[kslotcount]{};
  OBJECT object[kobjectcount]{};
  SQUEL nark[knarkcount]{};
};

// Numbers read from the data files are outside input: these tell whether one
// may index a table.
inline bool isroom(int number) { return number >= 0 && number < kroomcount; }
inline bool isslot(int number) { return number >= 0 && number < kslotcount; }

}  // namespace grimstay
