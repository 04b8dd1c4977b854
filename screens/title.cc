/*
 * Paints two full screens for the caller, the game's title and the list of the leading killers.
 * Both print through say and sayf with the colour texts held in the session, and where they wait
 * for a key an idle caller leaves by the IdleTimeout that waitforkey lets through.
 */
#include <string>

#include "common/names.h"
#include "screens/credits.h"
#include "screens/screens.h"
#include "session/prompts.h"
#include "version.h"

namespace grimstay {

void title(Session& s) {
  const Colours& c = s.colour;
  sayf(s, "%s%s\n\n\n\nWelcome, %s, to", c.cls.c_str(), c.bold.c_str(), nameof(s.door.alias).c_str());
  say(s, c.blinkred + " GRIMSTAY!!!" + "\n\n");
  say(s, c.normal + c.reverse);
  say(s, std::string(creditline1) + "\n" + std::string(creditline2) + "\n");
  say(s, "\n\nVersion " GRIMSTAY_VERSION "\n");
  say(s, c.normal + std::string(creditline3) + "\n\n");
  say(s, "\n\n" + c.lightblue + std::string(creditline4) + "\n");
  say(s, c.normal + " Hit return to continue>>>>>>>>>");
  waitforkey(s);
}

void topkillers(Session& s) {
  const Colours& c = s.colour;
  say(s, c.cls + "\n\n\n\n\n\n\n" + c.bold + "The Top KILLER(S) are:\n");
  int most = 0;
  // The highest count is found first so that the second pass can list every slot sharing it: kills
  // of 3, 1, 3 and 0 print two names.
  for (const PLAYER& p : s.tables.player) most = std::max<int>(most, p.kills);
  say(s, c.lightred);
  if (most == 0) return;
  for (const PLAYER& p : s.tables.player) {
    if (p.kills == most) sayf(s, "%20s\n", nameof(p.playername).c_str());
  }
  say(s, c.normal + "\n\n\n\nHit Enter>>>");
  waitforkey(s);
}

}  // namespace grimstay
