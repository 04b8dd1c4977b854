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
bool loadrecords(FileSystem& files, const std::string& path, Record* records, int count) {
  auto bytes = files.readraw(path, Size * static_cast<std::size_t>(count));
  if (!bytes.ok()) return false;
  const auto* in = reinterpret_cast<const unsigned char*>(bytes->data());
  for (int i = 0; i < count; ++i) {
    std::size_t at = Size * static_cast<std::size_t>(i);
    if (at >= bytes->size()) break;
    decode(records[i], in + at, bytes->size() - at);
  }
  return true;
}

}  // namespace

std::string playersimage(const Tables& t) { return image<PLAYER, kplayersize>(t.player, kslotcount); }
std::string objectsimage(const Tables& t) {
  return image<OBJECT, kobjectsize>(t.object + 1, kobjectcount - 1);
}
std::string squelsimage(const Tables& t) { return image<SQUEL, ksquelsize>(t.nark + 1, knarkcount - 1); }

std::optional<FileMode> Store::datafilemode() {
  auto mode = files_.filemode(pathof(kplayersfile));
  if (!mode.ok()) return std::nullopt;
  return *mode;
}

Result<std::unique_ptr<FileLock>> Store::lock(LockMode mode) {
  const FileMode newmode = datafilemode().value_or(FileMode{kdefaultlockmode, std::nullopt});
  return files_.lockfile(pathof(klockfile), mode, newmode);
}

bool Store::loadobjects(Tables& t) {
  return loadrecords<OBJECT, kobjectsize>(files_, pathof(kobjectsfile), t.object + 1, kobjectcount - 1);
}

bool Store::loadplayers(Tables& t) { return loadrecords<PLAYER, kplayersize>(files_, pathof(kplayersfile), t.player, kslotcount); }

bool Store::readsquels(Tables& t) {
  return loadrecords<SQUEL, ksquelsize>(files_, pathof(ksquelfile), t.nark + 1, knarkcount - 1);
}

// The default squeals, about slots 0 and 1 as loaded, in memory and in a new squel.gs.
Status Store::createsquels(Tables& t) {
  t.nark[1] = SQUEL{1, 0, t.player[0].location};
  t.nark[2] = SQUEL{2, 1, 55};
  t.nark[3] = SQUEL{2, 0, 78};
  t.nark[4] = SQUEL{1, 1, t.player[1].location};
  for (int i = 5; i < knarkcount; ++i) t.nark[i] = SQUEL{};
  NewFile file{pathof(ksquelfile), squelsimage(t)};
  return replacefiles(files_, {&file, 1}, datafilemode());
}

Status Store::loadsquels(Tables& t) {
  if (readsquels(t)) return {};
  return createsquels(t);
}

Loaded Store::load(Tables& t) {
  Loaded loaded;
  const Tables before = t;
  for (LockMode mode : {LockMode::shared, LockMode::exclusive}) {
    auto held = lock(mode);
    if (!held.ok()) loaded.unlocked = held.status();
    if (mode == LockMode::exclusive) {
      // A second pass starts from the tables as they were: what the first
      // read must not survive in records that the files no longer fill.
      std::copy(std::begin(before.player), std::end(before.player), std::begin(t.player));
      std::copy(std::begin(before.object), std::end(before.object), std::begin(t.object));
      std::copy(std::begin(before.nark), std::end(before.nark), std::begin(t.nark));
    }
    loaded.objects = loadobjects(t);
    if (!loaded.objects) return loaded;
    loaded.players = loadplayers(t);
    if (!loaded.players) return loaded;
    if (readsquels(t)) return loaded;
    if (mode == LockMode::shared && held.ok()) continue;
    loaded.squelsuncreated = createsquels(t);
    return loaded;
  }
  return loaded;
}

Status Store::save(const Tables& t) {
  auto held = lock(LockMode::exclusive);
  if (!held.ok()) return held.status();
  const NewFile saved[] = {
      {pathof(kplayersfile), playersimage(t)},
      {pathof(kobjectsfile), objectsimage(t)},
      {pathof(ksquelfile), squelsimage(t)},
  };
  return replacefiles(files_, saved, datafilemode());
}

}  // namespace grimstay
