#include "door/startup.h"

#include <string>

#include "common/filenames.h"
#include "common/pathfile.h"
#include "common/map.h"
#include "common/names.h"
#include "common/rules.h"
#include "door/farewell.h"
#include "session/transaction.h"
#include "session/prompts.h"
#include "session/visitmark.h"

namespace grimstay {
namespace {

// Enters the data directory named in path.gs. A directory that cannot be
// entered is not reported to the caller: the data files are then looked for
// in the start directory, and the operator is told why. Either way the store
// is given the directory it works in; the log begins only in a data
// directory that was entered.
void enterdatadirectory(Session& s, const std::string& named) {
  const Status entered = s.files.changedirectory(named);
  if (entered.ok()) {
    s.store.setdirectory(s.files.currentdirectory().value_or(""));
    s.log.begin(s.node, textof(s.door.alias));
    return;
  }
  s.store.setdirectory(s.startdir);
  if (!named.empty() && named.back() == '\n') {
    s.errors << "grimstay: path.gs ends in a line end, so the directory it names cannot be entered; the data "
                "files are looked for in the start directory "
             << s.startdir << ". Remove the line end (initgs writes path.gs without one)\n";
  } else {
    s.errors << "grimstay: path.gs names " << entered.message() << "; the data files are looked for in the start "
             << "directory " << s.startdir << "\n";
  }
}

StartupEnd endwith(int status, Status cause) { return StartupEnd{false, status, std::move(cause)}; }

// Tells the operator, in the log and on standard error, of a data file that
// is missing or not whole.
void reportdatafile(Session& s, const char* name, std::uint64_t fullsize, bool opened, const Status& why) {
  const std::string path = s.store.pathof(name);
  std::string problem;
  if (!opened && !why.isnotfound()) {
    problem = why.message();
  } else if (!opened) {
    problem = path + " cannot be opened; run initgs in the start directory to set up a game";
  } else if (auto size = s.files.filesize(path); size.ok() && *size < fullsize) {
    problem = path + " holds " + std::to_string(*size) + " of its " + std::to_string(fullsize) +
              " bytes; the records it lacks read as empty";
  }
  if (problem.empty()) return;
  // The log first: where the operator's messages go into the log, the
  // message then finds its line there and is not written twice.
  s.log.write("problem " + quoted(problem));
  s.errors << "grimstay: " << problem << "\n";
}

}  // namespace

StartupEnd startup(Session& s, const Result<DropFile>& drop, DropFormat format) {
  if (!drop.ok()) {
    say(s, "\nData file not found\n\n");
    s.console.flush();
    s.errors << "Abnormal program termination\r\n";
    return endwith(3, drop.status());
  }
  s.door = drop->info;
  // The alias is compared, stored, shown and logged cleaned from here on;
  // the log, once begun, says what the drop file held.
  const std::string dropalias = textof(s.door.alias);
  const bool aliascleaned = cleanfield(s.door.alias);
  s.started = s.clock.seconds();
  // Every visit draws from a generator of its own time, so that the first
  // kill's room, drawn before anything else seeds the generator, is random too.
  s.random.seed(static_cast<std::uint32_t>(s.started));
  // Only the return at the farewell uses startdir; a working directory that
  // cannot be read leaves it empty and the door where it is.
  s.startdir = s.files.currentdirectory().value_or("");
  auto datadir = readpathfile(s.files, kpathfile);
  if (!datadir.ok()) {
    say(s, "There is a problem");
    s.errors << "grimstay: no path.gs in the start directory " << s.startdir << " (" << datadir.status().reason()
             << "); run initgs there to set up the game\n";
    return endwith(0, datadir.status());
  }
  enterdatadirectory(s, *datadir);
  s.log.write(std::string("start dropfile=") + formatname(format));
  if (aliascleaned) s.log.write("alias cleaned from=" + quoted(dropalias) + " (control bytes replaced by ?)");
  s.today = s.clock.dayofmonth();
  buildmap(s.tables.rooms);
  // The three files are read together under the lock, so that they come
  // from one commit; finding the caller needs nothing else from the disk.
  const Loaded loaded = s.store.load(s.tables);
  if (!loaded.unlocked.ok()) {
    s.errors << "grimstay: could not lock " << loaded.unlocked.message() << "; the data files were read without the lock\n";
  }
  if (!loaded.failed.ok()) {
    // Nothing was changed: the next door that can read the files finishes
    // what another door broke off.
    return endwith(farewell(s, loaded.failed, "read"), loaded.failed);
  }
  reportdatafile(s, kobjectsfile, kobjectsize * (kobjectcount - 1), loaded.objects, loaded.unreadable);
  if (!loaded.objects) {
    // The game's own words, kept letter for letter on purpose: "rooms.gs"
    // and "re initialize" included.
    say(s, "oh oh...no object file found...erase rooms.gs and re initialize..");
    return endwith(farewell(s, false), loaded.unreadable);
  }
  reportdatafile(s, kplayersfile, kplayersize * kslotcount, loaded.players, loaded.unreadable);
  if (!loaded.players) {
    say(s, "oh oh...no player file found...must re initialize..");
    return endwith(farewell(s, false), loaded.unreadable);
  }
  // The last slot that holds the caller's name is his; with none he works on slot 40.
  if (const auto slot = slotofalias(s.tables, textof(s.door.alias))) s.me = static_cast<std::int16_t>(*slot);
  if (!loaded.creatingsquels.ok()) {
    s.errors << "grimstay: could not create " << loaded.creatingsquels.message()
             << "; the default squeals are kept in memory\n";
  }
  s.colour = colourslots(s.door.ansi != 0);
  markvisit(s);
  try {
    commit(s, [&](Tables& t) { grantday(t.player[s.me], s.today); });
  } catch (const StoreFailed& failed) {
    return endwith(farewell(s, failed.status, failed.doing), failed.status);
  }
  return {};
}

}  // namespace grimstay
