#pragma once
#include "dropfile/dropfile.h"
#include "session/session.h"

namespace grimstay {

// How start-up ended: the title follows, or the visit ends here, after its
// message, with an exit status; cause says what failed.
struct [[nodiscard]] StartupEnd {
  bool playing = true;
  int exitstatus = 0;
  Status cause;
};

// Start-up of a visit: what the drop file said (read before the caller's
// line was opened; an error when the file could not be opened or the BBS
// named none), the data directory named in path.gs, the map, the data files,
// the caller's slot and his daily moves, the squeals and the colour slots.
// format is the drop file's kind, for the log.
StartupEnd startup(Session& s, const Result<DropFile>& drop, DropFormat format = DropFormat::chain);

}  // namespace grimstay
