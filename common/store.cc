#include "common/store.h"

#include "common/filenames.h"

namespace grimstay {
namespace {

// The commit count takes the first bytes of the lock file, least
// significant first.
inline constexpr std::size_t kcountsize = 8;

template <typename Record, std::size_t Size>
std::string image(const Record* records, int count) {
  std::string bytes(Size * static_cast<std::size_t>(count), '\0');
  auto* out = reinterpret_cast<unsigned char*>(bytes.data());
  for (int i = 0; i < count; ++i) encode(records[i], out + Size * static_cast<std::size_t>(i));
  return bytes;
}

// Fills the records from a file's bytes: a short file fills the records it
// holds (a cut record only in part); the rest keep what they held.
template <typename Record, std::size_t Size>
void decoderecords(const std::string& bytes, Record* records, int count) {
  const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
  for (int i = 0; i < count; ++i) {
    const std::size_t at = Size * static_cast<std::size_t>(i);
    if (at >= bytes.size()) break;
    decode(records[i], in + at, bytes.size() - at);
  }
}

std::uint64_t countof(const std::string& bytes) {
  std::uint64_t count = 0;
  for (std::size_t i = 0; i < bytes.size() && i < kcountsize; ++i) {
    count |= static_cast<std::uint64_t>(static_cast<unsigned char>(bytes[i])) << (8 * i);
  }
  return count;
}

std::string countbytes(std::uint64_t count) {
  std::string bytes(kcountsize, '\0');
  for (std::size_t i = 0; i < kcountsize; ++i) bytes[i] = static_cast<char>((count >> (8 * i)) & 0xff);
  return bytes;
}

void setdefaultsquels(Tables& t) {
  t.nark[1] = SQUEL{1, 0, t.player[0].location};
  t.nark[2] = SQUEL{2, 1, 55};
  t.nark[3] = SQUEL{2, 0, 78};
  t.nark[4] = SQUEL{1, 1, t.player[1].location};
  for (int i = 5; i < knarkcount; ++i) t.nark[i] = SQUEL{};
}

// The records the data files fill, as they are before anything is loaded.
void clearrecords(Tables& t) {
  for (PLAYER& p : t.player) p = PLAYER{};
  for (OBJECT& o : t.object) o = OBJECT{};
  for (SQUEL& q : t.nark) q = SQUEL{};
}

inline constexpr std::size_t kplayersbytes = kplayersize * kslotcount;
inline constexpr std::size_t kobjectsbytes = kobjectsize * (kobjectcount - 1);
inline constexpr std::size_t ksquelsbytes = ksquelsize * (knarkcount - 1);

// A data file's bytes, one more than its full size so that a file too long
// differs from its image; nothing when it is not there.
Result<std::optional<std::string>> readdatafile(FileSystem& files, const std::string& path, std::size_t size) {
  auto bytes = files.readraw(path, size + 1);
  if (bytes.isnotfound()) return std::optional<std::string>();
  if (!bytes.ok()) return bytes.status();
  return std::optional<std::string>(std::move(*bytes));
}

}  // namespace

std::string playersimage(const Tables& t) { return image<PLAYER, kplayersize>(t.player, kslotcount); }
std::string objectsimage(const Tables& t) {
  return image<OBJECT, kobjectsize>(t.object + 1, kobjectcount - 1);
}
std::string squelsimage(const Tables& t) { return image<SQUEL, ksquelsize>(t.nark + 1, knarkcount - 1); }

Store::Images Store::imagesof(const Tables& t) { return {playersimage(t), objectsimage(t), squelsimage(t)}; }

std::optional<FileMode> Store::datafilemode() {
  // Only files made anew take it: once known it is kept for the visit.
  if (!mode_) {
    if (auto mode = files_.filemode(pathof(kplayersfile)); mode.ok()) mode_ = *mode;
  }
  return mode_;
}

Result<std::unique_ptr<FileLock>> Store::lock(LockMode mode) {
  // The lock file goes with the data files beside it: made before any
  // players.gs (by initgs), it gets what the data files it writes will get.
  const FileMode newmode = datafilemode().value_or(files_.newfilemode());
  return lockdatadirectory(files_, directory_, mode, newmode);
}

Result<std::uint64_t> Store::readcount() {
  auto bytes = files_.readraw(pathof(klockfile), kcountsize);
  if (bytes.isnotfound()) return std::uint64_t{0};
  if (!bytes.ok()) return bytes.status();
  return countof(*bytes);
}

bool Store::changed() {
  if (!seen_) return true;
  // A count that cannot be read is looked at again under the lock, where
  // the failure stops what is being done.
  auto count = readcount();
  return !count.ok() || *count != *seen_;
}

Status Store::countcommit(FileLock& lock, std::optional<std::uint64_t> current) {
  if (!current) {
    auto count = readcount();
    if (!count.ok()) return count.status();
    current = *count;
  }
  if (Status marked = lock.setcontents(countbytes(*current + 1)); !marked.ok()) return marked;
  seen_ = *current + 1;
  return {};
}

Status Store::read(Tables& t) {
  // Under the lock nobody commits: the count can be read after the files.
  seen_.reset();
  ondisk_ = OnDisk{};
  auto objects = readdatafile(files_, pathof(kobjectsfile), kobjectsbytes);
  if (!objects.ok()) return objects.status();
  if (!*objects) return Status::notfound(pathof(kobjectsfile), "cannot be opened");
  ondisk_.objects = std::move(*objects);
  auto players = readdatafile(files_, pathof(kplayersfile), kplayersbytes);
  if (!players.ok()) return players.status();
  if (!*players) return Status::notfound(pathof(kplayersfile), "cannot be opened");
  ondisk_.players = std::move(*players);
  auto squels = readdatafile(files_, pathof(ksquelfile), ksquelsbytes);
  if (!squels.ok()) return squels.status();
  ondisk_.squels = std::move(*squels);
  auto count = readcount();
  if (!count.ok()) return count.status();
  clearrecords(t);
  decoderecords<OBJECT, kobjectsize>(*ondisk_.objects, t.object + 1, kobjectcount - 1);
  decoderecords<PLAYER, kplayersize>(*ondisk_.players, t.player, kslotcount);
  // A squel.gs taken away holds the default squeals, as at start-up; the
  // next commit writes it again.
  if (ondisk_.squels) {
    decoderecords<SQUEL, ksquelsize>(*ondisk_.squels, t.nark + 1, knarkcount - 1);
  } else {
    setdefaultsquels(t);
  }
  seen_ = *count;
  return {};
}

Status Store::catchup(FileLock& lock, Tables& t) {
  auto settled = settle(files_, directory_);
  if (!settled.ok()) return settled.status();
  // Counted so that every process reads the files the renames put in place,
  // this view too: its tables are not what they hold.
  if (*settled) {
    if (Status counted = countcommit(lock, std::nullopt); !counted.ok()) return counted;
    seen_.reset();
  }
  if (!changed()) return {};
  return read(t);
}

Status Store::commit(FileLock& lock, const Tables& t, const Images* before) {
  struct File {
    const char* name;
    std::string image;
    const std::string* before;
    std::optional<std::string>& ondisk;
    bool writes() const { return before ? *before != image : ondisk != image; }
  };
  File files[] = {{kplayersfile, playersimage(t), before ? &before->players : nullptr, ondisk_.players},
                  {kobjectsfile, objectsimage(t), before ? &before->objects : nullptr, ondisk_.objects},
                  {ksquelfile, squelsimage(t), before ? &before->squels : nullptr, ondisk_.squels}};
  Commit commit(files_, directory_, datafilemode());
  for (const File& file : files) {
    if (!file.writes()) continue;
    if (Status added = commit.add(file.name, file.image); !added.ok()) return forget(added);
  }
  if (commit.empty()) return {};
  // Counted before anything is renamed: a reader that sees the new count
  // waits for the lock and then reads the new files.
  if (Status counted = countcommit(lock, seen_); !counted.ok()) return forget(counted);
  if (Status applied = commit.apply(); !applied.ok()) return forget(applied);
  for (File& file : files) {
    if (file.writes()) file.ondisk = std::move(file.image);
  }
  return {};
}

Loaded Store::load(Tables& t) {
  Loaded loaded;
  auto held = lock(LockMode::exclusive);
  if (held.ok()) {
    auto settled = settle(files_, directory_);
    if (!settled.ok()) {
      loaded.failed = forget(settled.status());
      return loaded;
    }
    if (*settled) {
      if (Status counted = countcommit(**held, std::nullopt); !counted.ok()) {
        loaded.failed = forget(counted);
        return loaded;
      }
    }
  } else {
    // Without the lock the files are read as they are; no commit can be made.
    loaded.unlocked = held.status();
  }
  const Status read = this->read(t);
  loaded.objects = ondisk_.objects.has_value();
  loaded.players = ondisk_.players.has_value();
  if (!loaded.objects || !loaded.players) {
    // Start-up tells which file and ends; nothing is written.
    loaded.unreadable = read;
    return loaded;
  }
  if (!read.ok()) {
    loaded.failed = read;
    return loaded;
  }
  // Files read without the lock may hold a commit broken off: the next
  // refresh reads them again under it, and settles first.
  if (!held.ok()) seen_.reset();
  if (!ondisk_.squels) {
    if (held.ok()) {
      // Only squel.gs is written: it is new even where the defaults equal
      // the records in memory.
      Images before = imagesof(t);
      before.squels.clear();
      loaded.creatingsquels = commit(**held, t, &before);
    } else {
      NewFile file{pathof(ksquelfile), squelsimage(t)};
      loaded.creatingsquels = replacefiles(files_, {&file, 1}, datafilemode());
    }
  }
  return loaded;
}

Status Store::refresh(Tables& t) {
  if (!changed()) return {};
  auto held = lock(LockMode::shared);
  if (!held.ok()) return forget(held.status());
  auto pending = journalinplace(files_, directory_);
  if (!pending.ok()) return forget(pending.status());
  if (*pending) {
    // A commit broken off: finished under the exclusive lock first.
    held->reset();
    held = lock(LockMode::exclusive);
    if (!held.ok()) return forget(held.status());
    if (Status caught = catchup(**held, t); !caught.ok()) return forget(caught);
    return {};
  }
  if (Status read = this->read(t); !read.ok()) return forget(read);
  return {};
}

Status Store::beginreplacing(FileLock& lock) {
  if (Status dropped = dropbrokencommit(files_, directory_); !dropped.ok()) return dropped;
  return countcommit(lock, std::nullopt);
}

}  // namespace grimstay
