#pragma once
#include "session/session.h"

namespace grimstay {

// The door's screens. Each shows itself, carries out what the caller chose
// and returns what the screen loop needs to know to go on; none calls the
// next screen.
void title(Session& s);
void topkillers(Session& s);

// What the caller chose at the main menu. The hidden operator keys and an
// invalid key are dealt with on the menu itself and show it again.
enum class MenuChoice { instructions, maps, registration, ranking, squeals, status, hotel, leave, again };
MenuChoice mainmenu(Session& s);

void instructions(Session& s);
// Pages a text file of the data directory.
void showfile(Session& s, const char* name);
void ranking(Session& s);
void checkstatus(Session& s);
void maps(Session& s);

// Registration ends back at the main menu, or, when every slot is taken, in
// the farewell.
enum class RegistrationEnd { menu, full };
RegistrationEnd registration(Session& s);

// The squeal menu and its two options. squealmenu returns true when the
// menu is to be shown again, false for the main menu.
bool squealmenu(Session& s);
void readsqueals(Session& s);
void writesqueal(Session& s);

}  // namespace grimstay
