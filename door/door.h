#pragma once
#include "platform/files.h"

namespace grimstay {

// The whole door program, as `grimstay` runs it: the command line, the drop
// file, the caller's line (standard input and output, a DOOR32.SYS socket,
// or a --connect connection) and the visit, on the files given. Returns the
// exit status.
int rundoor(int argc, const char* const* argv, FileSystem& files);

}  // namespace grimstay
