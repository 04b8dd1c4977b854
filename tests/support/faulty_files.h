#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/files.h"

namespace grimstay {

// Wraps a file system, logs what is done through it, and makes one step fail
// on request. The steps that count are the ones a save or a set-up can fail
// in: taking a lock, writing a whole file, creating a temporary file, setting
// its mode, appending to it, flushing it, closing it, renaming it into place
// and flushing the directory. They are numbered from 1 in the order they
// happen; the step numbered failat fails with `reason` (an append first
// writes half of its bytes, as a disk that fills up does). Reads are logged
// and counted apart, from 1: reading a file (raw or as text), listing a
// directory and asking a file's mode; the read numbered readfailat fails
// with an I/O error, which is no "not found", and with readfaultstays so
// does every later read of the same path (a file on a bad sector). A mode
// asked is logged only
// when it fails ("mode X FAILED"). The log's appends and the visits' marks
// are no steps of a save: they pass through untouched.
class FaultyFileSystem : public ForwardingFileSystem {
 public:
  using ForwardingFileSystem::ForwardingFileSystem;

  int failat = 0;  // 0: nothing fails
  std::string reason = "No space left on device";
  int readfailat = 0;  // 0: every read succeeds
  bool readfaultstays = false;

  // How many reads have been made.
  int reads() const { return reads_; }

  // How many counted steps have been taken.
  int steps() const { return steps_; }
  // One line per call, "lock exclusive grimstay.lock", "append players.gs.X",
  // "unlock", ...; the step that failed ends in " FAILED".
  const std::vector<std::string>& log() const { return log_; }
  // Locks taken through this file system and not yet released.
  int locksheld() const { return locks_; }

  Status makedirectory(const std::string& path) override;
  Status renamefile(const std::string& from, const std::string& to) override;
  Status removefile(const std::string& path) override;
  Result<std::vector<std::string>> listdirectory(const std::string& path) override;
  Result<std::string> readraw(const std::string& path, std::size_t max) override;
  Result<std::unique_ptr<TextFile>> opentext(const std::string& path) override;
  Status writefile(const std::string& path, const std::string& bytes) override;
  Result<FileMode> filemode(const std::string& path) override;
  Result<std::unique_ptr<WritableFile>> createtemporary(const std::string& prefix) override;
  Status replacefile(const std::string& from, const std::string& to) override;
  Status syncdirectory(const std::string& path) override;
  Result<std::unique_ptr<FileLock>> lockfile(const std::string& path, LockMode mode, const FileMode& newmode) override;

 private:
  class File;
  class Lock;

  // Logs a step; true when it is the one to fail.
  bool fails(const std::string& what);
  // Counts a read; true when it is the one to fail.
  bool readfails(const std::string& path);
  Status readfailure(const std::string& path) const { return Status::error(path, "Input/output error"); }
  // The injected failure, naming what failed.
  Status failure(const std::string& what) const { return Status::error(what, reason); }
  void note(const std::string& what) { log_.push_back(what); }

  int steps_ = 0;
  int reads_ = 0;
  std::string unreadable_;  // the path whose reads keep failing
  int locks_ = 0;
  std::vector<std::string> log_;
};

}  // namespace grimstay
