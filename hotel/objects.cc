#include "hotel/objects.h"

#include "common/names.h"
#include "common/rules.h"
#include "session/transaction.h"
#include "session/prompts.h"

namespace grimstay {
namespace {

// The answer to the take question: the first line that holds more than
// blanks, from its first other character on (the blanks before it, however
// many, are only counted). Reading whole lines consumes the rest of the
// answer's line, so nothing typed behind the number reaches a later prompt.
std::string firstfilledline(Session& s) {
  for (;;) {
    Console::BlankedLine line = s.console.readblankedline(kanswercapacity);
    if (!line.rest.empty()) return line.rest;
  }
}

void refuse(Session& s, const char* text) {
  say(s, text);
  waitforkey(s);
}

// How a take went, decided on the tables as they are at the commit.
enum class Take { taken, nothere, weaponsfull, defencesfull, untakeable };

// Takes object n into slot me when it lies in the room where he stands now
// and he carries fewer than the limit of its type now.
Take take(Tables& t, int me, int n) {
  if (n < 1 || n >= kobjectcount) return Take::nothere;
  OBJECT& o = t.object[n];
  PLAYER& p = t.player[me];
  if (!liesin(o, p.location)) return Take::nothere;
  if (o.type != 0 && o.type != 1) return Take::untakeable;  // neither weapon nor defence
  const bool weapon = o.type == 0;
  std::int16_t& carried = weapon ? p.weop : p.defs;
  if (carried >= carrylimit(o.type)) return weapon ? Take::weaponsfull : Take::defencesfull;
  o.location = static_cast<std::int16_t>(me);
  o.select = 1;
  ++carried;
  return Take::taken;
}

// Leaves object i, if slot me still carries it, in the room where he stands now.
void leave(Tables& t, int me, int i) {
  OBJECT& o = t.object[i];
  if (!carriedby(o, me)) return;
  PLAYER& p = t.player[me];
  o.location = p.location;
  o.select = 0;
  if (o.type == 0) --p.weop;
  if (o.type == 1) --p.defs;
}

}  // namespace

void takeobject(Session& s) {
  say(s, "\n\n\n");
  say(s, "What is the number of the object to take?");
  // The one question of the hotel without the idle timeout: no waitkey.
  const std::string line = firstfilledline(s);
  const int n = startswithnumber(line) ? toint16(line) : 0;
  Take taken = Take::nothere;
  commit(s, [&](Tables& t) { taken = take(t, s.me, n); });
  static_assert(kweaponlimit == 2 && kdefencelimit == 2, "the refusals name the limits");
  switch (taken) {
    case Take::nothere: refuse(s, "\n\nThat object is not here!!! \n Hit Enter to continue"); break;
    case Take::weaponsfull: refuse(s, "You can only have two weapons\n Press enter"); break;
    case Take::defencesfull: refuse(s, "You can only have two defenses\n Press enter"); break;
    case Take::taken:
    case Take::untakeable: break;
  }
}

void leaveobjects(Session& s) {
  say(s, "\n\n\n");
  for (int i = 0; i < kobjectcount; ++i) {
    const OBJECT& o = s.tables.object[i];
    if (!carriedby(o, s.me)) continue;
    sayf(s, "\nwould you like to leave %s #%d \n", nameof(o.objname).c_str(), i);
    const char key = waitforkey(s);
    if (key != 'Y' && key != 'y') continue;
    commit(s, [&](Tables& t) { leave(t, s.me, i); });
  }
}

void showinfo(Session& s) {
  const Colours& c = s.colour;
  say(s, "\n\n\n" + c.bold + "You have-->\n" + c.normal);
  for (int i = 0; i < kobjectcount; ++i) {
    const OBJECT& o = s.tables.object[i];
    if (carriedby(o, s.me)) sayf(s, "%s #%d \n", nameof(o.objname).c_str(), i);
  }
  // A target outside the table (a damaged players.gs) has no name to show.
  const int t = s.self().target;
  const std::string name = isslot(t) ? nameof(s.tables.player[t].playername) : std::string();
  say(s, c.blinkred + "An Urge to Kill " + name + "\n" + c.normal);
  say(s, "\nHit Enter to Continue");
  waitforkey(s);
}

}  // namespace grimstay
