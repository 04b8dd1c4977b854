#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "dropfile/doorinfo.h"
#include "platform/files.h"

namespace grimstay {

// The drop-file formats the door reads; the operator names one, the door
// never guesses it from a file's name or contents.
enum class DropFormat { chain, doorsys, door32, dorinfo };

// DOOR.SYS, DOOR32.SYS and DORINFO1.DEF are read up to this many bytes: a
// DOOR.SYS with long paths on lines 33 and 34 puts the alias past byte 1024.
inline constexpr std::size_t kdropfilebufsize = 4096;

// The caller's line as a DOOR32.SYS names it. Every other format, a
// DOOR32.SYS of comm type 0 (local) or 1 (serial), and one of comm type 2
// with the handle -1, mean standard input and output.
struct DoorLine {
  bool socket = false;  // comm type 2: the caller is on a socket the door inherited
  std::optional<int> handle;  // that socket's descriptor; none when line 2 holds none
};

// What a drop file tells the door: the caller, where his line is, and the
// BBS's node where the file names one (0 when it does not).
struct DropFile {
  DoorInfo info;
  DoorLine line;
  int node = 0;
};

// The name of a format as the command line gives it: "chain", "doorsys", "door32", "dorinfo".
const char* formatname(DropFormat format);

// Cuts a drop file into lines. CR LF, LF alone and CR alone each end a line,
// so files written on DOS and on Linux read alike. Line 1 is index 0; a line
// the bytes do not reach is empty.
std::string_view dropfileline(std::string_view bytes, int number);

// Fills DoorInfo from the bytes of a CHAIN.TXT-style file: line 2 the alias,
// line 11 the security level, line 14 the ANSI flag.
DoorInfo parsechain(std::string_view bytes);

// DOOR.SYS: the node on line 4; the alias on line 36, or the user's name on
// line 10 when it is empty; the security level on line 15; ANSI when line 20
// is "GR" in any letter case.
DropFile parsedoorsys(std::string_view bytes);

// DOOR32.SYS: comm type on line 1 and handle on line 2; the alias on line 7,
// or the real name on line 6 when it is empty; the security level on line 8;
// the emulation on line 10 (0 ASCII, any other value ANSI); the node on line 11.
DropFile parsedoor32(std::string_view bytes);

// DORINFO1.DEF (or DORINFOn.DEF): first and last name on lines 7 and 8,
// joined by one blank when the last name is not empty; the graphics mode on
// line 10 (0 ASCII, any other value ANSI); the security level on line 11.
DoorInfo parsedorinfo(std::string_view bytes);

// Copies a text into the alias, cut to 80 characters.
void setalias(DoorInfo& info, std::string_view name);

// Reads the door information file named by path: DoorInfo filled from at
// most DOORBUFSIZE bytes, or the error when the file cannot be opened.
Result<DoorInfo> readdoorfile(FileSystem& files, const std::string& path);

// Reads a drop file of the given format: CHAIN.TXT-style through
// readdoorfile, the others from at most kdropfilebufsize bytes. Fails when
// path is null (the BBS named no file) or the file cannot be opened.
Result<DropFile> readdropfile(FileSystem& files, const char* path, DropFormat format);

}  // namespace grimstay
