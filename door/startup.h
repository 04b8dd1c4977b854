#pragma once
#include <optional>

#include "door/dropfile.h"
#include "door/session.h"

namespace grimstay {

// Start-up of a visit: what the drop file said (drop, read before the
// caller's line was opened; nothing when the file could not be opened or the
// BBS named none), the data directory named in path.gs, the map, the data
// files, the caller's slot and his daily moves, the squeals and the colour
// slots. Returns nothing when the title screen should follow, or the exit
// status when the visit ends here (after its message).
std::optional<int> startup(Session& s, const std::optional<DropFile>& drop);

// The same from the CHAIN.TXT-style door information file at doorpath (null
// when the BBS gave none).
std::optional<int> startup(Session& s, const char* doorpath);

// The day's grant: 50 fresh moves and no true squeals yet, once a day.
void dailygrant(Session& s);

}  // namespace grimstay
