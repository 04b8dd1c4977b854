/*
 * Keeps a disk in memory twice over, as running programs see it and as it would be after a power
 * cut. The live side is entries with each inode's bytes and mode; the durable side is durable with
 * durablebytes and durablemode, and pending lists in order the name changes not yet synced. A
 * file's sync() carries its contents across, syncdirectory() the names in one directory, and
 * powercut() rebuilds the live side from the durable one. File operations pass through call()
 * before they touch the disk, which records them or throws at the chosen cut; after that they fail
 * until restart().
 */
#include "tests/support/powercut_files.h"

#include <algorithm>
#include <cerrno>
#include <utility>

#include "tests/support/memory_paths.h"

namespace grimstay {
namespace {

// The constructor gives the root an inode but no entry under a path, so code that looks paths up
// in entries has to treat "/" apart.
constexpr int krootinode = 0;

std::string basename(const std::string& path) { return path.substr(path.rfind('/') + 1); }

Status deaddisk(const std::string& what) { return memoryfailure(what, EIO); }


// Writes from the start and does not shorten the file: "ab" over "12345" leaves "ab345".
void writeover(std::string& file, std::string_view bytes) {
  if (file.size() < bytes.size()) file.resize(bytes.size());
  file.replace(0, bytes.size(), bytes);
}

}  // namespace

// A file being written: it writes to its inode for as long as the process
// that created it lives, whatever name the inode has by then.
class PowercutFileSystem::Writer : public WritableFile {
 public:
  Writer(PowercutFileSystem& fs, std::string name, int inode)
      : fs_(fs), name_(std::move(name)), inode_(inode), generation_(fs.generation_) {}
  const std::string& name() const override { return name_; }
  Status append(std::string_view bytes) override {
    // A writer that is no longer alive fails before call() is reached, so its attempt is neither
    // recorded nor counted towards a cut.
    if (!fs_.alive(generation_) || !fs_.call("append " + name_)) return deaddisk(name_);
    // Only the live bytes grow here; powercut() goes back to durablebytes, which sync() sets.
    fs_.disk_.inodes.at(inode_).bytes.append(bytes);
    return {};
  }
  Status setmode(const FileMode& mode) override {
    if (!fs_.alive(generation_) || !fs_.call("setmode " + name_)) return deaddisk(name_);
    fs_.disk_.inodes.at(inode_).mode = mode;
    return {};
  }
  // Makes the contents and mode durable but not the name. A new file synced here is still lost in
  // a cut unless its entry is durable as well.
  Status sync() override {
    if (!fs_.alive(generation_) || !fs_.call("sync " + name_)) return deaddisk(name_);
    Inode& inode = fs_.disk_.inodes.at(inode_);
    inode.durablebytes = inode.bytes;
    inode.durablemode = inode.mode;
    return {};
  }
  Status close() override {
    if (!fs_.alive(generation_) || !fs_.call("close " + name_)) return deaddisk(name_);
    return {};
  }

 private:
  PowercutFileSystem& fs_;
  std::string name_;
  int inode_;
  int generation_;
};

// A lock or a visit's mark; a cut releases it, and its end then changes nothing.
class PowercutFileSystem::Lock : public FileLock {
 public:
  Lock(PowercutFileSystem& fs, std::string path, bool mark)
      : fs_(fs), path_(std::move(path)), mark_(mark), generation_(fs.generation_) {
    if (mark_) fs_.marks_.insert(path_);
    else ++fs_.locks_;
  }
  ~Lock() override {
    // powercut() and restore() have already set locks_ to 0 and emptied marks_. Counting down
    // again would take locks_ to -1, or release a mark taken since.
    if (generation_ != fs_.generation_) return;
    if (mark_) fs_.marks_.erase(path_);
    else --fs_.locks_;
  }
  Lock(const Lock&) = delete;
  Lock& operator=(const Lock&) = delete;

  Status setcontents(std::string_view bytes) override {
    if (!fs_.alive(generation_) || !fs_.call("setcontents " + path_)) return deaddisk(path_);
    // The file is looked up by path at each call, unlike in a Writer, which stays with its inode.
    // Once another file has replaced the one at this path, the new one is written.
    Inode* file = fs_.fileat(path_);
    if (file == nullptr) return memoryfailure(path_, ENOENT);
    writeover(file->bytes, bytes);
    return {};
  }

 private:
  // The file system must outlive the lock, whose destructor reads and changes it.
  PowercutFileSystem& fs_;
  std::string path_;
  bool mark_;
  int generation_;
};

PowercutFileSystem::PowercutFileSystem() { disk_.inodes[krootinode].directory = true; }

PowercutFileSystem::~PowercutFileSystem() = default;

std::string PowercutFileSystem::absolute(const std::string& name) const {
  return normalpath(!name.empty() && name[0] == '/' ? name : disk_.cwd + "/" + name);
}

void PowercutFileSystem::put(const std::string& path, const std::string& bytes) {
  const std::string full = normalpath(path);
  std::vector<std::string> above;
  for (std::string dir = parentof(full); dir != "/"; dir = parentof(dir)) above.push_back(dir);
  // The loop above collected the directories from the innermost out, so they are made in reverse:
  // for /a/b/f, first /a, then /a/b.
  for (auto dir = above.rbegin(); dir != above.rend(); ++dir) {
    if (!hasdirectory(*dir)) disk_.durable[*dir] = create(*dir, true, FileMode{0755, std::nullopt});
    std::erase_if(disk_.pending, [&](const Change& change) { return change.path == *dir; });
  }
  Inode* file = fileat(full);
  if (file == nullptr) {
    disk_.durable[full] = create(full, false, newfilemode());
    std::erase_if(disk_.pending, [&](const Change& change) { return change.path == full; });
    file = fileat(full);
  }
  // Both copies are set, so these contents need no sync() to count as written to the disk.
  file->bytes = file->durablebytes = bytes;
}

std::optional<std::string> PowercutFileSystem::get(const std::string& path) const {
  const Inode* file = fileat(normalpath(path));
  if (file == nullptr) return std::nullopt;
  return file->bytes;
}

// Takes only names directly in the directory: /a/b/c is not among those of /a. A directory that is
// not there gives an empty set.
std::set<std::string> PowercutFileSystem::namesin(const std::string& directory) const {
  const std::string full = normalpath(directory);
  std::set<std::string> names;
  for (const auto& [path, inode] : disk_.entries) {
    if (parentof(path) == full) names.insert(basename(path));
  }
  return names;
}

// Acts as a sync of everything at once. It is not recorded as a call and leaves the generation
// alone, so open writers and locks carry on.
void PowercutFileSystem::flushall() {
  disk_.durable = disk_.entries;
  disk_.pending.clear();
  for (auto& [number, inode] : disk_.inodes) {
    inode.durablebytes = inode.bytes;
    inode.durablemode = inode.mode;
  }
}

// Gives one text for each group, and its position is the index that powercut() takes in kept.
// After creating /a and renaming it to /b there are three items but two texts, with indexes 0 and
// 1.
std::vector<std::string> PowercutFileSystem::pendingchanges() const {
  std::vector<std::string> changes;
  for (std::size_t i = 0; i < disk_.pending.size(); ++i) {
    if (i == 0 || disk_.pending[i].group != disk_.pending[i - 1].group) changes.push_back(disk_.pending[i].what);
  }
  return changes;
}

// The groups in kept are those that reached the disk although nothing synced them; the other
// pending changes are lost. An index past the last group is ignored.
void PowercutFileSystem::powercut(const std::set<int>& kept) {
  // The pending changes by group, in order, each group's items together.
  std::vector<std::vector<const Change*>> groups;
  for (std::size_t i = 0; i < disk_.pending.size(); ++i) {
    if (i == 0 || disk_.pending[i].group != disk_.pending[i - 1].group) groups.emplace_back();
    groups.back().push_back(&disk_.pending[i]);
  }
  std::vector<bool> applied(groups.size(), false);
  for (std::size_t g = 0; g < groups.size(); ++g) {
    if (!kept.count(static_cast<int>(g))) continue;
    // A change needs its names and their directories as earlier changes left them.
    std::set<std::string> needs;
    for (const std::string& name : groups[g].front()->names) {
      needs.insert(name);
      needs.insert(parentof(name));
    }
    bool ready = true;
    // An earlier change that was not applied blocks later ones that build on it. With "create /d"
    // as 0 and "create /d/f" as 1, keeping only 1 applies nothing, because /d/f needs /d.
    for (std::size_t h = 0; h < g && ready; ++h) {
      if (applied[h]) continue;
      for (const std::string& name : groups[h].front()->names) ready = ready && !needs.count(name);
    }
    if (!ready) continue;
    for (const Change* change : groups[g]) {
      // A change without an inode takes its name away: a removal, or the old name of a rename.
      if (change->inode) disk_.durable[change->path] = *change->inode;
      else disk_.durable.erase(change->path);
    }
    applied[g] = true;
  }
  disk_.pending.clear();
  // A durable entry stands only where its directory does, all the way up.
  Entries standing;
  for (const auto& [path, inode] : disk_.durable) {  // in order: a directory before what it holds
    const std::string parent = parentof(path);
    // A synced directory does not save its files if its own entry was never durable: with /d/f
    // durable but /d not, /d/f is dropped.
    if (parent == "/" || (standing.count(parent) && disk_.inodes.at(standing.at(parent)).directory)) {
      standing[path] = inode;
    }
  }
  // The copy has to come first, since the next line moves standing away.
  disk_.entries = standing;
  disk_.durable = std::move(standing);
  // Inodes that no entry names any more are dropped. The root is put in by hand because it has no
  // entry.
  std::set<int> named{krootinode};
  for (const auto& [path, inode] : disk_.entries) named.insert(inode);
  std::erase_if(disk_.inodes, [&](const auto& inode) { return !named.count(inode.first); });
  // A name can be durable before its contents are: a file whose directory was synced, but not the
  // file itself, comes back without the bytes written since.
  for (auto& [number, inode] : disk_.inodes) {
    inode.bytes = inode.durablebytes;
    inode.mode = inode.durablemode;
  }
  // The working directory may itself have been lost in the cut.
  if (!hasdirectory(disk_.cwd)) disk_.cwd = "/";
  locks_ = 0;
  marks_.clear();
  ++generation_;
}

// The whole disk goes back, with its pending changes, working directory and counters. The record
// of calls, the chosen cut and the dead state stay as they are.
void PowercutFileSystem::restore(const Contents& contents) {
  disk_ = contents;
  locks_ = 0;
  marks_.clear();
  ++generation_;
}

// Counting starts afresh here: with 3, three calls are made and the fourth throws. With 0 no cut
// is set.
void PowercutFileSystem::cutafter(int call) {
  cutafter_ = call;
  calls_.clear();
}

// Only lets calls through again. The disk still holds its unsynced state until powercut() or
// restore() changes it.
void PowercutFileSystem::restart() {
  dead_ = false;
  cutafter_ = 0;
}

// Operations ask this before they look at or change the disk, so a throw leaves everything as the
// last call left it. Calls that go on to fail, such as a rename of a missing file, are recorded
// too. The watcher runs before the cut is checked, and so also sees the state in which the cut
// falls.
bool PowercutFileSystem::call(const std::string& what) {
  if (dead_) return false;
  if (watcher_) watcher_();
  if (cutafter_ != 0 && callcount() == cutafter_) {
    // The call to cut after is done, whatever it gave: this one is never made.
    dead_ = true;
    throw PowerCut{cutafter_};
  }
  calls_.push_back(what);
  return true;
}

int PowercutFileSystem::create(const std::string& full, bool directory, const FileMode& mode) {
  const int number = disk_.nextinode++;
  Inode& inode = disk_.inodes[number];
  inode.directory = directory;
  // The mode is durable from the start, while the name waits in pending and the bytes wait for a
  // sync.
  inode.mode = inode.durablemode = mode;
  disk_.entries[full] = number;
  disk_.pending.push_back({++disk_.changes, full, number, "create " + full, {full}});
  return number;
}

void PowercutFileSystem::moveentry(const std::string& source, const std::string& target) {
  const int inode = disk_.entries.at(source);
  // The inode that target named before stays in inodes, since durable may still point to it: a cut
  // then brings the old file back.
  disk_.entries[target] = inode;
  disk_.entries.erase(source);
  // One change of both names: a rename is never half made.
  const std::string what = "rename " + source + " " + target;
  disk_.pending.push_back({++disk_.changes, target, inode, what, {source, target}});
  // Uses the number that the line above has just drawn, which puts both items in one group.
  disk_.pending.push_back({disk_.changes, source, std::nullopt, what, {source, target}});
}

// Gives null for a missing name and for a directory alike; callers that report the difference ask
// hasdirectory() as well.
const PowercutFileSystem::Inode* PowercutFileSystem::fileat(const std::string& full) const {
  auto entry = disk_.entries.find(full);
  if (entry == disk_.entries.end()) return nullptr;
  const Inode& inode = disk_.inodes.at(entry->second);
  return inode.directory ? nullptr : &inode;
}

PowercutFileSystem::Inode* PowercutFileSystem::fileat(const std::string& full) {
  return const_cast<Inode*>(std::as_const(*this).fileat(full));
}

bool PowercutFileSystem::hasdirectory(const std::string& full) const {
  if (full == "/") return true;
  auto entry = disk_.entries.find(full);
  return entry != disk_.entries.end() && disk_.inodes.at(entry->second).directory;
}

Result<std::string> PowercutFileSystem::currentdirectory() {
  if (!call("currentdirectory")) return deaddisk(".");
  return disk_.cwd;
}

Status PowercutFileSystem::changedirectory(const std::string& path) {
  if (!call("changedirectory " + path)) return deaddisk(path);
  const std::string full = absolute(path);
  if (!hasdirectory(full)) return memoryfailure(path, disk_.entries.count(full) ? ENOTDIR : ENOENT);
  disk_.cwd = full;
  return {};
}

Status PowercutFileSystem::makedirectory(const std::string& path) {
  if (!call("makedirectory " + path)) return deaddisk(path);
  const std::string full = absolute(path);
  // The root is named apart because it has no entry to find.
  if (disk_.entries.count(full) || full == "/") return memoryfailure(path, EEXIST);
  if (!hasdirectory(parentof(full))) return memoryfailure(path, ENOENT);
  create(full, true, FileMode{0755, std::nullopt});
  return {};
}

bool PowercutFileSystem::isdirectory(const std::string& path) {
  // A bool has no room for a failure, so on a dead disk every path looks like no directory.
  if (!call("isdirectory " + path)) return false;
  const bool directory = hasdirectory(absolute(path));
  return directory;
}

Status PowercutFileSystem::renamefile(const std::string& from, const std::string& to) {
  if (!call("renamefile " + from + " " + to)) return deaddisk(from);
  const std::string source = absolute(from), target = absolute(to);
  if (fileat(source) == nullptr) return memoryfailure(from, ENOENT);
  // An existing target is refused here, whereas replacefile() takes its place.
  if (disk_.entries.count(target)) return memoryfailure(from, EEXIST);
  if (!hasdirectory(parentof(target))) return memoryfailure(from, ENOENT);
  moveentry(source, target);
  return {};
}

Status PowercutFileSystem::removefile(const std::string& path) {
  if (!call("removefile " + path)) return deaddisk(path);
  const std::string full = absolute(path);
  if (fileat(full) == nullptr) return memoryfailure(path, hasdirectory(full) ? EISDIR : ENOENT);
  // Only the name goes. The inode stays, because durable may still point to it and an open Writer
  // may still write to it.
  disk_.entries.erase(full);
  disk_.pending.push_back({++disk_.changes, full, std::nullopt, "remove " + full, {full}});
  return {};
}

Result<std::vector<std::string>> PowercutFileSystem::listdirectory(const std::string& path) {
  if (!call("listdirectory " + path)) return deaddisk(path);
  const std::string full = absolute(path);
  if (!hasdirectory(full)) return memoryfailure(path, disk_.entries.count(full) ? ENOTDIR : ENOENT);
  const std::set<std::string> names = namesin(full);
  return std::vector<std::string>(names.begin(), names.end());
}

Result<std::string> PowercutFileSystem::readraw(const std::string& path, std::size_t max) {
  if (!call("readraw " + path)) return deaddisk(path);
  const std::string full = absolute(path);
  const Inode* file = fileat(full);
  if (file == nullptr) return memoryfailure(path, hasdirectory(full) ? EISDIR : ENOENT);
  std::string bytes = file->bytes.substr(0, max);
  return bytes;
}

Result<std::unique_ptr<TextFile>> PowercutFileSystem::opentext(const std::string& path) {
  if (!call("opentext " + path)) return deaddisk(path);
  const std::string full = absolute(path);
  const Inode* file = fileat(full);
  if (file == nullptr) return memoryfailure(path, hasdirectory(full) ? EISDIR : ENOENT);
  // The reader gets its own copy of the bytes: later writes do not show in it, and reading from it
  // makes no further calls.
  auto text = std::make_unique<BytesTextFile>(file->bytes);
  return std::unique_ptr<TextFile>(std::move(text));
}

Status PowercutFileSystem::writefile(const std::string& path, const std::string& bytes) {
  if (!call("writefile " + path)) return deaddisk(path);
  const std::string full = absolute(path);
  if (hasdirectory(full)) return memoryfailure(path, EISDIR);
  if (!hasdirectory(parentof(full))) return memoryfailure(path, ENOENT);
  if (fileat(full) == nullptr) create(full, false, newfilemode());
  // Only the live copy changes. If "old" was durable, a cut after writing "new" without a sync
  // gives "old" back.
  fileat(full)->bytes = bytes;
  return {};
}

Status PowercutFileSystem::appendfile(const std::string& path, std::string_view bytes, const FileMode& newmode) {
  if (!call("appendfile " + path)) return deaddisk(path);
  const std::string full = absolute(path);
  if (hasdirectory(full)) return memoryfailure(path, EISDIR);
  if (!hasdirectory(parentof(full))) return memoryfailure(path, ENOENT);
  // The given mode counts only for a file made here; an existing one keeps its own.
  if (fileat(full) == nullptr) create(full, false, newmode);
  fileat(full)->bytes.append(bytes);
  return {};
}

Result<std::uint64_t> PowercutFileSystem::filesize(const std::string& path) {
  if (!call("filesize " + path)) return deaddisk(path);
  const Inode* file = fileat(absolute(path));
  if (file == nullptr) return memoryfailure(path, ENOENT);
  const auto size = static_cast<std::uint64_t>(file->bytes.size());
  return size;
}

Result<FileMode> PowercutFileSystem::filemode(const std::string& path) {
  if (!call("filemode " + path)) return deaddisk(path);
  const std::string full = absolute(path);
  auto entry = disk_.entries.find(full);
  if (full != "/" && entry == disk_.entries.end()) return memoryfailure(path, ENOENT);
  // For the root, entry is the end of the map and must not be followed, so its inode is taken by
  // number.
  const FileMode mode = disk_.inodes.at(full == "/" ? krootinode : entry->second).mode;
  return mode;
}

FileMode PowercutFileSystem::newfilemode() { return FileMode{0644, std::nullopt}; }

Result<std::unique_ptr<WritableFile>> PowercutFileSystem::createtemporary(const std::string& prefix) {
  if (!call("createtemporary " + prefix)) return deaddisk(prefix);
  // Six characters of ending, as mkstemp() gives them.
  const std::string ending = std::to_string(++disk_.temporaries);
  // The seventh temporary gets the ending "000007". The min() keeps the subtraction from wrapping
  // below zero once the number has more than six digits. A cut does not set the counter back, so
  // endings go on from there.
  const std::string name = prefix + std::string(6 - std::min<std::size_t>(ending.size(), 6), '0') + ending;
  const std::string full = absolute(name);
  if (!hasdirectory(parentof(full))) return memoryfailure(prefix, ENOENT);
  const int inode = create(full, false, newfilemode());
  auto file = std::make_unique<Writer>(*this, name, inode);
  return std::unique_ptr<WritableFile>(std::move(file));
}

// Makes nothing durable itself. For the new contents to last through a cut, the file is synced
// before this and the directory after it; if the rename is kept but the file was not synced,
// target lacks the unsynced bytes.
Status PowercutFileSystem::replacefile(const std::string& from, const std::string& to) {
  if (!call("replacefile " + from + " " + to)) return deaddisk(to);
  const std::string source = absolute(from), target = absolute(to);
  if (fileat(source) == nullptr) return memoryfailure(to, ENOENT);
  if (hasdirectory(target)) return memoryfailure(to, EISDIR);
  if (!hasdirectory(parentof(target))) return memoryfailure(to, ENOENT);
  moveentry(source, target);
  return {};
}

Status PowercutFileSystem::syncdirectory(const std::string& path) {
  if (!call("syncdirectory " + path)) return deaddisk(path);
  const std::string full = absolute(path);
  if (!hasdirectory(full)) return memoryfailure(path, ENOENT);
  // The directory's durable names are cleared before the live ones are copied in, so that removals
  // become durable too. Names further down, and the directory's own entry in its parent, are not
  // touched.
  std::erase_if(disk_.durable, [&](const auto& entry) { return parentof(entry.first) == full; });
  // Of a rename between two directories only this directory's half is settled; the other stays
  // pending until its own directory is synced.
  std::erase_if(disk_.pending, [&](const Change& change) { return parentof(change.path) == full; });
  for (const auto& [entry, inode] : disk_.entries) {
    if (parentof(entry) == full) disk_.durable[entry] = inode;
  }
  return {};
}

Result<std::unique_ptr<FileLock>> PowercutFileSystem::lockfile(const std::string& path, LockMode mode,
                                                               const FileMode& newmode) {
  if (!call(std::string("lockfile ") + (mode == LockMode::exclusive ? "exclusive " : "shared ") + path)) {
    return deaddisk(path);
  }
  const std::string full = absolute(path);
  if (!hasdirectory(parentof(full))) return memoryfailure(path, ENOENT);
  // The count covers locks on any path and in either mode, so a second shared lock on another file
  // is refused as well. The check comes before create(), so a refusal leaves no new file behind.
  if (locks_ > 0) return Status::error(path, "this process holds the lock already");
  if (fileat(full) == nullptr) create(full, false, newmode);
  auto lock = std::make_unique<Lock>(*this, full, false);
  return std::unique_ptr<FileLock>(std::move(lock));
}

Result<std::unique_ptr<FileLock>> PowercutFileSystem::trylockfile(const std::string& path) {
  if (!call("trylockfile " + path)) return deaddisk(path);
  const std::string full = absolute(path);
  if (fileat(full) == nullptr) return memoryfailure(path, ENOENT);
  // An empty pointer, not a failure, says that the file is busy. A mark on it counts as busy here,
  // though lockfile() does not look at marks.
  if (locks_ > 0 || marks_.count(full)) return std::unique_ptr<FileLock>();
  auto lock = std::make_unique<Lock>(*this, full, false);
  return std::unique_ptr<FileLock>(std::move(lock));
}

Result<std::unique_ptr<FileLock>> PowercutFileSystem::markfile(const std::string& path, const FileMode& newmode) {
  if (!call("markfile " + path)) return deaddisk(path);
  const std::string full = absolute(path);
  if (!hasdirectory(parentof(full))) return memoryfailure(path, ENOENT);
  if (fileat(full) == nullptr) create(full, false, newmode);
  // Marks are kept apart from locks_, so one can be set while a lock is held and does not stop
  // lockfile().
  auto mark = std::make_unique<Lock>(*this, full, true);
  return std::unique_ptr<FileLock>(std::move(mark));
}

}  // namespace grimstay
