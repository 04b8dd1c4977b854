#pragma once
#include "session/session.h"

namespace grimstay {

// Main menu key 7: lets in only a registered caller with moves left.
// Returns whether he was let in.
bool enterhotel(Session& s);

// The hotel's command loop. Runs one cycle per command key until the caller
// quits, runs out of moves or loses an attack; the main menu follows.
void hotel(Session& s);

}  // namespace grimstay
