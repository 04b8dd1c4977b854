#pragma once
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "platform/files.h"

namespace grimstay {

// The file services over files held in memory, for tests and fuzzing that
// should not touch a disk: files and directories by absolute path, a working
// directory that bare names are taken from, and the locks of one process.
// Taking a lock while this process already holds one would wait for ever on
// a real system; it is refused here and counted in nestedlocks.
class MemoryFileSystem : public FileSystem {
 public:
  MemoryFileSystem();

  // The absolute path of a name, taken from the working directory.
  std::string absolute(const std::string& name) const;
  // Puts a file (and every directory above it) in place, by absolute path.
  void put(const std::string& path, std::string bytes);
  // The contents of a file by absolute path; nothing when there is none.
  std::optional<std::string> get(const std::string& path) const;
  // Takes away a directory, whatever it holds.
  void removedirectory(const std::string& path);
  // The absolute paths of every file in a directory.
  std::set<std::string> filesin(const std::string& directory) const;

  int locksheld() const { return locks_; }
  int nestedlocks() const { return nestedlocks_; }

  Result<std::string> currentdirectory() override { return cwd_; }
  Status changedirectory(const std::string& path) override;
  Status makedirectory(const std::string& path) override;
  bool isdirectory(const std::string& path) override { return hasdirectory(absolute(path)); }
  Status renamefile(const std::string& from, const std::string& to) override;
  Status removefile(const std::string& path) override;
  Result<std::vector<std::string>> listdirectory(const std::string& path) override;
  Result<std::string> readraw(const std::string& path, std::size_t max) override;
  Result<std::unique_ptr<TextFile>> opentext(const std::string& path) override;
  Status writefile(const std::string& path, const std::string& bytes) override;
  Status appendfile(const std::string& path, std::string_view bytes, const FileMode& newmode) override;
  Result<std::uint64_t> filesize(const std::string& path) override;
  Result<FileMode> filemode(const std::string& path) override;
  FileMode newfilemode() override { return FileMode{0644, std::nullopt}; }
  Result<std::unique_ptr<WritableFile>> createtemporary(const std::string& prefix) override;
  Status replacefile(const std::string& from, const std::string& to) override;
  Status syncdirectory(const std::string& path) override;
  Result<std::unique_ptr<FileLock>> lockfile(const std::string& path, LockMode mode, const FileMode& newmode) override;
  // Only this process takes locks here: a try always finds the file free
  // unless this process holds the lock.
  Result<std::unique_ptr<FileLock>> trylockfile(const std::string& path) override;
  // A mark is no lock of the data files: it does not count in locksheld().
  Result<std::unique_ptr<FileLock>> markfile(const std::string& path, const FileMode& newmode) override;
  // Whether a file is marked as in use.
  bool marked(const std::string& path) const { return marks_.count(absolute(path)) != 0; }

 private:
  class Lock;
  class Mark;
  class Writer;

  bool hasdirectory(const std::string& path) const;

  std::map<std::string, std::string> files_;
  std::map<std::string, FileMode> modes_;
  std::set<std::string> directories_;
  std::string cwd_ = "/";
  int locks_ = 0;
  int nestedlocks_ = 0;
  std::set<std::string> marks_;
  int temporaries_ = 0;
};

}  // namespace grimstay
