/*
 * Passes file operations on to an inner file system while logging them and making a chosen one
 * fail. Steps of a save go through fails(), and reads through readfails(), each with its own
 * counter, while note() only logs. Temporary files and locks come back wrapped in File and Lock,
 * which report to the same counters and log, so one numbering runs from taking the lock to
 * flushing the directory. The wrappers keep a reference to the file system, which must therefore
 * outlive them.
 */
#include "tests/support/faulty_files.h"

namespace grimstay {

class FaultyFileSystem::File : public WritableFile {
 public:
  File(FaultyFileSystem& fs, std::unique_ptr<WritableFile> inner) : fs_(fs), inner_(std::move(inner)) {}
  const std::string& name() const override { return inner_->name(); }
  Status append(std::string_view bytes) override {
    if (fs_.fails("append " + name())) {
      // Half the bytes reach the file, as on a disk that fills up; the
      // failure reported is the injected one.
      inner_->append(bytes.substr(0, bytes.size() / 2)).ignore();
      return fs_.failure(name());
    }
    return inner_->append(bytes);
  }
  Status setmode(const FileMode& mode) override {
    // An injected failure returns before the inner call, so the file keeps the mode it had. The
    // flush below works the same way.
    return fs_.fails("setmode " + name()) ? fs_.failure(name()) : inner_->setmode(mode);
  }
  Status sync() override { return fs_.fails("sync " + name()) ? fs_.failure(name()) : inner_->sync(); }
  Status close() override {
    // A close that fails has still closed the file.
    Status closed = inner_->close();
    // The injected failure takes the place of whatever the real close returned.
    return fs_.fails("close " + name()) ? fs_.failure(name()) : closed;
  }

 private:
  FaultyFileSystem& fs_;
  std::unique_ptr<WritableFile> inner_;
};

class FaultyFileSystem::Lock : public FileLock {
 public:
  Lock(FaultyFileSystem& fs, std::unique_ptr<FileLock> inner, std::string path)
      : fs_(fs), inner_(std::move(inner)), path_(std::move(path)) {
    ++fs_.locks_;
  }
  ~Lock() override {
    // The inner lock is released by hand because members are destroyed only after this body.
    // Without it, the count would fall and "unlock" would be logged while the lock was still held.
    inner_.reset();
    --fs_.locks_;
    fs_.note("unlock");
  }
  Lock(const Lock&) = delete;
  Lock& operator=(const Lock&) = delete;

  Status setcontents(std::string_view bytes) override {
    // Writing into the locked file is a counted step as well, logged as "mark" and the path.
    return fs_.fails("mark " + path_) ? fs_.failure(path_) : inner_->setcontents(bytes);
  }

 private:
  FaultyFileSystem& fs_;
  std::unique_ptr<FileLock> inner_;
  std::string path_;
};

bool FaultyFileSystem::fails(const std::string& what) {
  // Counting up before comparing numbers the first step 1, so a failat of 0 never matches. With
  // failat 2, the first call returns false, the second true and the third false again.
  bool failing = ++steps_ == failat;
  log_.push_back(failing ? what + " FAILED" : what);
  return failing;
}

bool FaultyFileSystem::readfails(const std::string& path) {
  // The counter comes first in the condition, so a read of a path already marked bad is counted
  // too. The test for empty keeps an unset unreadable_ from matching an empty path.
  const bool failing = ++reads_ == readfailat || (!unreadable_.empty() && path == unreadable_);
  // One path is remembered at a time. With readfailat 3 and readfaultstays set, read 3 fails and
  // so does each later read of its path, while other paths still succeed.
  if (failing && readfaultstays) unreadable_ = path;
  return failing;
}

Status FaultyFileSystem::makedirectory(const std::string& path) {
  // Logged but not counted, so adding such a call does not shift the number of the step that
  // failat picks.
  note("makedirectory " + path);
  return inner_.makedirectory(path);
}

Status FaultyFileSystem::renamefile(const std::string& from, const std::string& to) {
  note("renamefile " + from + " " + to);
  return inner_.renamefile(from, to);
}

Status FaultyFileSystem::removefile(const std::string& path) {
  note("remove " + path);
  return inner_.removefile(path);
}

Result<std::vector<std::string>> FaultyFileSystem::listdirectory(const std::string& path) {
  if (readfails(path)) {
    note("list " + path + " FAILED");
    return readfailure(path);
  }
  note("list " + path);
  return inner_.listdirectory(path);
}

Result<std::string> FaultyFileSystem::readraw(const std::string& path, std::size_t max) {
  if (readfails(path)) {
    note("read " + path + " FAILED");
    return readfailure(path);
  }
  note("read " + path);
  return inner_.readraw(path, max);
}

Result<std::unique_ptr<TextFile>> FaultyFileSystem::opentext(const std::string& path) {
  if (readfails(path)) {
    note("read " + path + " FAILED");
    return readfailure(path);
  }
  note("read " + path);
  return inner_.opentext(path);
}

Result<FileMode> FaultyFileSystem::filemode(const std::string& path) {
  if (readfails(path)) {
    note("mode " + path + " FAILED");
    return readfailure(path);
  }
  // A successful query leaves no line in the log, though readfails() has counted it.
  return inner_.filemode(path);
}

Status FaultyFileSystem::writefile(const std::string& path, const std::string& bytes) {
  return fails("writefile " + path) ? failure(path) : inner_.writefile(path, bytes);
}

Result<std::unique_ptr<WritableFile>> FaultyFileSystem::createtemporary(const std::string& prefix) {
  // The failure comes before the inner call, so no temporary file is left behind by it.
  if (fails("create " + prefix)) return failure(prefix);
  auto file = inner_.createtemporary(prefix);
  // A genuine failure of the inner file system goes up unchanged; the log shows this step without
  // FAILED.
  if (!file.ok()) return file.status();
  return std::unique_ptr<WritableFile>(std::make_unique<File>(*this, std::move(*file)));
}

Status FaultyFileSystem::replacefile(const std::string& from, const std::string& to) {
  // Only the target is logged, which keeps the temporary's generated name out of the line.
  return fails("replace " + to) ? failure(to) : inner_.replacefile(from, to);
}

Status FaultyFileSystem::syncdirectory(const std::string& path) {
  return fails("syncdirectory " + path) ? failure(path) : inner_.syncdirectory(path);
}

Result<std::unique_ptr<FileLock>> FaultyFileSystem::lockfile(const std::string& path, LockMode mode,
                                                             const FileMode& newmode) {
  if (fails(std::string("lock ") + (mode == LockMode::exclusive ? "exclusive " : "shared ") + path)) {
    return failure(path);
  }
  auto lock = inner_.lockfile(path, mode, newmode);
  if (!lock.ok()) return lock.status();
  // Wrapping happens only after the inner lock is taken, so locksheld() does not count failed
  // attempts.
  return std::unique_ptr<FileLock>(std::make_unique<Lock>(*this, std::move(*lock), path));
}

}  // namespace grimstay
