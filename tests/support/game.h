#pragma once
#include <algorithm>
#include <cstring>
#include <string>

#include "common/map.h"
#include "common/store.h"
#include "dropfile/dropfile.h"
#include "door/visit.h"
#include "platform/random.h"
#include "tests/support/memory_files.h"
#include "tests/support/scripted_console.h"
#include "session/session.h"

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
// a scripted caller, a fake clock, the real map, and a data directory in
// memory (kdatadir). The data files there start empty of players and
// objects, and the visit has read them; what a test then puts into the
// tables is the visit's view, which its commits write out.
inline constexpr const char* kdatadir = "/bbs/grimdir";

struct TestGame {
  // disk, when given, is shared with other games (several visits of one
  // BBS); otherwise the game has a disk of its own.
  explicit TestGame(bool ansi = false, MemoryFileSystem* disk = nullptr) : files(disk ? *disk : owndisk) {
    files.makedirectory("/bbs").ignore();
    files.makedirectory(kdatadir).ignore();
    session.store.setdirectory(kdatadir);
    const std::string datadir = kdatadir;
    if (!files.get(datadir + "/players.gs")) {
      const Tables empty;
      files.put(datadir + "/players.gs", playersimage(empty));
      files.put(datadir + "/objects.gs", objectsimage(empty));
      files.put(datadir + "/squel.gs", squelsimage(empty));
    }
    session.store.load(session.tables);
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

  // Makes the caller the player of a slot.
  void playas(int slot) {
    setalias(session.door, textof(session.tables.player[slot].playername));
    session.me = static_cast<std::int16_t>(slot);
  }

  // Puts a file into the data directory.
  void putfile(const std::string& name, std::string bytes) { files.put(std::string(kdatadir) + "/" + name, std::move(bytes)); }

  MemoryFileSystem owndisk;
  MemoryFileSystem& files;
  FakeClock clock;
  ScriptedConsole console{clock};
  Random random;
  StringOut errors;
  Session session{console, clock, random, files, errors};
};

// A whole visit from a CHAIN.TXT-style door information file.
inline int runchainvisit(Session& s, const char* doorpath) {
  return runvisit(s, readdropfile(s.files, doorpath, DropFormat::chain));
}

}  // namespace grimstay
