#pragma once
// A small game for gsadmin's tests, in memory and on disk.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "admin/check.h"
#include "admin/command.h"
#include "common/map.h"
#include "common/rules.h"
#include "common/store.h"
#include "tests/support/datafiles.h"
#include "tests/support/scripted_console.h"
#include "tests/support/tempdir.h"

namespace grimstay {

inline void nameslot(PLAYER& p, const std::string& name) {
  std::memset(p.playername, 0, sizeof p.playername);
  std::memcpy(p.playername, name.data(), name.size());
}

inline PLAYER& addplayer(Tables& t, int slot, const std::string& name, int room, int target, int kills) {
  PLAYER& p = t.player[slot];
  p = PLAYER{};
  nameslot(p, name);
  p.location = static_cast<std::int16_t>(room);
  p.target = static_cast<std::int16_t>(target);
  p.kills = static_cast<std::int16_t>(kills);
  p.status = 1;
  p.moves = 40;
  p.day = 15;
  p.used = 1;
  return p;
}

// Gives object `number` to a slot, counting it in his weop or defs.
inline void give(Tables& t, int number, int slot) {
  t.object[number].select = 1;
  t.object[number].location = static_cast<std::int16_t>(slot);
  if (kindofobject(number).type == 0) ++t.player[slot].weop;
  else ++t.player[slot].defs;
}

// Four players in slots 0 to 3, every check passing: Big Bomber (slot 0,
// room 5, 3 kills, a pistol and a flak jacket), Red Ryder (slot 1, dead,
// room 12, a flamethrower), Alice (slot 2, room 10, 3 kills) and Bob (slot
// 3, room 10), each hunting another; every other object lying in a room,
// names with bytes after their NUL; four squeals. The map is built.
inline Tables smallgame() {
  Tables t;
  buildmap(t.rooms);
  for (int number = 1; number < kobjectcount; ++number) {
    OBJECT& o = t.object[number];
    const ObjectKind& kind = kindofobject(number);
    std::strcpy(o.objname, kind.name);
    o.objname[28] = static_cast<char>(number % 5);  // after the NUL: part of the file's image
    o.type = kind.type;
    o.ID = kind.ID;
    o.location = static_cast<std::int16_t>(number % 97);
  }
  addplayer(t, 0, "Big Bomber", 5, 1, 3);
  addplayer(t, 1, "Red Ryder", 12, 2, 1).status = 0;
  addplayer(t, 2, "Alice", 10, 0, 3).moves = 20;
  addplayer(t, 3, "Bob", 10, 1, 0);
  t.player[2].playername[60] = 'x';  // after the NUL
  give(t, 3, 0);
  give(t, 180, 0);
  give(t, 30, 1);
  t.nark[1] = SQUEL{1, 0, 5};
  t.nark[2] = SQUEL{2, 1, 55};
  t.nark[3] = SQUEL{0, 3, 78};
  t.nark[4] = SQUEL{1, 2, 10};
  return t;
}

// The lines check or repair prints of its problems or mends.
inline std::vector<std::string> linesof(const std::vector<Problem>& problems) {
  std::vector<std::string> out;
  for (const Problem& p : problems) out.push_back(p.line());
  return out;
}

// Two byte images alike, or where they first differ (not the whole images,
// which run to kilobytes).
inline testing::AssertionResult samebytes(const std::string& actual, const std::string& expected) {
  if (actual == expected) return testing::AssertionSuccess();
  std::size_t at = 0;
  while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) ++at;
  const auto byte = [](const std::string& s, std::size_t i) {
    return i < s.size() ? std::to_string(static_cast<unsigned char>(s[i])) : std::string("(end)");
  };
  return testing::AssertionFailure() << "the images (" << actual.size() << " and " << expected.size()
                                     << " bytes) differ first at byte " << at << ": " << byte(actual, at) << " instead of "
                                     << byte(expected, at);
}

// A BBS door directory with path.gs naming its data directory "grimdir",
// which holds a game's three files.
class GameOnDisk {
 public:
  explicit GameOnDisk(const Tables& game = smallgame()) {
    std::filesystem::create_directory(datadir());
    writebytes(dir.file("path.gs"), datadir());
    writedatafiles(datadir(), game);
  }

  std::string datadir() const { return (dir.path() / "grimdir").string(); }
  std::string data(const std::string& name) const { return datadir() + "/" + name; }
  std::string bytes(const std::string& name) const { return readbytes(data(name)); }

  // The three files' bytes, to compare a game before and after.
  std::string images() const { return bytes("players.gs") + "|" + bytes("objects.gs") + "|" + bytes("squel.gs"); }

  // The tables the files hold now.
  Tables tables() const {
    Tables t;
    buildmap(t.rooms);
    SystemFileSystem disk;
    Store store(disk, datadir());
    if (!store.refresh(t).ok()) throw std::runtime_error("cannot read " + datadir());
    return t;
  }

  // The game's log, "" when there is none.
  std::string log() const {
    return std::filesystem::exists(data("grimstay.log")) ? bytes("grimstay.log") : std::string();
  }

  TempDir dir;
};

// gsadmin run in this process on the real disk, with a fake clock.
struct AdminRun {
  int status = -1;
  std::string out, errors;
};

inline AdminRun rungsadmin(std::vector<std::string> args, FakeClock& clock, FileSystem& disk) {
  Random random;
  StringOut out, errors;
  AdminServices services{disk, clock, random, out, errors};
  std::vector<const char*> argv = {"gsadmin"};
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  const int status = rungsadmin(static_cast<int>(argv.size()), argv.data(), services);
  return {status, out.str(), errors.str()};
}

inline AdminRun rungsadmin(std::vector<std::string> args, FakeClock& clock) {
  SystemFileSystem disk;
  return rungsadmin(std::move(args), clock, disk);
}

}  // namespace grimstay
