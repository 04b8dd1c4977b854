#pragma once
#include "door/session.h"

namespace grimstay {

// Main menu key 7: lets in only a registered caller with moves left.
// Returns Screen::hotel for him, Screen::mainmenu for anyone else.
Screen enterhotel(Session& s);

// The hotel's command loop. Runs one cycle per command key until the caller
// quits, runs out of moves or loses an attack; then returns Screen::mainmenu.
Screen hotel(Session& s);

}  // namespace grimstay
