// The commit of the data files, and the recovery of one broken off.
//
// Every change is made under the exclusive lock on grimstay.lock, in this
// order, so that a crash or a power cut at any moment leaves the files of the
// commit before or those after, never a mix, whatever the file system keeps
// of what was not flushed:
//
//   1. Each new file is written to a temporary beside it (its name, a dot and
//      a unique ending) and flushed.
//   2. With more than one file: the directory is flushed, so that the
//      temporaries' names are on the disk before any journal can name them;
//      then the journal, naming every rename, is written to a temporary,
//      flushed and renamed into place as grimstay.journal, and the directory
//      is flushed again, so that the journal is on the disk before anything
//      is renamed.
//   3. Each temporary is renamed over its file.
//   4. The directory is flushed: the renames are on the disk.
//   5. Only then is the journal removed.
//
// One file alone needs no journal: its temporary flushed, the rename, the
// directory flushed. Whoever takes the exclusive lock next settles first: a
// journal in place means a commit broken off between steps 2 and 5, and its
// renames are finished (a temporary that is gone was renamed already), the
// directory flushed, the journal removed; temporaries without a journal are
// what a commit broken off before step 2 left, and are removed. A journal, a
// temporary or a directory that cannot be read stops the settling with that
// failure, nothing removed: only "not found" means absent.
#include "common/commit.h"

#include "common/filenames.h"

namespace grimstay {
namespace {

// The longest journal: three renames with their names.
inline constexpr std::size_t kjournalmax = 512;

std::string listable(const std::string& directory) { return directory.empty() ? "." : directory; }

std::string basename(const std::string& path) {
  const std::size_t separator = path.rfind(kseparator);
  return separator == std::string::npos ? path : path.substr(separator + 1);
}

Status removetemporaries(FileSystem& files, const std::string& directory) {
  auto names = files.listdirectory(listable(directory));
  if (!names.ok()) return names.status();
  for (const std::string& name : *names) {
    // A temporary that cannot be removed is only litter: nothing names it,
    // and the next settling tries again.
    if (istemporaryname(name)) files.removefile(joinpath(directory, name)).ignore();
  }
  return {};
}

}  // namespace

Result<std::unique_ptr<FileLock>> lockdatadirectory(FileSystem& files, const std::string& directory, LockMode mode,
                                                    const FileMode& newmode) {
  return files.lockfile(joinpath(directory, klockfile), mode, newmode);
}

Result<bool> journalinplace(FileSystem& files, const std::string& directory) {
  auto journal = files.filemode(joinpath(directory, kjournalfile));
  if (journal.ok()) return true;
  if (journal.isnotfound()) return false;
  return journal.status();
}

Result<bool> settle(FileSystem& files, const std::string& directory) {
  const std::string journalpath = joinpath(directory, kjournalfile);
  auto text = files.readraw(journalpath, kjournalmax);
  if (!text.ok() && !text.isnotfound()) return text.status();
  bool finished = false;
  if (text.ok()) {
    if (auto renames = parsejournal(*text)) {
      for (const auto& [from, to] : *renames) {
        const std::string temporary = joinpath(directory, from);
        auto there = files.filemode(temporary);
        // A temporary that is gone was renamed into place before the break.
        if (there.isnotfound()) continue;
        if (!there.ok()) return there.status();
        if (Status renamed = files.replacefile(temporary, joinpath(directory, to)); !renamed.ok()) return renamed;
      }
      // The renames made before the break may not be on the disk yet either.
      if (Status synced = files.syncdirectory(listable(directory)); !synced.ok()) return synced;
      finished = true;
    }
    // A journal that is not whole was never put in place by a commit (it is
    // flushed before its rename): its temporaries go with the others.
    if (Status removed = files.removefile(journalpath); !removed.ok() && !removed.isnotfound()) return removed;
  }
  if (Status removed = removetemporaries(files, directory); !removed.ok()) return removed;
  return finished;
}

Status dropbrokencommit(FileSystem& files, const std::string& directory) {
  Status removed = files.removefile(joinpath(directory, kjournalfile));
  if (!removed.ok() && !removed.isnotfound()) return removed;
  return removetemporaries(files, directory);
}

Commit::Commit(FileSystem& files, std::string directory, std::optional<FileMode> mode)
    : files_(files), directory_(std::move(directory)), mode_(std::move(mode)) {}

Commit::~Commit() {
  if (!started_) discard();
}

Status Commit::add(std::string_view name, std::string_view bytes) {
  // Nothing can be renamed over a directory: said now, before anything is written.
  if (files_.isdirectory(pathof(name))) return Status::error(pathof(name), "Is a directory");
  auto temporary = writetemporary(files_, NewFile{pathof(name), std::string(bytes)}, mode_);
  if (!temporary.ok()) return temporary.status();
  renames_.push_back({basename(*temporary), std::string(name)});
  return {};
}

Status Commit::syncdirectory() { return files_.syncdirectory(listable(directory_)); }

void Commit::discard() {
  // Litter only, should any of it stay: the next settling removes it.
  for (const Rename& rename : renames_) files_.removefile(pathof(rename.first)).ignore();
  if (!journaltemporary_.empty()) files_.removefile(journaltemporary_).ignore();
  renames_.clear();
  journaltemporary_.clear();
}

Status Commit::apply() {
  if (renames_.empty()) return {};
  const bool journalled = renames_.size() > 1;
  const std::string journalpath = pathof(kjournalfile);
  if (journalled) {
    // Without this a power cut could keep the journal and lose the names of
    // temporaries it needs, which would then look renamed already.
    if (Status synced = syncdirectory(); !synced.ok()) {
      discard();
      return synced;
    }
    auto temporary = writetemporary(files_, NewFile{journalpath, journaltext(renames_)}, mode_);
    if (!temporary.ok()) {
      discard();
      return temporary.status();
    }
    journaltemporary_ = *temporary;
    if (Status placed = files_.replacefile(journaltemporary_, journalpath); !placed.ok()) {
      discard();
      return placed;
    }
    journaltemporary_.clear();
    if (Status synced = syncdirectory(); !synced.ok()) {
      // Nothing is renamed yet: the commit is dropped. Should the journal
      // outlive its removal, the next settling finishes the commit instead,
      // which is as whole.
      files_.removefile(journalpath).ignore();
      discard();
      return synced;
    }
  }
  for (std::size_t i = 0; i < renames_.size(); ++i) {
    const Rename& rename = renames_[i];
    if (Status renamed = files_.replacefile(pathof(rename.first), pathof(rename.second)); !renamed.ok()) {
      if (i == 0) {
        // Nothing was put in place: the files are as they were.
        if (journalled) files_.removefile(journalpath).ignore();
        discard();
        return renamed;
      }
      // Some files are in place and some are not: the journal stays, and
      // the next process to take the lock finishes the renames.
      started_ = true;
      return renamed;
    }
    started_ = true;
  }
  if (Status synced = syncdirectory(); !synced.ok()) return synced;
  // A journal that outlives this names only temporaries that are gone: the
  // next settling removes it.
  if (journalled) files_.removefile(journalpath).ignore();
  return {};
}

}  // namespace grimstay
