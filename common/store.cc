#include "common/store.h"

#include <vector>

#include "common/filenames.h"
#include "common/journal.h"

namespace grimstay {
namespace {

// The commit count takes the first bytes of the lock file, least
// significant first.
inline constexpr std::size_t kcountsize = 8;

// The longest journal: three renames with their names.
inline constexpr std::size_t kjournalmax = 512;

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
  return files_.lockfile(pathof(klockfile), mode, newmode);
}

bool Store::loadobjects(Tables& t) {
  return loadrecords<OBJECT, kobjectsize>(files_, pathof(kobjectsfile), t.object + 1, kobjectcount - 1);
}

bool Store::loadplayers(Tables& t) {
  return loadrecords<PLAYER, kplayersize>(files_, pathof(kplayersfile), t.player, kslotcount);
}

bool Store::readsquels(Tables& t) {
  return loadrecords<SQUEL, ksquelsize>(files_, pathof(ksquelfile), t.nark + 1, knarkcount - 1);
}

std::string Store::readcount() { return files_.readraw(pathof(klockfile), kcountsize).valueor(""); }

bool Store::changed() { return !seen_ || readcount() != *seen_; }

Status Store::countcommit(FileLock& lock, const std::string& current) {
  const std::string next = countbytes(countof(current) + 1);
  if (Status marked = lock.setcontents(next); !marked.ok()) return marked;
  seen_ = next;
  return {};
}

bool Store::journalpending() { return files_.filemode(pathof(kjournalfile)).ok(); }

void Store::syncdirectory() {
  // The files are whole in their places by now; flushing the directory only
  // hurries the renames to the disk, and some file systems refuse it.
  files_.syncdirectory(directory_.empty() ? "." : directory_).ignore();
}

void Store::flushrenames() {
  if (!renamed_) return;
  renamed_ = false;
  syncdirectory();
}

Status Store::removetemporaries() {
  auto names = files_.listdirectory(directory_.empty() ? "." : directory_);
  if (!names.ok()) return names.status();
  for (const std::string& name : *names) {
    // A temporary that cannot be removed is only litter; the next commit tries again.
    if (istemporaryname(name)) files_.removefile(pathof(name)).ignore();
  }
  return {};
}

Status Store::settle(FileLock& lock) {
  auto text = files_.readraw(pathof(kjournalfile), kjournalmax);
  if (!text.ok()) return {};  // no commit was broken off after its journal
  if (auto renames = parsejournal(*text)) {
    // Counted so that every process reads the files the renames put in
    // place, this store too: its tables are not what they hold.
    if (Status counted = countcommit(lock, readcount()); !counted.ok()) return counted;
    seen_.reset();
    for (const auto& [from, to] : *renames) {
      // A temporary that is gone was renamed into place before the break.
      if (!files_.filemode(pathof(from)).ok()) continue;
      if (Status renamed = files_.replacefile(pathof(from), pathof(to)); !renamed.ok()) return renamed;
    }
    syncdirectory();
  }
  // A journal that is not whole was never put in place by a commit: its
  // temporaries go with the others.
  if (Status removed = files_.removefile(pathof(kjournalfile)); !removed.ok()) return removed;
  return removetemporaries();
}

Status Store::reread(Tables& t) {
  clearrecords(t);
  if (!loadobjects(t)) return Status::error(pathof(kobjectsfile), "cannot be opened");
  if (!loadplayers(t)) return Status::error(pathof(kplayersfile), "cannot be opened");
  // A squel.gs taken away holds the default squeals, as at start-up; the
  // next save writes it again.
  if (!readsquels(t)) setdefaultsquels(t);
  return {};
}

Status Store::catchup(FileLock& lock, Tables& t) {
  if (Status settled = settle(lock); !settled.ok()) return settled;
  const std::string count = readcount();
  if (seen_ && count == *seen_) return {};
  if (Status read = reread(t); !read.ok()) return read;
  seen_ = count;
  return {};
}

Status Store::commit(FileLock& lock, const Images& before, const Tables& t, bool all) {
  const Images after = imagesof(t);
  std::vector<NewFile> changes;
  if (all || after.players != before.players) changes.push_back({kplayersfile, after.players});
  if (all || after.objects != before.objects) changes.push_back({kobjectsfile, after.objects});
  if (all || after.squels != before.squels) changes.push_back({ksquelfile, after.squels});
  if (changes.empty()) return {};

  if (Status removed = removetemporaries(); !removed.ok()) return forget(removed);
  const std::optional<FileMode> mode = datafilemode();
  std::vector<Rename> renames;
  auto removewritten = [&] {
    // Litter only, should it stay: the next commit removes it.
    for (const Rename& rename : renames) files_.removefile(pathof(rename.first)).ignore();
  };
  for (const NewFile& change : changes) {
    auto temp = writetemporary(files_, NewFile{pathof(change.name), change.bytes}, mode);
    if (!temp.ok()) {
      removewritten();
      return forget(temp.status());
    }
    renames.push_back({temp->substr(temp->rfind(kseparator) + 1), change.name});
  }
  // Counted before anything is renamed: a reader that sees the new count
  // waits for the lock and then reads the new files. Under the lock the
  // count is what catchup() saw.
  if (Status counted = countcommit(lock, seen_ ? *seen_ : readcount()); !counted.ok()) {
    removewritten();
    return forget(counted);
  }
  const bool journalled = renames.size() > 1;
  if (journalled) {
    const NewFile journal{pathof(kjournalfile), journaltext(renames)};
    if (Status written = replacefiles(files_, {&journal, 1}, mode); !written.ok()) {
      removewritten();
      return forget(written);
    }
  }
  for (std::size_t i = 0; i < renames.size(); ++i) {
    if (Status renamed = files_.replacefile(pathof(renames[i].first), pathof(renames[i].second)); !renamed.ok()) {
      // Before the journal the old files stand; past it the next process
      // that takes the lock finishes the renames.
      if (!journalled) removewritten();
      return forget(renamed);
    }
  }
  if (journalled) {
    // A journal that stays has only renames left that are done already.
    files_.removefile(pathof(kjournalfile)).ignore();
  }
  renamed_ = true;
  return {};
}

Status Store::createsquels(FileLock& lock, Tables& t) {
  const Images before = imagesof(t);
  setdefaultsquels(t);
  // The defaults are new even when they equal the records read: the file is missing.
  Images none = before;
  none.squels.clear();
  return commit(lock, none, t, false);
}

Loaded Store::load(Tables& t) {
  const Loaded loaded = loadunderlock(t);
  flushrenames();
  return loaded;
}

Loaded Store::loadunderlock(Tables& t) {
  Loaded loaded;
  const Tables before = t;
  // A settling that failed may have renamed some of a commit's files and not
  // the others: what is read then is not one game.
  bool settled = true;
  for (LockMode mode : {LockMode::shared, LockMode::exclusive}) {
    auto held = lock(mode);
    if (!held.ok()) loaded.unlocked = held.status();
    if (mode == LockMode::shared && held.ok() && journalpending()) continue;  // to be finished first
    if (mode == LockMode::exclusive) {
      // A second pass starts from the tables as they were: what the first
      // read must not survive in records that the files no longer fill.
      std::copy(std::begin(before.player), std::end(before.player), std::begin(t.player));
      std::copy(std::begin(before.object), std::end(before.object), std::begin(t.object));
      std::copy(std::begin(before.nark), std::end(before.nark), std::begin(t.nark));
      if (held.ok()) {
        if (Status finished = settle(**held); !finished.ok()) {
          loaded.unsettled = finished;
          settled = false;
        }
      }
    }
    const std::string count = readcount();
    loaded.objects = loadobjects(t);
    if (!loaded.objects) return loaded;
    loaded.players = loadplayers(t);
    if (!loaded.players) return loaded;
    if (readsquels(t)) {
      // Unless the files are one game, the next refresh reads them again
      // and settles first.
      if (held.ok() && settled) seen_ = count;
      return loaded;
    }
    if (mode == LockMode::shared && held.ok()) continue;
    if (held.ok()) {
      seen_ = count;
      loaded.squelsuncreated = createsquels(**held, t);
    } else {
      setdefaultsquels(t);
      NewFile file{pathof(ksquelfile), squelsimage(t)};
      loaded.squelsuncreated = replacefiles(files_, {&file, 1}, datafilemode());
    }
    return loaded;
  }
  return loaded;
}

Status Store::refresh(Tables& t) {
  if (!changed()) return {};
  auto held = lock(LockMode::shared);
  if (!held.ok()) return forget(held.status());
  if (journalpending()) {
    held->reset();
    held = lock(LockMode::exclusive);
    if (!held.ok()) return forget(held.status());
    if (Status settled = settle(**held); !settled.ok()) return forget(settled);
  }
  const std::string count = readcount();
  if (Status read = reread(t); !read.ok()) return forget(read);
  seen_ = count;
  return {};
}

Status Store::save(Tables& t) { return transactwhole(t, [](Tables&) { return true; }); }

Status Store::beginreplacing(FileLock& lock) {
  if (journalpending()) {
    if (Status removed = files_.removefile(pathof(kjournalfile)); !removed.ok()) return removed;
  }
  if (Status removed = removetemporaries(); !removed.ok()) return removed;
  return countcommit(lock, readcount());
}

}  // namespace grimstay
