#include "hotel/objects.h"

#include <algorithm>

#include "visit/prompts.h"

namespace grimstay {
namespace {

// The longest answer line kept; a number is typed well within it.
inline constexpr std::size_t kanswercapacity = 80;

// The answer to the take question: the first line that holds more than
// blanks. Reading whole lines consumes the rest of the answer's line, so
// nothing typed behind the number reaches a later prompt.
std::string firstfilledline(Session& s) {
  for (;;) {
    std::string line = s.console.readline(kanswercapacity);
    if (std::any_of(line.begin(), line.end(), [](char c) { return c != ' ' && c != '\t'; })) return line;
  }
}

void refuse(Session& s, const char* text) {
  say(s, text);
  waitforkey(s);
}

}  // namespace

void takeobject(Session& s) {
  say(s, "\n\n\n");
  say(s, "What is the number of the object to take?");
  // The one question of the hotel without the idle timeout: no waitkey.
  const std::string line = firstfilledline(s);
  const int n = toint16(line);
  if (!startswithnumber(line) || n < 1 || n >= kobjectcount || !liesin(s.tables.object[n], s.here())) {
    refuse(s, "\n\nThat object is not here!!! \n Hit Enter to continue");
    return;
  }
  OBJECT& o = s.tables.object[n];
  if (o.type != 0 && o.type != 1) return;  // neither weapon nor defence: not taken
  const bool weapon = o.type == 0;
  std::int16_t& carried = weapon ? s.self().weop : s.self().defs;
  if (carried >= 2) {
    refuse(s, weapon ? "You can only have two weapons\n Press enter" : "You can only have two defenses\n Press enter");
    return;
  }
  o.location = s.me;
  o.select = 1;
  ++carried;
}

void leaveobjects(Session& s) {
  say(s, "\n\n\n");
  for (int i = 0; i < kobjectcount; ++i) {
    OBJECT& o = s.tables.object[i];
    if (!carriedby(o, s.me)) continue;
    sayf(s, "\nwould you like to leave %s #%d \n", textof(o.objname).c_str(), i);
    const char key = waitforkey(s);
    if (key != 'Y' && key != 'y') continue;
    o.location = s.here();
    o.select = 0;
    if (o.type == 0) --s.self().weop;
    if (o.type == 1) --s.self().defs;
  }
}

void showinfo(Session& s) {
  const Colours& c = s.colour;
  say(s, "\n\n\n" + c.bold + "You have-->\n" + c.normal);
  for (int i = 0; i < kobjectcount; ++i) {
    const OBJECT& o = s.tables.object[i];
    if (carriedby(o, s.me)) sayf(s, "%s #%d \n", textof(o.objname).c_str(), i);
  }
  // A target outside the table (a damaged players.gs) has no name to show.
  const int t = s.self().target;
  const std::string name = isslot(t) ? textof(s.tables.player[t].playername) : std::string();
  say(s, c.blinkred + "An Urge to Kill " + name + "\n" + c.normal);
  say(s, "\nHit Enter to Continue");
  waitforkey(s);
}

}  // namespace grimstay
