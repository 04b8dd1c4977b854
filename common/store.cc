#include "common/store.h"

#include <algorithm>
#include <initializer_list>
#include <iterator>

#include "common/filenames.h"

namespace grimstay {
namespace {

// A lock file made before any players.gs exists: shared with the group, as a
// BBS whose nodes run as several users in one group needs it.
inline constexpr std::uint32_t kdefaultlockmode = 0664;

template <typename Record, std::size_t Size>
std::string image(const Record* records, int count) {
  std::string bytes(Size * static_cast<std::size_t>(count), '\0');
  auto* out = reinterpret_cast<unsigned char*>(bytes.data());
  for (int i = 0; i < count; ++i) encode(records[i], out + Size * static_cast<std::size_t>(i));
  return bytes;
}

template <typename Record, std::size_t Size>
bool load(FileSystem& files, const char* name, Record* records, int count) {
  auto bytes = files.readraw(name, Size * static_cast<std::size_t>(count));
  if (!bytes) return false;
  const auto* in = reinterpret_cast<const unsigned char*>(bytes->data());
  for (int i = 0; i < count; ++i) {
    std::size_t at = Size * static_cast<std::size_t>(i);
    if (at >= bytes->size()) break;
    decode(records[i], in + at, bytes->size() - at);
  }
  return true;
}

bool readsquels(FileSystem& files, Tables& t) {
  return load<SQUEL, ksquelsize>(files, ksquelfile, t.nark + 1, knarkcount - 1);
}

// A new data file gets the mode the operator gave players.gs.
std::optional<FileMode> datafilemode(FileSystem& files) { return files.filemode(kplayersfile); }

}  // namespace

std::unique_ptr<FileLock> lockdatafiles(FileSystem& files, LockMode mode, FileError& error) {
  FileMode newmode = datafilemode(files).value_or(FileMode{kdefaultlockmode, std::nullopt});
  std::string reason;
  auto lock = files.lockfile(klockfile, mode, newmode, reason);
  if (!lock) error = FileError{klockfile, reason};
  return lock;
}

std::string playersimage(const Tables& t) { return image<PLAYER, kplayersize>(t.player, kslotcount); }
std::string objectsimage(const Tables& t) {
  return image<OBJECT, kobjectsize>(t.object + 1, kobjectcount - 1);
}
std::string squelsimage(const Tables& t) { return image<SQUEL, ksquelsize>(t.nark + 1, knarkcount - 1); }

bool loadobjects(FileSystem& files, Tables& t) {
  return load<OBJECT, kobjectsize>(files, kobjectsfile, t.object + 1, kobjectcount - 1);
}

bool loadplayers(FileSystem& files, Tables& t) {
  return load<PLAYER, kplayersize>(files, kplayersfile, t.player, kslotcount);
}

namespace {

// The default squeals, about slots 0 and 1 as loaded, in memory and in a new squel.gs.
std::optional<FileError> createsquels(FileSystem& files, Tables& t) {
  t.nark[1] = SQUEL{1, 0, t.player[0].location};
  t.nark[2] = SQUEL{2, 1, 55};
  t.nark[3] = SQUEL{2, 0, 78};
  t.nark[4] = SQUEL{1, 1, t.player[1].location};
  for (int i = 5; i < knarkcount; ++i) t.nark[i] = SQUEL{};
  NewFile file{ksquelfile, squelsimage(t)};
  return replacefiles(files, {&file, 1}, datafilemode(files));
}

}  // namespace

std::optional<FileError> loadsquels(FileSystem& files, Tables& t) {
  if (readsquels(files, t)) return std::nullopt;
  return createsquels(files, t);
}

Loaded loadtables(FileSystem& files, Tables& t) {
  Loaded loaded;
  const Tables before = t;
  for (LockMode mode : {LockMode::shared, LockMode::exclusive}) {
    FileError error;
    auto lock = lockdatafiles(files, mode, error);
    if (!lock) loaded.unlocked = error;
    if (mode == LockMode::exclusive) {
      // A second pass starts from the tables as they were: what the first
      // read must not survive in records that the files no longer fill.
      std::copy(std::begin(before.player), std::end(before.player), std::begin(t.player));
      std::copy(std::begin(before.object), std::end(before.object), std::begin(t.object));
      std::copy(std::begin(before.nark), std::end(before.nark), std::begin(t.nark));
    }
    loaded.objects = loadobjects(files, t);
    if (!loaded.objects) return loaded;
    loaded.players = loadplayers(files, t);
    if (!loaded.players) return loaded;
    if (readsquels(files, t)) return loaded;
    if (mode == LockMode::shared && lock) continue;
    loaded.squelsuncreated = createsquels(files, t);
    return loaded;
  }
  return loaded;
}

std::optional<FileError> savetables(FileSystem& files, const Tables& t) {
  FileError error;
  auto lock = lockdatafiles(files, LockMode::exclusive, error);
  if (!lock) return error;
  const NewFile saved[] = {
      {kplayersfile, playersimage(t)},
      {kobjectsfile, objectsimage(t)},
      {ksquelfile, squelsimage(t)},
  };
  return replacefiles(files, saved, datafilemode(files));
}

}  // namespace grimstay
