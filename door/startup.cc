#include "door/startup.h"

#include <cstring>
#include <string>

#include "common/filenames.h"
#include "common/map.h"
#include "common/store.h"
#include "door/farewell.h"
#include "door/prompts.h"

namespace grimstay {
namespace {

inline constexpr int kdailymoves = 50;
inline constexpr std::size_t kpathlinecapacity = 79;

// The first line of path.gs as read in text mode: at most 79 characters, the
// line end included when it comes within them.
std::optional<std::string> readpathfile(FileSystem& files) {
  auto file = files.opentext(kpathfile);
  if (!file) return std::nullopt;
  std::string line;
  for (int c = file->get(); c != -1 && line.size() < kpathlinecapacity; c = file->get()) {
    line.push_back(static_cast<char>(c));
    if (c == '\n') break;
  }
  return line;
}

void identifycaller(Session& s) {
  for (int slot = 0; slot < kslotcount; ++slot) {
    if (textof(s.tables.player[slot].playername) == textof(s.door.alias)) s.me = static_cast<std::int16_t>(slot);
  }
}

}  // namespace

void dailygrant(Session& s) {
  PLAYER& p = s.self();
  if (p.day != s.today) {
    p.moves = kdailymoves;
    p.stop = 0;
    p.day = static_cast<std::int16_t>(s.today);
  }
}

std::optional<int> startup(Session& s, const std::optional<DropFile>& drop) {
  if (!drop) {
    say(s, "\nData file not found\n\n");
    s.console.flush();
    s.errors << "Abnormal program termination\r\n";
    return 3;
  }
  s.door = drop->info;
  s.startdir = s.files.currentdirectory().value_or("");
  auto datadir = readpathfile(s.files);
  if (!datadir) {
    say(s, "There is a problem");
    return 0;
  }
  s.files.changedirectory(*datadir);
  s.today = s.clock.dayofmonth();
  buildmap(s.tables.rooms);
  // The three files are read together under the lock, so that they come
  // from one save; finding the caller needs nothing else from the disk.
  const Loaded loaded = loadtables(s.files, s.tables);
  if (loaded.unlocked) {
    s.errors << "grimstay: could not lock " << loaded.unlocked->file << ": " << loaded.unlocked->reason
             << "; the data files were read without the lock\n";
  }
  if (!loaded.objects) {
    say(s, "oh oh...no object file found...erase rooms.gs and re initialize..");
    return farewell(s, false);
  }
  if (!loaded.players) {
    say(s, "oh oh...no player file found...must re initialize..");
    return farewell(s, false);
  }
  identifycaller(s);
  s.here = s.self().location;
  dailygrant(s);
  if (loaded.squelsuncreated) {
    s.errors << "grimstay: could not create " << loaded.squelsuncreated->file << ": "
             << loaded.squelsuncreated->reason << "; the default squeals are kept in memory\n";
  }
  s.colour = colourslots(s.door.ansi != 0);
  return std::nullopt;
}

std::optional<int> startup(Session& s, const char* doorpath) {
  return startup(s, readdropfile(s.files, doorpath, DropFormat::chain));
}

}  // namespace grimstay
