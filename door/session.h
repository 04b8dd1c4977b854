#pragma once
#include <cstdint>
#include <string>

#include "common/tables.h"
#include "door/colours.h"
#include "door/doorinfo.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/random.h"
#include "platform/textout.h"

namespace grimstay {

// Everything one visit of the door works on: the tables, the caller, and the
// services that reach the outside world.
struct Session {
  Session(Console& console, Clock& clock, Random& random, FileSystem& files, TextOut& errors)
      : console(console), clock(clock), random(random), files(files), errors(errors) {}

  Tables tables;
  DoorInfo door;
  std::int16_t me = knoslot;  // the caller's slot
  std::int16_t here = 0;      // the caller's room
  int today = 0;              // day of the month read at start-up
  std::string startdir;       // working directory at start-up
  Colours colour;  // empty texts until start-up fills the slots

  Console& console;
  Clock& clock;
  Random& random;
  FileSystem& files;
  TextOut& errors;  // the operator's side: standard error

  PLAYER& self() { return tables.player[me]; }
  // The name of a room, or of room 0 for a number outside the map.
  const char* roomname(int number) const { return tables.rooms[isroom(number) ? number : 0].roomname; }
};

// The screens of a visit. Each screen function does its work and returns the
// screen that follows; one loop dispatches, so no screen calls the next.
enum class Screen {
  title,
  topkillers,
  mainmenu,
  instructions,
  maps,
  registration,
  ranking,
  squealmenu,
  checkstatus,
  enterhotel,
  hotel,
  farewell,
};

}  // namespace grimstay
