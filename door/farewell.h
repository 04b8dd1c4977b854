#pragma once
#include "session/session.h"

namespace grimstay {

// The goodbye screen, the save (unless save is false: the tables were never
// loaded and must not overwrite the data files) and the return to the start
// directory. Returns the program's exit status: 0, or 1 when the game could
// not be saved.
int farewell(Session& s, bool save);

// The goodbye screen after the data files could not be written (doing is
// "save") or read again ("read"): the caller is told the game could not be
// saved, the operator why; exit status 1.
int farewell(Session& s, const Status& failed, const char* doing = "save");

}  // namespace grimstay
