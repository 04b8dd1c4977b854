#pragma once
#include "door/session.h"

namespace grimstay {

// The kill command. Returns Screen::hotel when the caller stays in the hotel,
// Screen::mainmenu when he lost to his victim's defence.
Screen attack(Session& s);

// Gives the caller a new target drawn at random among the registered
// players, makes it alive and announces it.
void newtarget(Session& s);

}  // namespace grimstay
