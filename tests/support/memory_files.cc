/*
 * Acts as a file system held in memory: file contents and modes are stored by full path, beside a
 * set of the directories that exist. Operations turn their path into an absolute one, look it up,
 * and report failures with the errno a real system would give. Writers, locks and marks hold only
 * a path and a reference back to this object, so they act on whatever the path holds at that
 * moment and must not outlive it. Locks are counted for the whole file system, while marks are
 * kept by path.
 */
#include "tests/support/memory_files.h"

#include <algorithm>
#include <cerrno>

#include "tests/support/memory_paths.h"

namespace grimstay {
namespace {

// Writes bytes over the start of a file, as a lock's holder rewrites it.
void writeover(std::string& file, std::string_view bytes) {
  // Grows the file but never shortens it, so the tail of longer contents stays: "xy" written over
  // "ABCDEF" gives "xyCDEF".
  if (file.size() < bytes.size()) file.resize(bytes.size());
  file.replace(0, bytes.size(), bytes);
}

}  // namespace

class MemoryFileSystem::Lock : public FileLock {
 public:
  // The count rises and falls with the object's life, and lockfile and trylockfile consult it.
  // Copying is forbidden because a copy would lower the count twice.
  Lock(MemoryFileSystem& fs, std::string path) : fs_(fs), path_(std::move(path)) { ++fs_.locks_; }
  ~Lock() override { --fs_.locks_; }
  Lock(const Lock&) = delete;
  Lock& operator=(const Lock&) = delete;

  Status setcontents(std::string_view bytes) override {
    // Indexing the map creates the file again if it was removed while the lock was held.
    writeover(fs_.files_[path_], bytes);
    return {};
  }

 private:
  MemoryFileSystem& fs_;
  std::string path_;
};

class MemoryFileSystem::Mark : public FileLock {
 public:
  // While the path is in marks_, trylockfile gives no lock on it. A mark leaves the lock count
  // alone, so lockfile still succeeds.
  Mark(MemoryFileSystem& fs, std::string path) : fs_(fs), path_(std::move(path)) { fs_.marks_.insert(path_); }
  ~Mark() override { fs_.marks_.erase(path_); }
  Mark(const Mark&) = delete;
  Mark& operator=(const Mark&) = delete;

  Status setcontents(std::string_view bytes) override {
    writeover(fs_.files_[path_], bytes);
    return {};
  }

 private:
  MemoryFileSystem& fs_;
  std::string path_;
};

class MemoryFileSystem::Writer : public WritableFile {
 public:
  Writer(MemoryFileSystem& fs, std::string name, std::string path)
      : fs_(fs), name_(std::move(name)), path_(std::move(path)) {}
  const std::string& name() const override { return name_; }
  Status append(std::string_view bytes) override {
    // The file is looked up afresh on each append, so writing after it was removed or moved into
    // place fails with ENOENT instead of bringing the old name back.
    auto file = fs_.files_.find(path_);
    if (file == fs_.files_.end()) return memoryfailure(name_, ENOENT);
    file->second.append(bytes);
    return {};
  }
  Status setmode(const FileMode& mode) override {
    // The mode is filed under the temporary's path; replacefile carries it over to the final name.
    fs_.modes_[path_] = mode;
    return {};
  }
  // Appended bytes are in the map at once, so there is nothing to flush or to lose on closing.
  Status sync() override { return {}; }
  Status close() override { return {}; }

 private:
  MemoryFileSystem& fs_;
  std::string name_;
  std::string path_;
};

// The root must exist from the start, since makedirectory demands an existing parent.
MemoryFileSystem::MemoryFileSystem() { directories_.insert("/"); }

std::string MemoryFileSystem::absolute(const std::string& name) const {
  // A name that starts with a separator stands by itself; another is taken from the working
  // directory, so "a" under "/bbs" means "/bbs/a".
  return normalpath(!name.empty() && kseparators.find(name[0]) != std::string_view::npos ? name : cwd_ + "/" + name);
}

void MemoryFileSystem::put(const std::string& path, std::string bytes) {
  std::string full = normalpath(path);
  // Adds the missing parents up to the root, so a test need not make them:
  // "/bbs/grimdir/players.gs" brings in "/bbs/grimdir" and "/bbs". The path is not joined to the
  // working directory here, so it should be a full one.
  for (std::string dir = parentof(full); dir != "/"; dir = parentof(dir)) directories_.insert(dir);
  files_[full] = std::move(bytes);
}

std::optional<std::string> MemoryFileSystem::get(const std::string& path) const {
  auto file = files_.find(normalpath(path));
  if (file == files_.end()) return std::nullopt;
  return file->second;
}

std::set<std::string> MemoryFileSystem::filesin(const std::string& directory) const {
  std::set<std::string> names;
  for (const auto& [path, bytes] : files_) {
    // Only files directly in the directory count, and their full paths are returned, unlike the
    // bare names that listdirectory gives.
    if (parentof(path) == normalpath(directory)) names.insert(path);
  }
  return names;
}

void MemoryFileSystem::removedirectory(const std::string& path) {
  const std::string full = normalpath(path);
  // The added slash limits the match to what lies below: removing "/bbs" takes "/bbs/grimdir" but
  // leaves "/bbs2".
  std::erase_if(directories_, [&](const std::string& d) { return d == full || d.starts_with(full + "/"); });
  std::erase_if(files_, [&](const auto& f) { return f.first.starts_with(full + "/"); });
}

// Compares the path as given, so callers pass one that is already absolute and normal.
bool MemoryFileSystem::hasdirectory(const std::string& path) const { return directories_.count(path) != 0; }

Status MemoryFileSystem::changedirectory(const std::string& path) {
  std::string full = absolute(path);
  // A file of that name gives ENOTDIR, and a name that is not there at all gives ENOENT.
  if (!hasdirectory(full)) return memoryfailure(path, files_.count(full) ? ENOTDIR : ENOENT);
  cwd_ = full;
  return {};
}

Status MemoryFileSystem::makedirectory(const std::string& path) {
  std::string full = absolute(path);
  if (hasdirectory(full) || files_.count(full)) return memoryfailure(path, EEXIST);
  // Creates one level only; a missing parent is an error, as with mkdir().
  if (!hasdirectory(parentof(full))) return memoryfailure(path, ENOENT);
  directories_.insert(full);
  return {};
}

Status MemoryFileSystem::renamefile(const std::string& from, const std::string& to) {
  std::string source = absolute(from), target = absolute(to);
  auto file = files_.find(source);
  if (file == files_.end()) return memoryfailure(from, ENOENT);
  // An existing target is refused here, whereas replacefile overwrites it.
  if (files_.count(target) || hasdirectory(target)) return memoryfailure(from, EEXIST);
  if (!hasdirectory(parentof(target))) return memoryfailure(from, ENOENT);
  files_[target] = std::move(file->second);
  files_.erase(source);
  return {};
}

Status MemoryFileSystem::removefile(const std::string& path) {
  // The mode goes with the file, so that a new file of the same name does not inherit it.
  modes_.erase(absolute(path));
  return files_.erase(absolute(path)) != 0 ? Status() : memoryfailure(path, ENOENT);
}

Result<std::vector<std::string>> MemoryFileSystem::listdirectory(const std::string& path) {
  const std::string full = absolute(path);
  if (!hasdirectory(full)) return memoryfailure(path, ENOENT);
  std::vector<std::string> names;
  for (const auto& [file, bytes] : files_) {
    // Keeps what follows the last slash: "/bbs/a.txt" is listed as "a.txt".
    if (parentof(file) == full) names.push_back(file.substr(file.rfind('/') + 1));
  }
  for (const std::string& dir : directories_) {
    // The root is skipped so that it cannot appear as an entry of itself.
    if (dir != "/" && parentof(dir) == full) names.push_back(dir.substr(dir.rfind('/') + 1));
  }
  return names;
}

Result<std::string> MemoryFileSystem::readraw(const std::string& path, std::size_t max) {
  auto file = files_.find(absolute(path));
  if (file == files_.end()) return memoryfailure(path, hasdirectory(absolute(path)) ? EISDIR : ENOENT);
  // A file shorter than max is returned whole, and a longer one is cut without an error.
  return file->second.substr(0, max);
}

Result<std::unique_ptr<TextFile>> MemoryFileSystem::opentext(const std::string& path) {
  auto file = files_.find(absolute(path));
  if (file == files_.end()) return memoryfailure(path, hasdirectory(absolute(path)) ? EISDIR : ENOENT);
  return std::unique_ptr<TextFile>(std::make_unique<BytesTextFile>(file->second));
}

Status MemoryFileSystem::writefile(const std::string& path, const std::string& bytes) {
  std::string full = absolute(path);
  if (hasdirectory(full)) return memoryfailure(path, EISDIR);
  if (!hasdirectory(parentof(full))) return memoryfailure(path, ENOENT);
  files_[full] = bytes;
  return {};
}

Status MemoryFileSystem::appendfile(const std::string& path, std::string_view bytes, const FileMode& newmode) {
  std::string full = absolute(path);
  if (hasdirectory(full)) return memoryfailure(path, EISDIR);
  if (!hasdirectory(parentof(full))) return memoryfailure(path, ENOENT);
  // This has to come before the append, whose map lookup creates the file. An existing file keeps
  // its mode, as newmode is for new ones only.
  if (!files_.count(full)) modes_[full] = newmode;
  files_[full].append(bytes);
  return {};
}

Result<std::uint64_t> MemoryFileSystem::filesize(const std::string& path) {
  auto file = files_.find(absolute(path));
  if (file == files_.end()) return memoryfailure(path, ENOENT);
  return static_cast<std::uint64_t>(file->second.size());
}

Result<FileMode> MemoryFileSystem::filemode(const std::string& path) {
  std::string full = absolute(path);
  if (hasdirectory(full)) return FileMode{0755, std::nullopt};
  if (!files_.count(full)) return memoryfailure(path, ENOENT);
  auto mode = modes_.find(full);
  // Files put in place without a mode report 0644; directories, handled above, always report 0755.
  return mode == modes_.end() ? FileMode{0644, std::nullopt} : mode->second;
}

Result<std::unique_ptr<WritableFile>> MemoryFileSystem::createtemporary(const std::string& prefix) {
  // Six characters of ending, as mkstemp() gives them.
  std::string ending = std::to_string(++temporaries_);
  // Pads the counter to six digits: the third temporary for "players.gs." is "players.gs.000003".
  // The min() keeps the unsigned subtraction from wrapping round once the counter has more than
  // six digits.
  std::string name = prefix + std::string(6 - std::min<std::size_t>(ending.size(), 6), '0') + ending;
  std::string full = absolute(name);
  if (!hasdirectory(parentof(full))) return memoryfailure(prefix, ENOENT);
  // The empty file exists from now on, since append only writes to a file it can find.
  files_[full] = "";
  return std::unique_ptr<WritableFile>(std::make_unique<Writer>(*this, name, full));
}

Status MemoryFileSystem::replacefile(const std::string& from, const std::string& to) {
  std::string source = absolute(from), target = absolute(to);
  auto file = files_.find(source);
  if (file == files_.end()) return memoryfailure(to, ENOENT);
  files_[target] = std::move(file->second);
  files_.erase(source);
  // The source's mode moves along with its bytes, so a mode set through the writer ends up on the
  // final file.
  auto mode = modes_.find(source);
  if (mode != modes_.end()) {
    modes_[target] = mode->second;
    modes_.erase(source);
  }
  return {};
}

Status MemoryFileSystem::syncdirectory(const std::string& path) {
  return hasdirectory(absolute(path)) ? Status() : memoryfailure(path, ENOENT);
}

Result<std::unique_ptr<FileLock>> MemoryFileSystem::lockfile(const std::string& path, LockMode,
                                                             const FileMode& newmode) {
  std::string full = absolute(path);
  if (!hasdirectory(parentof(full))) return memoryfailure(path, ENOENT);
  // A second lock is refused whatever its path or mode. Waiting could never end, because the
  // holder is this same process, so the attempt is counted in nestedlocks_ and reported as an
  // error.
  if (locksheld() > 0) {
    ++nestedlocks_;
    return Status::error(path, "this process holds the lock already");
  }
  if (!files_.count(full)) {
    files_[full] = "";
    // The mode is set only when locking creates the file; an existing lock file keeps its own.
    modes_[full] = newmode;
  }
  return std::unique_ptr<FileLock>(std::make_unique<Lock>(*this, full));
}

Result<std::unique_ptr<FileLock>> MemoryFileSystem::trylockfile(const std::string& path) {
  std::string full = absolute(path);
  if (!files_.count(full)) return memoryfailure(path, ENOENT);
  // A null pointer in a successful result means the file is busy. Callers must tell it apart from
  // an error, which here means that the file does not exist.
  if (locksheld() > 0 || marks_.count(full)) return std::unique_ptr<FileLock>();
  return std::unique_ptr<FileLock>(std::make_unique<Lock>(*this, full));
}

Result<std::unique_ptr<FileLock>> MemoryFileSystem::markfile(const std::string& path, const FileMode& newmode) {
  std::string full = absolute(path);
  if (!hasdirectory(parentof(full))) return memoryfailure(path, ENOENT);
  // Marking creates a missing file, as lockfile does, while trylockfile fails on one.
  if (!files_.count(full)) {
    files_[full] = "";
    modes_[full] = newmode;
  }
  return std::unique_ptr<FileLock>(std::make_unique<Mark>(*this, full));
}

}  // namespace grimstay
