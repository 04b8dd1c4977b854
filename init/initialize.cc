#include "init/initialize.h"

#include <cstring>
#include <string>

#include "common/filenames.h"
#include "common/rules.h"
#include "common/store.h"

namespace grimstay {
namespace {

std::string joined(const std::string& directory, const std::string& name) {
  return joinpath(directory, name);
}

// Every object slot from 0 gets its kind and a random room; slot 0 is built
// like the others but never written.
void fillobjects(Tables& t, Random& random) {
  for (int slot = 0; slot < kobjectcount; ++slot) {
    OBJECT& o = t.object[slot];
    const ObjectKind& kind = kindofobject(slot);
    std::strcpy(o.objname, kind.name);
    o.select = 0;
    o.type = kind.type;
    o.ID = kind.ID;
    o.location = randomobjectroom(random);
  }
}

void fillbuiltinplayer(PLAYER& p, const char* name, std::int16_t target, Random& random) {
  std::strcpy(p.playername, name);
  p.location = randomplayerroom(random);
  p.target = target;
  p.status = 1;
  p.used = 1;
}

class Initializer {
 public:
  Initializer(Console& console, Clock& clock, Random& random, FileSystem& files, TextOut& errors)
      : console_(console), clock_(clock), random_(random), files_(files), errors_(errors), store_(files) {}

  int initialize() {
    random_.seed(static_cast<std::uint32_t>(clock_.seconds()));
    auto current = files_.currentdirectory();
    if (!current.ok()) {
      errors_ << "initgs: cannot read the working directory; nothing was changed\n";
      return 1;
    }
    const std::string path = joined(*current, kdatadirname);
    // The door reads path.gs back in text mode, kpathcapacity characters at
    // most: a longer path would be cut short, and a line end, CR or Ctrl-Z in
    // it would end or change it. Either way no caller could ever reach the game.
    if (path.find_first_of("\n\r\x1a") != std::string::npos) {
      errors_ << "initgs: the working directory's path holds a line end, CR or Ctrl-Z, which the door cannot "
                 "read from path.gs; run initgs in another directory\n";
      return 1;
    }
    if (path.size() > kpathcapacity) {
      errors_ << "initgs: the data directory " << path << " is longer than " << kpathcapacity
              << " characters, which the door cannot read; run initgs in a shorter directory\n";
      return 1;
    }
    // Something other than a directory in the data directory's place would
    // have the data files written into this directory instead, with path.gs
    // naming what is no directory at all.
    if (files_.filemode(path).ok() && !files_.isdirectory(path)) {
      errors_ << "initgs: " << path << " is not a directory; move it away and run initgs again\n";
      return 1;
    }
    // A squel.gs that is not there needs no deleting.
    files_.removefile(joined(path, ksquelfile)).ignore();
    const bool newpathfile = files_.filemode(kpathfile).isnotfound();
    // Written beside itself and flushed with its directory, so that no game
    // is ever on the disk without the path.gs that names it.
    const NewFile pathfile{kpathfile, path};
    if (!replacefiles(files_, {&pathfile, 1}, std::nullopt).ok()) {
      console_.print("There is a problem");
      return 0;
    }
    if (Status made = files_.makedirectory(path); !made.ok() && !files_.isdirectory(path)) {
      // A path.gs made by this run goes again. One that was there already
      // named this same data directory, as this run is in its directory.
      if (newpathfile) files_.removefile(kpathfile).ignore();
      errors_ << "initgs: cannot make the data directory " << made.message() << "; nothing was changed\n";
      return 1;
    }
    // The data directory's own name goes to the disk before anything moves
    // into it: a text moved there is never lost to a power cut.
    if (Status synced = files_.syncdirectory(*current); !synced.ok()) {
      if (newpathfile) files_.removefile(kpathfile).ignore();
      errors_ << "initgs: cannot flush the directory " << synced.message() << "; nothing was set up\n";
      return 1;
    }
    console_.print("\nThe Current directory is " + *current + "\n");
    for (const char* name : {kinstructfile, kmapfiles[0], kmapfiles[1], kmapfiles[2], kmapfiles[3]}) {
      // A text that is missing, or already in the data directory, stays where it is.
      files_.renamefile(joined(*current, name), joined(path, name)).ignore();
    }
    // A data directory that cannot be entered gets nothing: the data files
    // are written wherever the working directory is, as initgs always has.
    files_.changedirectory(path).ignore();

    Tables tables;
    fillobjects(tables, random_);
    if (!writedatafiles(tables)) {
      console_.print("Something is wrong");
      console_.readkeyecho();
      return 0;
    }

    console_.print("\nprogram initialized\n");
    console_.print("Hit return>>>");
    console_.readkeyecho();
    // The program ends here all the same.
    files_.changedirectory(*current).ignore();
    return 0;
  }

 private:
  // Writes objects.gs, shows the objects' rooms, then writes players.gs, all
  // under the data directory's exclusive lock, so that no door on another
  // node reads them half-made, and as one commit, so that a machine stopped
  // on the way leaves the old game or the new one. The rooms are shown only
  // once objects.gs is written: an objects.gs that cannot be written is
  // "Something is wrong" alone, and a players.gs that cannot be written
  // leaves the new objects.gs in place. The lock is given up on return,
  // before any wait for a key.
  bool writedatafiles(Tables& tables) {
    auto lock = store_.lock(LockMode::exclusive);
    if (!lock.ok()) {
      errors_ << "initgs: cannot lock " << lock.status().message() << "\n";
      return false;
    }
    // Doors that are running read the new game at their next screen.
    if (Status begun = store_.beginreplacing(**lock); !begun.ok()) {
      errors_ << "initgs: cannot write " << begun.message() << "\n";
      return false;
    }
    Commit commit(files_, store_.directory(), std::nullopt);
    if (!written(commit.add(kobjectsfile, objectsimage(tables)))) return false;
    std::string rooms;
    for (int slot = 1; slot < kobjectcount; ++slot) rooms += std::to_string(tables.object[slot].location) + "    ";
    console_.print(rooms);
    fillbuiltinplayer(tables.player[1], "Red Ryder", 0, random_);
    fillbuiltinplayer(tables.player[0], "Big Bomber", 1, random_);
    const bool players = written(commit.add(kplayersfile, playersimage(tables)));
    return written(commit.apply()) && players;
  }

  bool written(const Status& step) {
    if (!step.ok()) errors_ << "initgs: cannot write " << step.message() << "\n";
    return step.ok();
  }

  Console& console_;
  Clock& clock_;
  Random& random_;
  FileSystem& files_;
  TextOut& errors_;
  Store store_;  // the data files in the working directory, entered or not
};

}  // namespace

int initgs(Console& console, Clock& clock, Random& random, FileSystem& files, TextOut& errors) {
  try {
    console.print("would you like to initialize?");
    char choice1 = console.readkeyecho();
    if (choice1 != 'Y' && choice1 != 'y') return 0;
    return Initializer(console, clock, random, files, errors).initialize();
  } catch (const LineDropped&) {
    // The console went away: whatever was done stays done; nothing is half written.
    return 0;
  }
}

}  // namespace grimstay
