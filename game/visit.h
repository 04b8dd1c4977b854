#pragma once
#include <optional>

#include "door/dropfile.h"
#include "door/session.h"

namespace grimstay {

// One whole visit: start-up, the screens until the caller leaves, and the
// farewell. The caller leaves by the menu, by 100 idle seconds at a prompt,
// or by dropping the line; every way ends in the farewell with its save.
// drop is what the drop file said, nothing when it could not be opened.
// Returns the program's exit status.
int runvisit(Session& s, const std::optional<DropFile>& drop);

// The same from the CHAIN.TXT-style door information file at doorpath (null
// when the BBS gave none).
int runvisit(Session& s, const char* doorpath);

// Shows one screen and returns the next.
Screen show(Session& s, Screen screen);

}  // namespace grimstay
