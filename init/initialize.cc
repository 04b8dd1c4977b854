#include "init/initialize.h"

#include <cstring>
#include <string>

#include "common/filenames.h"
#include "common/store.h"

namespace grimstay {
namespace {

// The door reads at most this many characters of path.gs.
inline constexpr std::size_t kpathcapacity = 79;

struct ObjectKind {
  const char* name;
  std::int16_t type;
  std::int16_t id;
};

// Object slots in groups of 25, in slot order.
constexpr ObjectKind kkinds[8] = {
    {"pistol", 0, 1},   {"flamethrower", 0, 2}, {"gas sprayer", 0, 3},   {"knife", 0, 4},
    {"shield", 1, 4},   {"gas mask", 1, 3},     {"asbestos suit", 1, 2}, {"flak jacket", 1, 1},
};

std::string joined(const std::string& directory, const std::string& name) {
  return directory + kseparator + name;
}

void fillobjects(Tables& t, Random& random) {
  for (int slot = 0; slot < kobjectcount; ++slot) {
    OBJECT& o = t.object[slot];
    const ObjectKind& kind = kkinds[slot / 25];
    std::strcpy(o.objname, kind.name);
    o.select = 0;
    o.type = kind.type;
    o.ID = kind.id;
    o.location = static_cast<std::int16_t>(random.next() / 340);
  }
}

void fillbuiltinplayer(PLAYER& p, const char* name, std::int16_t target, Random& random) {
  std::strcpy(p.playername, name);
  p.location = static_cast<std::int16_t>(random.next() / 340 + 1);
  p.target = target;
  p.status = 1;
  p.used = 1;
}

class Initializer {
 public:
  Initializer(Console& console, Clock& clock, Random& random, FileSystem& files, TextOut& errors)
      : console_(console), clock_(clock), random_(random), files_(files), errors_(errors) {}

  int initialize() {
    random_.seed(static_cast<std::uint32_t>(clock_.seconds()));
    auto current = files_.currentdirectory();
    if (!current) {
      errors_ << "initgs: cannot read the working directory; nothing was changed\n";
      return 1;
    }
    const std::string path = joined(*current, kdatadirname);
    // The door reads path.gs back in text mode, 79 characters at most: a
    // longer path would be cut short, and a line end, CR or Ctrl-Z in it
    // would end or change it. Either way no caller could ever reach the game.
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
    files_.removefile(joined(path, ksquelfile));
    if (!files_.writefile(kpathfile, path)) {
      console_.print("There is a problem");
      return 0;
    }
    files_.makedirectory(path);
    console_.print("\nThe Current directory is " + *current + "\n");
    for (const char* name : {kinstructfile, kmapfiles[0], kmapfiles[1], kmapfiles[2], kmapfiles[3]}) {
      files_.renamefile(joined(*current, name), joined(path, name));
    }
    files_.changedirectory(path);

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
    files_.changedirectory(*current);
    return 0;
  }

 private:
  // Writes objects.gs, shows the objects' rooms, then writes players.gs, all
  // under the data directory's exclusive lock, so that no door on another
  // node reads them half-made. The rooms are shown only once objects.gs is
  // made: an objects.gs that cannot be made is "Something is wrong" alone.
  // The lock is given up on return, before any wait for a key.
  bool writedatafiles(Tables& tables) {
    FileError error;
    auto lock = lockdatafiles(files_, LockMode::exclusive, error);
    if (!lock) {
      errors_ << "initgs: cannot lock " << error.file << ": " << error.reason << "\n";
      return false;
    }
    if (!writedatafile(kobjectsfile, objectsimage(tables))) return false;
    std::string rooms;
    for (int slot = 1; slot < kobjectcount; ++slot) rooms += std::to_string(tables.object[slot].location) + "    ";
    console_.print(rooms);
    fillbuiltinplayer(tables.player[1], "Red Ryder", 0, random_);
    fillbuiltinplayer(tables.player[0], "Big Bomber", 1, random_);
    return writedatafile(kplayersfile, playersimage(tables));
  }

  bool writedatafile(const char* name, const std::string& bytes) {
    NewFile file{name, bytes};
    auto error = replacefiles(files_, {&file, 1}, std::nullopt);
    if (error) errors_ << "initgs: cannot write " << error->file << ": " << error->reason << "\n";
    return !error;
  }

  Console& console_;
  Clock& clock_;
  Random& random_;
  FileSystem& files_;
  TextOut& errors_;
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
