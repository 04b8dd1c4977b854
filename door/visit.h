#pragma once
#include "dropfile/dropfile.h"
#include "door/screen.h"
#include "session/session.h"

namespace grimstay {

// One whole visit: start-up, the screens until the caller leaves, and the
// farewell. The caller leaves by the menu, by 100 idle seconds at a prompt,
// or by dropping the line; every way ends in the farewell with its save.
// drop is what the drop file said, an error when it could not be opened.
// Returns the program's exit status.
// format is the drop file's kind, for the log.
int runvisit(Session& s, const Result<DropFile>& drop, DropFormat format = DropFormat::chain);

// Shows one screen and returns the next.
Screen show(Session& s, Screen screen);

}  // namespace grimstay
