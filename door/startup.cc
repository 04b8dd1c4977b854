#include "door/startup.h"

#include <string>

#include "common/filenames.h"
#include "common/map.h"
#include "common/rules.h"
#include "door/farewell.h"
#include "visit/prompts.h"

namespace grimstay {
namespace {

// The first line of path.gs as read in text mode: at most kpathcapacity
// characters, the line end included when it comes within them.
Result<std::string> readpathfile(FileSystem& files) {
  auto opened = files.opentext(kpathfile);
  if (!opened.ok()) return opened.status();
  TextFile& file = **opened;
  std::string line;
  for (int c = file.get(); c != -1 && line.size() < kpathcapacity; c = file.get()) {
    line.push_back(static_cast<char>(c));
    if (c == '\n') break;
  }
  return line;
}

// Enters the data directory named in path.gs. A directory that cannot be
// entered is not reported: the data files are then looked for in the start
// directory. Either way the store is given the directory it works in.
void enterdatadirectory(Session& s, const std::string& named) {
  if (s.files.changedirectory(named).ok()) {
    s.store.setdirectory(s.files.currentdirectory().valueor(""));
  } else {
    s.store.setdirectory(s.startdir);
  }
}

void identifycaller(Session& s) {
  for (int slot = 0; slot < kslotcount; ++slot) {
    if (textof(s.tables.player[slot].playername) == textof(s.door.alias)) s.me = static_cast<std::int16_t>(slot);
  }
}

StartupEnd endwith(int status, Status cause) { return StartupEnd{false, status, std::move(cause)}; }

}  // namespace

void dailygrant(Session& s) {
  PLAYER& p = s.self();
  if (p.day != s.today) {
    p.moves = kdailymoves;
    p.stop = 0;
    p.day = static_cast<std::int16_t>(s.today);
  }
}

StartupEnd startup(Session& s, const Result<DropFile>& drop) {
  if (!drop.ok()) {
    say(s, "\nData file not found\n\n");
    s.console.flush();
    s.errors << "Abnormal program termination\r\n";
    return endwith(3, drop.status());
  }
  s.door = drop->info;
  // Only the return at the farewell uses startdir; a working directory that
  // cannot be read leaves it empty and the door where it is.
  s.startdir = s.files.currentdirectory().valueor("");
  auto datadir = readpathfile(s.files);
  if (!datadir.ok()) {
    say(s, "There is a problem");
    return endwith(0, datadir.status());
  }
  enterdatadirectory(s, *datadir);
  s.today = s.clock.dayofmonth();
  buildmap(s.tables.rooms);
  // The three files are read together under the lock, so that they come
  // from one save; finding the caller needs nothing else from the disk.
  const Loaded loaded = s.store.load(s.tables);
  if (!loaded.unlocked.ok()) {
    s.errors << "grimstay: could not lock " << loaded.unlocked.message() << "; the data files were read without the lock\n";
  }
  if (!loaded.objects) {
    // The game's own words, kept letter for letter on purpose: "rooms.gs"
    // and "re initialize" included.
    say(s, "oh oh...no object file found...erase rooms.gs and re initialize..");
    return endwith(farewell(s, false), Status::error(s.store.pathof(kobjectsfile), "cannot be opened"));
  }
  if (!loaded.players) {
    say(s, "oh oh...no player file found...must re initialize..");
    return endwith(farewell(s, false), Status::error(s.store.pathof(kplayersfile), "cannot be opened"));
  }
  identifycaller(s);
  dailygrant(s);
  if (!loaded.squelsuncreated.ok()) {
    s.errors << "grimstay: could not create " << loaded.squelsuncreated.message()
             << "; the default squeals are kept in memory\n";
  }
  s.colour = colourslots(s.door.ansi != 0);
  return {};
}

}  // namespace grimstay
