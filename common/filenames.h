#pragma once
#include <cstddef>

namespace grimstay {

inline constexpr const char* kpathfile = "path.gs";
inline constexpr const char* kplayersfile = "players.gs";
inline constexpr const char* kobjectsfile = "objects.gs";
// "squel" is the game's own spelling: an existing game's squeals are found under it.
inline constexpr const char* ksquelfile = "squel.gs";
inline constexpr const char* kinstructfile = "instruct.gs";
inline constexpr const char* kmapfiles[4] = {"map1.gs", "map2.gs", "map3.gs", "map4.gs"};
inline constexpr const char* kdatadirname = "grimdir";

// How much of path.gs the door reads: initgs refuses a data directory whose
// path would not fit, since no caller could ever reach that game.
inline constexpr std::size_t kpathcapacity = 79;

}  // namespace grimstay
