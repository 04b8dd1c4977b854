/*
 * Shows the player ranking, the caller's own state and the hotel maps. The screens read the
 * session's tables and commit no change to them.
 */
#include <algorithm>

#include "common/filenames.h"
#include "common/names.h"
#include "screens/screens.h"
#include "session/prompts.h"

namespace grimstay {

void ranking(Session& s) {
  const Colours& c = s.colour;
  say(s, c.cls + c.lightred + "\n NO.>           PLAYER         KILLS     STATUS\n" + c.normal);
  int most = 0;
  for (const PLAYER& p : s.tables.player) most = std::max<int>(most, p.kills);
  // One pass over the slots for each kill count gives a descending order without sorting, with
  // ties in slot order: kills of 3, 5, 3 in slots 0 to 2 list slots 1, 0, 2. Players at location 0
  // are left out, though their kills still count toward the starting value.
  for (int kills = most; kills >= 0; --kills) {
    for (int slot = 0; slot < kslotcount; ++slot) {
      const PLAYER& p = s.tables.player[slot];
      if (p.kills == kills && p.location != 0) {
        sayf(s, " %2d  %20s      %4d   %8s\n", slot, nameof(p.playername).c_str(), p.kills,
             p.status != 0 ? "ALIVE" : "DEAD");
      }
    }
  }
  waitforkey(s);
}

void checkstatus(Session& s) {
  say(s, s.colour.cls + "\n\n\n\n");
  if (s.self().status == 1) {
    say(s, "You are Alive!!!\n Press Enter to continue");
  } else {
    say(s, "You are dead!!!\n Press enter");
  }
  waitforkey(s);
}

void maps(Session& s) {
  say(s, s.colour.cls + "\n\n\n\n\n" + "Which map do you want to see(1-4,5 to quit)?");
  switch (waitforkey(s)) {
    case '1': return showfile(s, kmapfiles[0]);
    case '2': return showfile(s, kmapfiles[1]);
    case '3': return showfile(s, kmapfiles[2]);
    case '4':
      say(s, "\n\n\n");
      return showfile(s, kmapfiles[3]);
    // Not only 5 but any key outside 1 to 4 leaves without showing a map.
    default: return;
  }
}

}  // namespace grimstay
