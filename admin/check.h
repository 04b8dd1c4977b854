#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/tables.h"

namespace grimstay {

// One thing wrong with a game: where (a field of a record, "players[3].weop",
// "objects[17].location", "squeals[2].player", or a file, "players.gs") and
// what. Records are named by their numbers: slots 0 to 40, objects 1 to
// 199, squeal entries 1 to 10.
struct Problem {
  std::string place;
  std::string text;
  std::string line() const { return place + ": " + text; }
};

// The sizes of the three data files; nothing for a file that is missing.
struct FileSizes {
  std::optional<std::uint64_t> players, objects, squels;
};

// Every field of every record against its range, and the game's
// invariants: a carried object's carrier in play, each player's weop and
// defs equal to the weapons and defences he carries, no more than two of
// each, targets in play, squeals about slots and rooms that exist, no slot
// in play that the register would hand out again, no name a terminal would
// act on. In the order of the records.
std::vector<Problem> checkrecords(const Tables& tables);

// The data files' sizes: players.gs 41 records, objects.gs 199, squel.gs 10
// (a squel.gs that is missing is no problem: the door creates it).
std::vector<Problem> checkfiles(const FileSizes& sizes);

// What check finds: the files, then the records.
std::vector<Problem> checkgame(const Tables& tables, const FileSizes& sizes);

}  // namespace grimstay
