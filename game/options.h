#pragma once
#include <optional>

#include "dropfile/dropfile.h"
#include "platform/textout.h"

namespace grimstay {

// What grimstay's command line asks for: a visit, with the drop file's format
// and path (null when no path was given, which start-up reports as a door
// information file that cannot be opened), or an exit status when --help,
// --version or a mistake ends the program before anything is read.
struct CommandLine {
  std::optional<int> exitstatus;
  DropFormat format = DropFormat::chain;
  const char* path = nullptr;
};

// Reads `grimstay [--dropfile=FORMAT] PATH`, `grimstay --help` and
// `grimstay --version`. Options come before the path; "--" ends them; the
// arguments after the path are ignored. Help and version go to out; an
// unknown format or option gives one line and the usage on errors, and exit
// status 2.
CommandLine parsecommandline(int argc, const char* const* argv, TextOut& out, TextOut& errors);

}  // namespace grimstay
