#pragma once
// The calls the crash and fault tests make to the store of the data files,
// all in one place: the store of a process, its start-up on a data directory, a
// transaction that changes nothing (which finishes whatever an earlier
// process broke off), and a save.
#include <string>

#include "common/store.h"
#include "common/tables.h"
#include "session/session.h"

namespace grimstay {

// The store of a process on a data directory.
inline Store storeon(FileSystem& files, const std::string& directory) { return Store(files, directory); }

inline void usedatadirectory(Session& s, const std::string& directory) { s.store.setdirectory(directory); }

// Start-up's load of the three data files.
inline Loaded opengame(Store& store, Tables& tables) { return store.load(tables); }

// A transaction that changes no record.
inline Status settlegame(Store& store, Tables& tables) {
  return store.transact(tables, [](Tables&) {});
}

// The farewell's save of all three files, whole.
inline Status savegame(Store& store, Tables& tables) { return store.save(tables); }

}  // namespace grimstay
