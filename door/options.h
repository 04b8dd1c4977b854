#pragma once
#include <cstdint>
#include <optional>

#include "dropfile/dropfile.h"
#include "platform/textout.h"

namespace grimstay {

// What grimstay's command line asks for: a visit, with the drop file's format
// and path (null when no path was given, which start-up reports as a door
// information file that cannot be opened) and the options for the BBS, or an
// exit status when --help, --version or a mistake ends the program before
// anything is read.
struct CommandLine {
  std::optional<int> exitstatus;
  DropFormat format = DropFormat::chain;
  const char* path = nullptr;
  int node = 0;                            // --node: the BBS's node, for the log and the list of visits
  std::int16_t sysoplevel = SYSOPLEVEL;    // --sysop-level: the level that opens the operator keys
  int connectport = 0;                     // --connect: the loopback port the caller's line waits on
  bool check = false;                      // --check: report what a visit would find, and play nothing
};

// Reads `grimstay [OPTION]... PATH`, `grimstay --check [OPTION]... PATH`, `grimstay --help` and `grimstay
// --version`. Options come before the path; "--" ends them; the arguments
// after the path are ignored. Help and version go to out; an unknown option,
// an unknown format or a number out of its range gives one line and the
// usage on errors, and exit status 2.
CommandLine parsecommandline(int argc, const char* const* argv, TextOut& out, TextOut& errors);

}  // namespace grimstay
