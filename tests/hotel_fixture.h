#pragma once
#include <cstring>
#include <string>

#include "platform/random.h"
#include "tests/support/game.h"

namespace grimstay {

// Places object i: lying in room `location` (select 0) or carried by slot
// `location` (select 1).
inline OBJECT& putobject(TestGame& game, int i, const char* name, int type, int location, int select = 0) {
  OBJECT& o = game.session.tables.object[i];
  o = OBJECT{};
  std::strncpy(o.objname, name, sizeof o.objname - 1);
  o.type = static_cast<std::int16_t>(type);
  o.location = static_cast<std::int16_t>(location);
  o.select = static_cast<std::int16_t>(select);
  return o;
}

// A clock reading at which newtarget's draw over n slots falls on slot r:
// newtarget seeds the generator with the low 16 bits of the seconds.
inline std::int64_t clockfor(int n, int r, std::int64_t from = 1'000'000) {
  for (std::int64_t t = from;; ++t) {
    Random draw;
    draw.seed(static_cast<std::uint32_t>(t & 0xffff));
    if (draw.next() % n == r) return t;
  }
}

// Two built-in style players hunting each other: the caller Big Bomber in
// slot 0 in the Lobby (room 10), his target Red Ryder in slot 1 in room 33.
struct HotelGame {
  explicit HotelGame(bool ansi = false) : game(ansi) {
    game.addplayer(0, "Big Bomber", 10).target = 1;
    game.addplayer(1, "Red Ryder", 33).target = 0;
    game.playas(0);
  }
  PLAYER& me() { return game.session.self(); }
  PLAYER& slot(int i) { return game.session.tables.player[i]; }
  OBJECT& object(int i) { return game.session.tables.object[i]; }

  TestGame game;
  Session& s = game.session;
  ScriptedConsole& console = game.console;
};

}  // namespace grimstay
