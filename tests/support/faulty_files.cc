#include "tests/support/faulty_files.h"

namespace grimstay {

class FaultyFileSystem::File : public WritableFile {
 public:
  File(FaultyFileSystem& fs, std::unique_ptr<WritableFile> inner) : fs_(fs), inner_(std::move(inner)) {}
  const std::string& name() const override { return inner_->name(); }
  Failure append(std::string_view bytes) override {
    if (fs_.fails("append " + name())) {
      inner_->append(bytes.substr(0, bytes.size() / 2));
      return fs_.reason;
    }
    return inner_->append(bytes);
  }
  Failure setmode(const FileMode& mode) override {
    return fs_.fails("setmode " + name()) ? Failure(fs_.reason) : inner_->setmode(mode);
  }
  Failure sync() override { return fs_.fails("sync " + name()) ? Failure(fs_.reason) : inner_->sync(); }
  Failure close() override {
    // A close that fails has still closed the file.
    Failure closed = inner_->close();
    return fs_.fails("close " + name()) ? Failure(fs_.reason) : closed;
  }

 private:
  FaultyFileSystem& fs_;
  std::unique_ptr<WritableFile> inner_;
};

class FaultyFileSystem::Lock : public FileLock {
 public:
  Lock(FaultyFileSystem& fs, std::unique_ptr<FileLock> inner) : fs_(fs), inner_(std::move(inner)) { ++fs_.locks_; }
  ~Lock() override {
    inner_.reset();
    --fs_.locks_;
    fs_.note("unlock");
  }
  Lock(const Lock&) = delete;
  Lock& operator=(const Lock&) = delete;

 private:
  FaultyFileSystem& fs_;
  std::unique_ptr<FileLock> inner_;
};

bool FaultyFileSystem::fails(const std::string& what) {
  bool failing = ++steps_ == failat;
  log_.push_back(failing ? what + " FAILED" : what);
  return failing;
}

bool FaultyFileSystem::makedirectory(const std::string& path) {
  note("makedirectory " + path);
  return inner_.makedirectory(path);
}

bool FaultyFileSystem::renamefile(const std::string& from, const std::string& to) {
  note("renamefile " + from + " " + to);
  return inner_.renamefile(from, to);
}

bool FaultyFileSystem::removefile(const std::string& path) {
  note("remove " + path);
  return inner_.removefile(path);
}

std::optional<std::string> FaultyFileSystem::readraw(const std::string& path, std::size_t max) {
  note("read " + path);
  return inner_.readraw(path, max);
}

std::unique_ptr<TextFile> FaultyFileSystem::opentext(const std::string& path) {
  note("read " + path);
  return inner_.opentext(path);
}

bool FaultyFileSystem::writefile(const std::string& path, const std::string& bytes) {
  return !fails("writefile " + path) && inner_.writefile(path, bytes);
}

std::unique_ptr<WritableFile> FaultyFileSystem::createtemporary(const std::string& prefix, std::string& why) {
  if (fails("create " + prefix)) {
    why = reason;
    return nullptr;
  }
  auto file = inner_.createtemporary(prefix, why);
  if (!file) return nullptr;
  return std::make_unique<File>(*this, std::move(file));
}

Failure FaultyFileSystem::replacefile(const std::string& from, const std::string& to) {
  return fails("replace " + to) ? Failure(reason) : inner_.replacefile(from, to);
}

Failure FaultyFileSystem::syncdirectory(const std::string& path) {
  return fails("syncdirectory " + path) ? Failure(reason) : inner_.syncdirectory(path);
}

std::unique_ptr<FileLock> FaultyFileSystem::lockfile(const std::string& path, LockMode mode, const FileMode& newmode,
                                                     std::string& why) {
  if (fails(std::string("lock ") + (mode == LockMode::exclusive ? "exclusive " : "shared ") + path)) {
    why = reason;
    return nullptr;
  }
  auto lock = inner_.lockfile(path, mode, newmode, why);
  if (!lock) return nullptr;
  return std::make_unique<Lock>(*this, std::move(lock));
}

}  // namespace grimstay
