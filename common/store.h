#pragma once
#include <memory>
#include <optional>
#include <string>

#include "common/tables.h"
#include "platform/files.h"

namespace grimstay {

// The lock file in the data directory. Saves hold it exclusively and loads
// shared, so that several BBS nodes on one data directory never read files
// from two saves nor interleave two saves. It is never held across a wait
// for a key.
inline constexpr const char* klockfile = "grimstay.lock";

// Takes the data directory's lock, creating the lock file with the mode of
// players.gs (0664 when there is none). Null, with the reason in error, when
// it cannot be had.
std::unique_ptr<FileLock> lockdatafiles(FileSystem& files, LockMode mode, FileError& error);

// The file images of the three data files, from the tables.
std::string playersimage(const Tables& tables);  // player[0..40]
std::string objectsimage(const Tables& tables);  // object[1..199]
std::string squelsimage(const Tables& tables);   // nark[1..10]

// Each load returns whether its file could be opened. A short file fills the
// records it holds (a cut record only in part); the rest keep what they held.
bool loadobjects(FileSystem& files, Tables& tables);
bool loadplayers(FileSystem& files, Tables& tables);

// Fills nark[1..10] from squel.gs; when that cannot be opened, sets the
// default squeals (about slots 0 and 1, as loaded) and creates the file,
// which the caller does under the exclusive lock. Returns the error when the
// file had to be created and could not be.
std::optional<FileError> loadsquels(FileSystem& files, Tables& tables);

// What start-up's load of the three data files found.
struct Loaded {
  bool objects = false;  // objects.gs could be opened
  bool players = false;  // players.gs could be opened (only tried after objects.gs)
  std::optional<FileError> unlocked;        // the lock could not be had: loaded without it
  std::optional<FileError> squelsuncreated;  // squel.gs was missing and could not be created
};

// Loads objects.gs, players.gs and squel.gs under the shared lock, so that
// all three come from one save. A missing squel.gs is created, with the
// default squeals, under the exclusive lock; since the shared lock must be
// given up for that, the three files are then loaded again from scratch.
Loaded loadtables(FileSystem& files, Tables& tables);

// Writes players.gs, objects.gs and squel.gs from the tables, all three or
// none, under the exclusive lock.
std::optional<FileError> savetables(FileSystem& files, const Tables& tables);

}  // namespace grimstay
