#pragma once
#include <string>
#include <string_view>

#include "door/doorinfo.h"
#include "platform/files.h"

namespace grimstay {

// Cuts a drop file into lines. CR LF, LF alone and CR alone each end a line,
// so files written on DOS and on Linux read alike. Line 1 is index 0; a line
// the bytes do not reach is empty.
std::string_view dropfileline(std::string_view bytes, int number);

// Fills DoorInfo from the bytes of a CHAIN.TXT-style file: line 2 the alias,
// line 11 the security level, line 14 the ANSI flag.
DoorInfo parsechain(std::string_view bytes);

// Copies a text into the alias, cut to 80 characters.
void setalias(DoorInfo& info, std::string_view name);

// Reads the door information file named by path: 0 when it could be opened
// (DoorInfo filled from at most DOORBUFSIZE bytes), -1 when it could not
// (DoorInfo left as it was).
int readdoorfile(FileSystem& files, const std::string& path, DoorInfo& info);

}  // namespace grimstay
