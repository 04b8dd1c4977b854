#pragma once
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "common/tables.h"
#include "common/visits.h"
#include "platform/files.h"

namespace grimstay {

// A door's visit mark in the data directory: its process and what it says
// (nothing while a door that has just started has not written it yet).
struct MarkFound {
  int pid = 0;
  std::optional<VisitMark> mark;
};

struct Visits {
  std::vector<MarkFound> running;  // marks held by their doors, by node and process
  std::vector<MarkFound> ended;    // marks of visits that ended (a door killed), removed now
};

// The visits running now, from the marks in the data directory: a mark its
// door holds belongs to a running visit; one that can be locked belongs to a
// visit that has ended, whatever it says, and is removed. Fails only when
// the directory cannot be listed.
Result<Visits> findvisits(FileSystem& files, const std::string& datadir);

// The slots whose visits run now.
std::set<int> playingslots(const Visits& visits);

// The running visits as a table: node, process, slot, alias, room (from the
// tables), since when (local time).
std::string listvisits(const Tables& tables, const Visits& visits);

}  // namespace grimstay
