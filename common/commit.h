#pragma once
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/journal.h"
#include "platform/files.h"

namespace grimstay {

// The lock file in the data directory. Every change of the data files is made
// under it held exclusively, and every read under it held at least shared,
// so that several BBS nodes on one data directory never read files of two
// commits nor interleave two commits. It is never held across a wait for a
// key. Its first bytes count the commits made so far (the view's business:
// common/store.h).
inline constexpr const char* klockfile = "grimstay.lock";

// Takes the data directory's lock, creating the lock file with newmode when
// it is missing.
Result<std::unique_ptr<FileLock>> lockdatadirectory(FileSystem& files, const std::string& directory, LockMode mode,
                                                    const FileMode& newmode);

// Under the exclusive lock: finishes a commit broken off after its journal
// was in place, or drops one broken off before (its temporaries are
// removed). True when it renamed files into place, so that every process
// must read them again. Fails, changing nothing more, when the journal, a
// temporary or the directory cannot be read: a file that could not be read
// is never taken for one that is not there.
Result<bool> settle(FileSystem& files, const std::string& directory);

// Under the exclusive lock: whether a journal is in place; fails when that
// cannot be told.
Result<bool> journalinplace(FileSystem& files, const std::string& directory);

// Under the exclusive lock: takes away a journal and every temporary, so that
// nothing of what they held is ever put in place (for a process that
// replaces the whole game).
Status dropbrokencommit(FileSystem& files, const std::string& directory);

// One commit of new data files, made under the exclusive lock. Each file is
// added in turn (written to a temporary beside it and flushed); apply() then
// puts them all in place, as one: after a crash or a power cut at any moment
// the directory holds the files as they were before or as they are after,
// never a mix. A commit that is not applied leaves nothing behind.
class Commit {
 public:
  // mode: the mode a data file that does not exist yet gets (files that
  // exist keep theirs); none for the file system's default.
  Commit(FileSystem& files, std::string directory, std::optional<FileMode> mode);
  ~Commit();
  Commit(const Commit&) = delete;
  Commit& operator=(const Commit&) = delete;

  // Writes one file's new contents beside it, flushed to the disk. On
  // failure nothing of that file stays behind; the files added before stay
  // in the commit.
  Status add(std::string_view name, std::string_view bytes);
  bool empty() const { return renames_.empty(); }
  // Puts every added file in place. A failure before the first rename
  // leaves the files as they were and nothing beside them; one after it
  // leaves the journal, which the next settle() finishes.
  Status apply();

 private:
  std::string pathof(std::string_view name) const { return joinpath(directory_, name); }
  Status syncdirectory();
  // Removes what the commit has written, as long as nothing was renamed.
  void discard();

  FileSystem& files_;
  std::string directory_;
  std::optional<FileMode> mode_;
  std::vector<Rename> renames_;  // temporary and data file, both by name within the directory
  std::string journaltemporary_;
  bool started_ = false;  // a rename was made: the journal must stay
};

}  // namespace grimstay
