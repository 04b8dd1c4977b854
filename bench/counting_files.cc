/*
 * Wraps a file system, its locks and its new files so that data file reads, flushes, renames and
 * locking leave timed events. The wrappers pass each call to the inner object and hand its result
 * back, failed or not. All of them append to one list, which they own jointly, so a lock or file
 * can still note its event whatever is destroyed first. Timed steps are noted when they end, so
 * the list is not sorted by start: a lock's holding event comes after those of the work done under
 * it.
 */
#include "bench/counting_files.h"

#include <cstdio>
#include <utility>

#include "common/filenames.h"

namespace grimstay::bench {
namespace {

using Events = std::shared_ptr<std::vector<DoorEvent>>;

// A held lock that notes, when it is let go, how long it was held.
class CountingLock : public FileLock {
 public:
  CountingLock(std::unique_ptr<FileLock> inner, char kind, Events events)
      : inner_(std::move(inner)), kind_(kind), events_(std::move(events)), start_(monotonicns()) {}
  ~CountingLock() override {
    // The inner lock is released before the clock is read, so the time held includes the release
    // itself.
    inner_.reset();
    events_->push_back({kind_, start_, monotonicns() - start_, ""});
  }
  Status setcontents(std::string_view bytes) override { return inner_->setcontents(bytes); }

 private:
  std::unique_ptr<FileLock> inner_;
  char kind_;
  Events events_;
  std::int64_t start_;
};

// A new file that notes how long its flush to the disk took.
class CountingFile : public WritableFile {
 public:
  CountingFile(std::unique_ptr<WritableFile> inner, Events events)
      : inner_(std::move(inner)), events_(std::move(events)) {}
  const std::string& name() const override { return inner_->name(); }
  Status append(std::string_view bytes) override { return inner_->append(bytes); }
  Status setmode(const FileMode& mode) override { return inner_->setmode(mode); }
  Status sync() override {
    // The flush is noted even when it fails; the caller learns of the failure from the returned
    // status alone.
    const std::int64_t start = monotonicns();
    Status synced = inner_->sync();
    events_->push_back({'F', start, monotonicns() - start, ""});
    return synced;
  }
  Status close() override { return inner_->close(); }

 private:
  std::unique_ptr<WritableFile> inner_;
  Events events_;
};

std::string basename(const std::string& path) {
  const auto slash = path.rfind(kseparator);
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

// Called before the read is tried, so a failed attempt counts too. The event marks a moment and
// its duration is 0. Only the last part of the path is compared, so the directory does not matter.
void CountingFileSystem::noteread(const std::string& path) {
  const std::string name = basename(path);
  if (name == kplayersfile || name == kobjectsfile || name == ksquelfile) {
    events_->push_back({'R', monotonicns(), 0, name});
  }
}

Result<std::string> CountingFileSystem::readraw(const std::string& path, std::size_t max) {
  noteread(path);
  return inner_.readraw(path, max);
}

Result<std::unique_ptr<TextFile>> CountingFileSystem::opentext(const std::string& path) {
  noteread(path);
  return inner_.opentext(path);
}

Result<std::unique_ptr<WritableFile>> CountingFileSystem::createtemporary(const std::string& prefix) {
  auto made = inner_.createtemporary(prefix);
  if (!made.ok()) return made.status();
  return std::unique_ptr<WritableFile>(std::make_unique<CountingFile>(std::move(*made), events_));
}

Status CountingFileSystem::replacefile(const std::string& from, const std::string& to) {
  const std::int64_t start = monotonicns();
  Status replaced = inner_.replacefile(from, to);
  events_->push_back({'N', start, monotonicns() - start, ""});
  return replaced;
}

Status CountingFileSystem::syncdirectory(const std::string& path) {
  const std::int64_t start = monotonicns();
  Status synced = inner_.syncdirectory(path);
  events_->push_back({'D', start, monotonicns() - start, ""});
  return synced;
}

Result<std::unique_ptr<FileLock>> CountingFileSystem::lockfile(const std::string& path, LockMode mode,
                                                               const FileMode& newmode) {
  const bool exclusive = mode == LockMode::exclusive;
  const std::int64_t start = monotonicns();
  auto held = inner_.lockfile(path, mode, newmode);
  // A capital letter stands for the time spent getting the lock, noted even if that failed. The
  // small letter is noted later by the wrapper, whose clock starts once the lock is held, so
  // waiting and holding are never mixed.
  events_->push_back({exclusive ? 'X' : 'S', start, monotonicns() - start, ""});
  if (!held.ok()) return held.status();
  return std::unique_ptr<FileLock>(std::make_unique<CountingLock>(std::move(*held), exclusive ? 'x' : 's', events_));
}

// A lock still held at this point has its wait in the report but not its holding time, which is
// noted only on release.
bool CountingFileSystem::writereport(const std::string& path) const {
  std::FILE* out = std::fopen(path.c_str(), "w");
  if (out == nullptr) return false;
  bool written = true;
  for (const DoorEvent& e : *events_) {
    const std::string line = reportline(e);
    // The write stands before the && so that later lines are still tried after one has failed,
    // while the failure is remembered.
    written = std::fputs(line.c_str(), out) >= 0 && written;
  }
  // The close comes first so that it happens in any case; it also flushes the buffer, where a full
  // disk may first show.
  return std::fclose(out) == 0 && written;
}

}  // namespace grimstay::bench
