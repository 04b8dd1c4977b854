#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/files.h"

namespace grimstay {

// Thrown out of the call that follows the one after which the power was cut
// (see cutafter): the process that made them is gone, and unwinds.
struct PowerCut {
  int call = 0;  // the number of the call after which the power went
};

// Files in memory that keep what a flush made durable apart from what is
// merely visible, as a disk under POSIX does, so that a test can cut the
// power and see what survives.
//
// A file is an inode with its visible bytes and its durable bytes (and its
// mode, likewise); a name is a directory entry naming an inode. A file's
// bytes and mode become durable at WritableFile::sync(); writefile,
// appendfile and FileLock::setcontents change the visible bytes only. A
// directory's entries (files created, renamed, replaced or removed in it,
// directories made in it) become durable at syncdirectory() of that very
// directory. A cut puts every directory back to its durable entries and
// every inode back to its durable bytes: a name created and never flushed is
// gone, a removal or rename not flushed is undone, and a name flushed whose
// file was never flushed comes back with the bytes last flushed (empty for
// a new file). The root directory always stands.
//
// POSIX promises nothing of the entry changes not flushed, so a cut may
// also keep any of them (a disk that wrote some of its metadata before the
// power went): each change (a creation, a removal, a rename of both its
// names at once) is numbered from 0 in the order it was made since its
// directory was last flushed, and a cut keeps the ones given. A change is
// kept only with every earlier one it needs: those that changed one of its
// names or made one of their directories (a name cannot be created again
// unless its removal stayed, nor entered in a directory that is gone).
//
// Locks are those of one process, as in MemoryFileSystem: a lock taken while
// another is held is refused. A cut drops every lock and mark.
class PowercutFileSystem : public FileSystem {
 public:
  PowercutFileSystem();
  ~PowercutFileSystem() override;
  PowercutFileSystem(const PowercutFileSystem&) = delete;
  PowercutFileSystem& operator=(const PowercutFileSystem&) = delete;

  // The absolute path of a name, taken from the working directory.
  std::string absolute(const std::string& name) const;
  // Puts a file (and every directory above it) in place by absolute path,
  // durable at once, as a test's starting state.
  void put(const std::string& path, const std::string& bytes);
  // The visible contents of a file by absolute path; nothing when there is none.
  std::optional<std::string> get(const std::string& path) const;
  // The names (not paths) of the entries visible in a directory.
  std::set<std::string> namesin(const std::string& directory) const;

  // Makes everything durable as it is visible now, as a clean shut-down does.
  void flushall();
  // The entry changes not yet flushed, in the order they were made:
  // "rename /d/a /d/b", "remove /d/c", "create /d/e".
  std::vector<std::string> pendingchanges() const;
  // Throws away everything not made durable but the entry changes numbered
  // in kept (see pendingchanges), and every lock and mark.
  void powercut(const std::set<int>& kept = {});
  // Stops the disk right after the call numbered `call` (counted from 1 from
  // now on: every call of this file system, its files and its locks, reads
  // and failed calls included): the next call throws PowerCut instead of
  // being made, and every call after it fails with an I/O error and changes
  // nothing, until restart(). What the disk keeps is then powercut()'s to
  // say. 0 stops it never; a process that ends after exactly `call` calls
  // is not stopped.
  void cutafter(int call);
  // Powers the disk up again after a cut, for the next process.
  void restart();
  bool cut() const { return dead_; }

  // Calls watcher before each call is made (with what the calls before it
  // left visible), until cleared with an empty one.
  void watch(std::function<void()> watcher) { watcher_ = std::move(watcher); }

  // What the disk holds: files (inodes) with their visible and durable
  // bytes, the names visible and durable, the changes of names not flushed,
  // the working directory and the counters that number new files.
  struct Inode {
    bool directory = false;
    std::string bytes, durablebytes;
    FileMode mode{0644, std::nullopt}, durablemode{0644, std::nullopt};
  };
  using Entries = std::map<std::string, int>;  // absolute path: inode

  // One entry change not yet flushed: a name given an inode, or taken away.
  struct Change {
    int group;  // the changes one call made share it
    std::string path;
    std::optional<int> inode;
    std::string what;
    std::vector<std::string> names;  // every name the call changed
  };

  struct Contents {
    std::map<int, Inode> inodes;
    Entries entries, durable;
    std::vector<Change> pending;  // in the order they were made
    int changes = 0;
    std::string cwd = "/";
    int nextinode = 1;
    int temporaries = 0;
  };

  // All the disk holds, to go back to: a test can cut the power in several
  // ways at one point of a run without running it again.
  const Contents& contents() const { return disk_; }
  void restore(const Contents& contents);

  // The calls since the count began, one line each: "readraw /d/players.gs",
  // "sync /d/players.gs.000003", ...
  const std::vector<std::string>& calls() const { return calls_; }
  int callcount() const { return static_cast<int>(calls_.size()); }
  int locksheld() const { return locks_; }

  Result<std::string> currentdirectory() override;
  Status changedirectory(const std::string& path) override;
  Status makedirectory(const std::string& path) override;
  bool isdirectory(const std::string& path) override;
  Status renamefile(const std::string& from, const std::string& to) override;
  Status removefile(const std::string& path) override;
  Result<std::vector<std::string>> listdirectory(const std::string& path) override;
  Result<std::string> readraw(const std::string& path, std::size_t max) override;
  Result<std::unique_ptr<TextFile>> opentext(const std::string& path) override;
  Status writefile(const std::string& path, const std::string& bytes) override;
  Status appendfile(const std::string& path, std::string_view bytes, const FileMode& newmode) override;
  Result<std::uint64_t> filesize(const std::string& path) override;
  Result<FileMode> filemode(const std::string& path) override;
  FileMode newfilemode() override;
  Result<std::unique_ptr<WritableFile>> createtemporary(const std::string& prefix) override;
  Status replacefile(const std::string& from, const std::string& to) override;
  Status syncdirectory(const std::string& path) override;
  Result<std::unique_ptr<FileLock>> lockfile(const std::string& path, LockMode mode, const FileMode& newmode) override;
  Result<std::unique_ptr<FileLock>> trylockfile(const std::string& path) override;
  Result<std::unique_ptr<FileLock>> markfile(const std::string& path, const FileMode& newmode) override;

 private:
  class Writer;
  class Lock;

  // Counts a call and logs it; false when the disk is dead after a cut.
  bool call(const std::string& what);
  // Moves an inode's entry to another name.
  void moveentry(const std::string& source, const std::string& target);
  // Creates an inode and enters it, visibly, under a path.
  int create(const std::string& full, bool directory, const FileMode& mode);
  const Inode* fileat(const std::string& full) const;
  Inode* fileat(const std::string& full);
  bool hasdirectory(const std::string& full) const;
  // Whether a writer or lock made in a generation belongs to the running
  // process: one made before a cut, or used while the disk is dead, is not.
  bool alive(int generation) const { return !dead_ && generation == generation_; }

  Contents disk_;
  int locks_ = 0;
  std::set<std::string> marks_;
  int generation_ = 0;  // raised by every cut: writers and locks of before are dead
  bool dead_ = false;
  int cutafter_ = 0;
  std::vector<std::string> calls_;
  std::function<void()> watcher_;
};

}  // namespace grimstay
