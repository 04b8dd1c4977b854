#pragma once
#include <optional>
#include <string>

#include "common/tables.h"
#include "platform/files.h"

namespace grimstay {

// The file images of the three data files, from the tables.
std::string playersimage(const Tables& tables);  // player[0..40]
std::string objectsimage(const Tables& tables);  // object[1..199]
std::string squelsimage(const Tables& tables);   // nark[1..10]

// Each load returns whether its file could be opened. A short file fills the
// records it holds (a cut record only in part); the rest keep what they held.
bool loadobjects(FileSystem& files, Tables& tables);
bool loadplayers(FileSystem& files, Tables& tables);

// Fills nark[1..10] from squel.gs; when that cannot be opened, sets the
// default squeals (about slots 0 and 1, as loaded) and creates the file.
// Returns the error when the file had to be created and could not be.
std::optional<FileError> loadsquels(FileSystem& files, Tables& tables);

// Writes players.gs, objects.gs and squel.gs from the tables.
std::optional<FileError> savetables(FileSystem& files, const Tables& tables);

}  // namespace grimstay
