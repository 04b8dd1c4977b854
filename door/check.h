#pragma once
#include "door/options.h"
#include "platform/files.h"
#include "platform/textout.h"

namespace grimstay {

// What a visit would find at start-up, for an operator who runs the door by
// hand: the drop file and what it gives, the caller's line and where the
// operator's messages go, path.gs and the data directory, each data file,
// the lock and the log. Nothing is played and nothing is written; the
// findings go to out, one a line. Returns 0 when a visit would start, 1 when
// not.
int checkvisit(const CommandLine& command, FileSystem& files, TextOut& out);

}  // namespace grimstay
