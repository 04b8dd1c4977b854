#pragma once
#include "session/session.h"

namespace grimstay {

// How the kill command ended: the caller stays in the hotel, or he lost to
// his victim's defence and goes to the main menu.
enum class AttackEnd { stay, lost };
AttackEnd attack(Session& s);

// Gives the caller a new target drawn at random among the registered
// players, makes it alive and announces it.
void newtarget(Session& s);

}  // namespace grimstay
