#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "common/commit.h"
#include "common/tables.h"
#include "platform/files.h"

namespace grimstay {

// The file images of the three data files, from the tables.
std::string playersimage(const Tables& tables);  // player[0..40]
std::string objectsimage(const Tables& tables);  // object[1..199]
std::string squelsimage(const Tables& tables);   // nark[1..10]

// What start-up's load of the three data files found.
struct Loaded {
  bool objects = false;  // objects.gs could be read
  bool players = false;  // players.gs could be read (only tried after objects.gs)
  Status unreadable;     // why objects.gs or players.gs could not be read
  // Why the files could not be read as one game (a broken-off commit that
  // could not be settled, a file that could not be read but is there): the
  // visit cannot go on, and nothing was changed.
  Status failed;
  Status unlocked;        // why the lock could not be had: the files were read without it
  Status creatingsquels;  // why a missing squel.gs could not be created
};

// A process's view of the game's data files in one data directory: the
// tables as it last read or wrote them, and the commit count they belong to.
// The files are the one truth that every node shares; the view is read again
// whenever another process has committed since, and every change is a
// transaction on the files as they are (common/commit.h tells how a commit
// is made). Paths are within the directory (an empty one is the working
// directory).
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
  // one commit, under the exclusive lock; a missing squel.gs is created with
  // the default squeals.
  Loaded load(Tables& tables);

  // Whether another process may have committed since this view last read or
  // wrote the files. Reads no data file.
  bool changed();

  // Reads the three files into the tables again, when and only when another
  // process has committed since.
  Status refresh(Tables& tables);

  // One change of the game: under the exclusive lock, reads the files again
  // if another process has committed since, lets apply(tables) check and
  // change the tables as they are now, and commits every file whose image
  // apply changed, all of them or none. apply may return a Status: a failed
  // one (a step of its own that could not be done, a change refused)
  // commits nothing and is returned. On failure the files are as they were
  // (or, past the journal, as the commit leaves them once the next process
  // finishes it) and the tables are read again at the next refresh.
  template <typename Apply>
  Status transact(Tables& tables, Apply&& apply) {
    return change(tables, std::forward<Apply>(apply), Writes::changed);
  }

  // As transact, but commits every file that does not hold the tables'
  // image, changed or not: a file of the wrong size or missing is written
  // whole, and a file that holds its image already is left as it is. For
  // the farewell's save, the operator's repair and the import of a game.
  template <typename Apply>
  Status rewrite(Tables& tables, Apply&& apply) {
    return change(tables, std::forward<Apply>(apply), Writes::differing);
  }

  // The farewell's save, from the files as they are now, which hold every
  // commit of this visit and of every other process.
  Status save(Tables& tables) {
    return rewrite(tables, [](Tables&) {});
  }

  // For a process that replaces the whole game (initgs), under the exclusive
  // lock: drops what a broken-off commit left, so that nothing of the old
  // game is finished over the new one, and counts a commit, so that every
  // running visit reads the new game.
  Status beginreplacing(FileLock& lock);

 private:
  enum class Writes { changed, differing };
  struct Images {
    std::string players, objects, squels;
  };
  static Images imagesof(const Tables& tables);

  template <typename Apply>
  Status change(Tables& tables, Apply&& apply, Writes writes);

  // The files' bytes as this view last read or wrote them; none for a file
  // that is not there.
  struct OnDisk {
    std::optional<std::string> players, objects, squels;
  };

  // Under a lock held: reads the commit count and the three files into the
  // tables from scratch. A missing squel.gs reads as the default squeals.
  Status read(Tables& tables);
  // Under the exclusive lock: settles a broken-off commit, then reads the
  // files again when another process has committed since this view last
  // saw them.
  Status catchup(FileLock& lock, Tables& tables);
  Result<std::uint64_t> readcount();
  // Raises the commit count by one. Under the lock, once caught up, the
  // count is the one this view read; otherwise it is read again.
  Status countcommit(FileLock& lock, std::optional<std::uint64_t> current);
  // Commits every file whose image differs from before, or, without
  // before, from what is on the disk.
  Status commit(FileLock& lock, const Tables& tables, const Images* before);
  // A new data file gets the mode the operator gave players.gs.
  std::optional<FileMode> datafilemode();
  Status forget(Status failed) {
    seen_.reset();
    return failed;
  }

  FileSystem& files_;
  std::string directory_;
  // The commit count as this view last read or wrote the files; nothing
  // when it does not know.
  std::optional<std::uint64_t> seen_;
  OnDisk ondisk_;
  std::optional<FileMode> mode_;  // players.gs's, once known
};

template <typename Apply>
Status Store::change(Tables& tables, Apply&& apply, Writes writes) {
  auto held = lock(LockMode::exclusive);
  if (!held.ok()) return forget(held.status());
  if (Status caught = catchup(**held, tables); !caught.ok()) return forget(caught);
  std::optional<Images> before;
  if (writes == Writes::changed) before = imagesof(tables);
  if constexpr (std::is_same_v<std::invoke_result_t<Apply, Tables&>, Status>) {
    // What apply did to the tables is not in the files: read them again.
    if (Status applied = apply(tables); !applied.ok()) return forget(applied);
  } else {
    apply(tables);
  }
  return commit(**held, tables, before ? &*before : nullptr);
}

}  // namespace grimstay
