#pragma once
#include <memory>
#include <string>
#include <vector>

#include "bench/doorreport.h"
#include "platform/files.h"

namespace grimstay::bench {

// A FileSystem that passes every call on to another and notes, as events,
// how long each lockfile() call waited for its lock and how long the lock
// was then held, every read of a data file (readraw or opentext of
// players.gs, objects.gs or squel.gs), every flush to the disk and every
// rename over a file.
class CountingFileSystem : public FileSystem {
 public:
  explicit CountingFileSystem(FileSystem& inner) : inner_(inner) {}

  const std::vector<DoorEvent>& events() const { return *events_; }
  // Writes the events, one line each, to path; false when it cannot.
  bool writereport(const std::string& path) const;

  Result<std::string> currentdirectory() override { return inner_.currentdirectory(); }
  Status changedirectory(const std::string& path) override { return inner_.changedirectory(path); }
  Status makedirectory(const std::string& path) override { return inner_.makedirectory(path); }
  bool isdirectory(const std::string& path) override { return inner_.isdirectory(path); }
  Status renamefile(const std::string& from, const std::string& to) override { return inner_.renamefile(from, to); }
  Status removefile(const std::string& path) override { return inner_.removefile(path); }
  Result<std::vector<std::string>> listdirectory(const std::string& path) override {
    return inner_.listdirectory(path);
  }
  Result<std::string> readraw(const std::string& path, std::size_t max) override;
  Result<std::unique_ptr<TextFile>> opentext(const std::string& path) override;
  Status writefile(const std::string& path, const std::string& bytes) override {
    return inner_.writefile(path, bytes);
  }
  Status appendfile(const std::string& path, std::string_view bytes, const FileMode& newmode) override {
    return inner_.appendfile(path, bytes, newmode);
  }
  Result<std::uint64_t> filesize(const std::string& path) override { return inner_.filesize(path); }
  Result<FileMode> filemode(const std::string& path) override { return inner_.filemode(path); }
  FileMode newfilemode() override { return inner_.newfilemode(); }
  Result<std::unique_ptr<WritableFile>> createtemporary(const std::string& prefix) override;
  Status replacefile(const std::string& from, const std::string& to) override;
  Status syncdirectory(const std::string& path) override;
  Result<std::unique_ptr<FileLock>> lockfile(const std::string& path, LockMode mode, const FileMode& newmode) override;
  Result<std::unique_ptr<FileLock>> trylockfile(const std::string& path) override { return inner_.trylockfile(path); }
  Result<std::unique_ptr<FileLock>> markfile(const std::string& path, const FileMode& newmode) override {
    return inner_.markfile(path, newmode);
  }

 private:
  void noteread(const std::string& path);

  FileSystem& inner_;
  // Shared with the locks and files handed out, which note their own events
  // and may outlive a call.
  std::shared_ptr<std::vector<DoorEvent>> events_ = std::make_shared<std::vector<DoorEvent>>();
};

}  // namespace grimstay::bench
