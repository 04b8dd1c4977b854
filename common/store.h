#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "common/tables.h"
#include "platform/files.h"

namespace grimstay {

// The lock file in the data directory. Saves hold it exclusively and loads
// shared, so that several BBS nodes on one data directory never read files
// from two saves nor interleave two saves. It is never held across a wait
// for a key.
inline constexpr const char* klockfile = "grimstay.lock";

// The file images of the three data files, from the tables.
std::string playersimage(const Tables& tables);  // player[0..40]
std::string objectsimage(const Tables& tables);  // object[1..199]
std::string squelsimage(const Tables& tables);   // nark[1..10]

// What start-up's load of the three data files found.
struct Loaded {
  bool objects = false;    // objects.gs could be opened
  bool players = false;    // players.gs could be opened (only tried after objects.gs)
  Status unlocked;         // why the lock could not be had: the files were read without it
  Status squelsuncreated;  // why a missing squel.gs could not be created
};

// The game's data files in one data directory, read and written by name
// within it. An empty directory is the working directory.
class Store {
 public:
  explicit Store(FileSystem& files, std::string directory = "") : files_(files), directory_(std::move(directory)) {}

  void setdirectory(std::string directory) { directory_ = std::move(directory); }
  const std::string& directory() const { return directory_; }
  // The path of a file of the data directory.
  std::string pathof(std::string_view name) const { return joinpath(directory_, name); }

  // Takes the data directory's lock, creating the lock file with the mode of
  // players.gs (0664 when there is none).
  Result<std::unique_ptr<FileLock>> lock(LockMode mode);

  // Each load returns whether its file could be opened. A short file fills
  // the records it holds (a cut record only in part); the rest keep what
  // they held.
  bool loadobjects(Tables& tables);
  bool loadplayers(Tables& tables);
  // Fills nark[1..10] from squel.gs; when that cannot be opened, sets the
  // default squeals (about slots 0 and 1, as loaded) and creates the file,
  // which the caller does under the exclusive lock. Fails when the file had
  // to be created and could not be.
  Status loadsquels(Tables& tables);

  // Loads objects.gs, players.gs and squel.gs under the shared lock, so that
  // all three come from one save. A missing squel.gs is created, with the
  // default squeals, under the exclusive lock; since the shared lock must be
  // given up for that, the three files are then loaded again from scratch.
  Loaded load(Tables& tables);

  // Writes players.gs, objects.gs and squel.gs from the tables, all three or
  // none, under the exclusive lock.
  Status save(const Tables& tables);

 private:
  bool readsquels(Tables& tables);
  Status createsquels(Tables& tables);
  // A new data file gets the mode the operator gave players.gs.
  std::optional<FileMode> datafilemode();

  FileSystem& files_;
  std::string directory_;
};

}  // namespace grimstay
