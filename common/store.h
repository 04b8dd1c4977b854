#pragma once
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "common/tables.h"
#include "platform/files.h"

namespace grimstay {

// The lock file in the data directory. Every change of the data files is made
// under it held exclusively, and every read under it held at least shared,
// so that several BBS nodes on one data directory never read files of two
// commits nor interleave two commits. It is never held across a wait for a
// key. Its first bytes count the commits made so far: a process that sees
// the count unchanged knows, without reading a data file, that nobody has
// committed since it last read or wrote them.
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
  Status unsettled;        // why a change another process broke off could not be finished
  Status squelsuncreated;  // why a missing squel.gs could not be created
};

// The game's data files in one data directory, read and written by path
// within it (an empty directory is the working directory). The files are the
// one truth that every node shares; the tables a visit holds are a view of
// them, read again whenever another process has committed since.
class Store {
 public:
  explicit Store(FileSystem& files, std::string directory = "") : files_(files), directory_(std::move(directory)) {}

  void setdirectory(std::string directory) { directory_ = std::move(directory); }
  const std::string& directory() const { return directory_; }
  // The path of a file of the data directory.
  std::string pathof(std::string_view name) const { return joinpath(directory_, name); }

  // Takes the data directory's lock, creating the lock file with the mode and
  // group of players.gs (or, before there is one, those of any new file).
  Result<std::unique_ptr<FileLock>> lock(LockMode mode);

  // Start-up's load of objects.gs, players.gs and squel.gs, all three from
  // one commit. A missing squel.gs is created, with the default squeals,
  // under the exclusive lock; since the shared lock must be given up for
  // that, the three files are then loaded again from scratch.
  Loaded load(Tables& tables);

  // Whether another process has committed since this store last read or
  // wrote the files. Reads no data file.
  bool changed();

  // Reads the three files into the tables again, when and only when another
  // process has committed since.
  Status refresh(Tables& tables);

  // One change of the game: under the exclusive lock, reads the files again
  // if another process has committed since, lets apply(tables) check and
  // change the tables as they are now, and commits every file whose image
  // apply changed, all of them or none. On failure the files are as they
  // were (or, past the journal, as the commit leaves them once the next
  // process finishes it) and the tables are read again at the next refresh.
  template <typename Apply>
  Status transact(Tables& tables, Apply&& apply);

  // As transact, but apply(tables) returns whether all three files are to
  // be written whole, changed or not: for the operator's tool, which mends
  // a data file of the wrong size and replaces the whole game. When it
  // returns false, only the files whose image changed are written.
  template <typename Apply>
  Status transactwhole(Tables& tables, Apply&& apply);

  // The farewell's save: all three files written from the files as they are
  // now, which hold every commit of this visit and of every other process.
  Status save(Tables& tables);

  // For a process that replaces the whole game (initgs) while it holds the
  // exclusive lock: drops what an interrupted commit left, so that nothing of
  // the old game is finished over the new one, and counts a commit, so that
  // every running visit reads the new game.
  Status beginreplacing(FileLock& lock);

 private:
  struct Images {
    std::string players, objects, squels;
    bool operator==(const Images&) const = default;
  };
  static Images imagesof(const Tables& tables);

  // Under the exclusive lock: finishes a commit broken off after its journal
  // and removes the temporaries of one broken off before.
  Status settle(FileLock& lock);
  Status removetemporaries();
  void syncdirectory();
  // Flushes the directory when a commit renamed files into it.
  void flushrenames();
  // Under the exclusive lock: settles, then reads the files again when
  // another process has committed since this store last saw them.
  Status catchup(FileLock& lock, Tables& tables);
  // Reads all three files into the tables from scratch; fails when
  // objects.gs or players.gs cannot be opened. A missing squel.gs reads as
  // the default squeals.
  Status reread(Tables& tables);
  // Writes the files whose images differ from before (all three when all is
  // set), counting the commit.
  Status commit(FileLock& lock, const Images& before, const Tables& tables, bool all);
  Status createsquels(FileLock& lock, Tables& tables);
  // Each load returns whether its file could be opened. A short file fills
  // the records it holds (a cut record only in part); the rest keep what
  // they held.
  bool loadobjects(Tables& tables);
  bool loadplayers(Tables& tables);
  // load() but for flushing the directory, which comes after the lock.
  Loaded loadunderlock(Tables& tables);
  bool readsquels(Tables& tables);
  bool journalpending();
  // The commit count in the lock file as it stands; empty before the first.
  std::string readcount();
  // Raises the commit count from current, the count the lock file holds.
  Status countcommit(FileLock& lock, const std::string& current);
  // A new data file gets the mode the operator gave players.gs.
  std::optional<FileMode> datafilemode();
  Status forget(Status failed) {
    seen_.reset();
    return failed;
  }

  FileSystem& files_;
  std::string directory_;
  // The commit count as this store last read or wrote the files; nothing
  // when it does not know.
  std::optional<std::string> seen_;
  bool renamed_ = false;  // a commit renamed files the directory has not flushed yet
  std::optional<FileMode> mode_;  // players.gs's, once known
};

template <typename Apply>
Status Store::transact(Tables& tables, Apply&& apply) {
  return transactwhole(tables, [&](Tables& now) {
    apply(now);
    return false;
  });
}

template <typename Apply>
Status Store::transactwhole(Tables& tables, Apply&& apply) {
  Status committed;
  {
    auto held = lock(LockMode::exclusive);
    if (!held.ok()) return forget(held.status());
    if (Status caught = catchup(**held, tables); !caught.ok()) return forget(caught);
    const Images before = imagesof(tables);
    const bool whole = apply(tables);
    committed = commit(**held, before, tables, whole);
  }
  // Once the lock is given up: the renames are in place for every reader
  // already, and flushing the directory only hurries them to the disk.
  flushrenames();
  return committed;
}

}  // namespace grimstay
