#pragma once
#include <algorithm>
#include <cstring>
#include <string>

#include "common/map.h"
#include "door/dropfile.h"
#include "door/session.h"
#include "platform/files.h"
#include "platform/random.h"
#include "tests/support/scripted_console.h"

namespace grimstay {

// The bytes a text goes out as: every "\n" becomes CR LF.
inline std::string crlf(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += "\r\n";
    else out += c;
  }
  return out;
}

// A session over small hand-made tables, for running one screen at a time:
// a scripted caller, a fake clock, the real map, and no data files.
struct TestGame {
  explicit TestGame(bool ansi = false) {
    buildmap(session.tables.rooms);
    session.colour = colourslots(ansi);
    session.today = clock.day;
  }

  // Puts a player into a slot: in play, alive, in the given room.
  PLAYER& addplayer(int slot, const char* name, int room) {
    PLAYER& p = session.tables.player[slot];
    p = PLAYER{};
    p.location = static_cast<std::int16_t>(room);
    p.status = 1;
    p.used = 1;
    p.moves = 50;
    p.day = static_cast<std::int16_t>(clock.day);
    std::memset(p.playername, 0, sizeof p.playername);
    std::memcpy(p.playername, name, std::min(std::strlen(name), sizeof p.playername - 1));
    return p;
  }

  // Makes the caller the player of a slot, standing where that player stands.
  void playas(int slot) {
    setalias(session.door, textof(session.tables.player[slot].playername));
    session.me = static_cast<std::int16_t>(slot);
    session.here = session.tables.player[slot].location;
  }

  FakeClock clock;
  ScriptedConsole console{clock};
  Random random;
  PosixFileSystem files;
  StringOut errors;
  Session session{console, clock, random, files, errors};
};

}  // namespace grimstay
