#pragma once
#include "door/session.h"

namespace grimstay {

// The door's screens. Each returns the screen that follows.
Screen title(Session& s);
Screen topkillers(Session& s);
Screen mainmenu(Session& s);
Screen instructions(Session& s);
Screen showfile(Session& s, const char* name);
Screen ranking(Session& s);
Screen checkstatus(Session& s);
Screen maps(Session& s);
Screen registration(Session& s);
// The squeal menu and its two options, which lead back to the menu.
Screen squealmenu(Session& s);
Screen readsqueals(Session& s);
Screen writesqueal(Session& s);

}  // namespace grimstay
