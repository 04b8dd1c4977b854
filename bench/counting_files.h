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
class CountingFileSystem : public ForwardingFileSystem {
 public:
  using ForwardingFileSystem::ForwardingFileSystem;

  const std::vector<DoorEvent>& events() const { return *events_; }
  // Writes the events, one line each, to path; false when it cannot.
  bool writereport(const std::string& path) const;

  Result<std::string> readraw(const std::string& path, std::size_t max) override;
  Result<std::unique_ptr<TextFile>> opentext(const std::string& path) override;
  Result<std::unique_ptr<WritableFile>> createtemporary(const std::string& prefix) override;
  Status replacefile(const std::string& from, const std::string& to) override;
  Status syncdirectory(const std::string& path) override;
  Result<std::unique_ptr<FileLock>> lockfile(const std::string& path, LockMode mode, const FileMode& newmode) override;

 private:
  void noteread(const std::string& path);

  // Shared with the locks and files handed out, which note their own events
  // and may outlive a call.
  std::shared_ptr<std::vector<DoorEvent>> events_ = std::make_shared<std::vector<DoorEvent>>();
};

}  // namespace grimstay::bench
