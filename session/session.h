#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "common/log.h"
#include "common/store.h"
#include "common/tables.h"
#include "dropfile/doorinfo.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/random.h"
#include "platform/textout.h"
#include "session/colours.h"

namespace grimstay {

// Everything one visit of the door works on: the tables, the caller, and the
// services that reach the outside world.
struct Session {
  Session(Console& console, Clock& clock, Random& random, FileSystem& files, TextOut& errors)
      : console(console),
        clock(clock),
        random(random),
        files(files),
        errors(errors),
        store(files),
        log(store, files, clock, errors, "grimstay") {}

  Tables tables;
  DoorInfo door;
  std::int16_t me = knoslot;  // the caller's slot
  int today = 0;              // day of the month read at start-up
  std::string startdir;       // working directory at start-up
  std::int16_t sysoplevel = SYSOPLEVEL;  // the level from which the operator keys open
  int node = 0;                          // the BBS's node, 0 when unknown
  std::int64_t started = 0;              // when the visit began, in seconds
  Colours colour;             // empty texts until start-up fills the slots
  // Set when a refresh finds that another node's caller killed this one;
  // the next hotel cycle tells him so.
  bool killedmeanwhile = false;

  Console& console;
  Clock& clock;
  Random& random;
  FileSystem& files;
  TextOut& errors;  // the operator's side: standard error
  Store store;      // the data files, in the data directory start-up found
  GameLog log;      // the operator's log in the data directory
  std::unique_ptr<FileLock> visitmark;  // this visit's mark in the data directory, while it lasts

  PLAYER& self() { return tables.player[me]; }
  const PLAYER& self() const { return tables.player[me]; }
  // The caller's room: where his slot stands.
  std::int16_t here() const { return self().location; }
  // The name of a room, or of room 0 for a number outside the map.
  const char* roomname(int number) const { return tables.rooms[isroom(number) ? number : 0].roomname; }
};

// The last slot whose name is the alias; none when no slot has it.
std::optional<int> slotofalias(const Tables& tables, const std::string& alias);

}  // namespace grimstay
