#include "hotel/hotel.h"

#include <utility>

#include "common/names.h"
#include "hotel/attack.h"
#include "hotel/objects.h"
#include "common/rules.h"
#include "session/transaction.h"
#include "session/prompts.h"

namespace grimstay {
namespace {

char upper(char key) { return key >= 'a' && key <= 'z' ? static_cast<char>(key - 'a' + 'A') : key; }

// The caller's room; a location outside the map (a damaged players.gs) is
// shown as room 0, which has no exits.
const ROOM& roomhere(const Session& s) { return s.tables.rooms[isroom(s.here()) ? s.here() : 0]; }

// What the start of a cycle found and did, on the tables as they are now.
enum class CycleStart { nomoves, revived, alive };

// A dead caller with moves left is revived at a cost of moves, and
// whenever the caller is in the hotel his target is alive.
CycleStart settlecycle(Tables& t, int slot) {
  PLAYER& me = t.player[slot];
  if (me.moves <= 0) return CycleStart::nomoves;
  const bool dead = me.status == 0;
  if (dead) {
    me.status = 1;
    me.moves = static_cast<std::int16_t>(me.moves - krevivecost);
  }
  if (isslot(me.target)) t.player[me.target].status = 1;
  return dead ? CycleStart::revived : CycleStart::alive;
}

// Whether the start of a cycle would change nothing: a caller with moves
// left needs no revival and his target's status is 1 already (any other
// value, a damaged file's, is set to 1).
bool settled(const Tables& t, int slot) {
  const PLAYER& me = t.player[slot];
  return me.status != 0 && (!isslot(me.target) || t.player[me.target].status == 1);
}

// The start of every cycle. Returns false when the caller has no moves left
// and must leave the hotel.
bool startcycle(Session& s) {
  refresh(s);
  // Most cycles change nothing: the caller alive, his target too. Those are
  // seen on the view, which is as current as the files, and take no lock;
  // the others are made as a commit on the files as they are then.
  CycleStart start = s.self().moves <= 0 ? CycleStart::nomoves : CycleStart::alive;
  if (start == CycleStart::alive && !settled(s.tables, s.me)) {
    commit(s, [&](Tables& t) { start = settlecycle(t, s.me); });
  }
  if (s.killedmeanwhile) {
    s.killedmeanwhile = false;
    say(s, "\nSomebody got to you while you roamed the Nightrest....you were killed!!!\n");
  }
  if (start == CycleStart::nomoves) {
    // "tommorrow" is the game's own spelling, kept letter for letter on purpose.
    say(s, " \n\nSorry You have no more moves left today\nPlease come back tommorrow\n");
    say(s, " Hit Enter to continue");
    waitforkey(s);
    return false;
  }
  if (start == CycleStart::revived) {
    static_assert(krevivecost == 2, "the text below names the cost");
    say(s, "\nI am reviving you now....it is costing you 2 moves\n");
    waitforkey(s);
  }
  return true;
}

void drawroom(Session& s) {
  const Colours& c = s.colour;
  const ROOM& room = roomhere(s);
  // The two blanks after "in" are the game's own, kept on purpose.
  sayf(s, "%s%s\nYou are in  %s\n", c.cls.c_str(), c.lightmagenta.c_str(), textof(room.roomname).c_str());
  say(s, c.lightcyan + "\n\nFrom Here You can go:\n" + c.yellow);
  const std::pair<std::int16_t, const char*> exits[] = {
      {room.north, "North\n"}, {room.south, "South\n"}, {room.east, "East\n"},
      {room.west, "West\n"},   {room.up, "Up\n"},       {room.down, "Down\n"},
  };
  for (const auto& [to, name] : exits) {
    if (to != 0) say(s, name);
  }
  say(s, c.bold + "Things in this room:\n" + c.normal);
  for (int i = 0; i < kobjectcount; ++i) {
    const OBJECT& o = s.tables.object[i];
    if (liesin(o, s.here())) sayf(s, "%s #%d \n", nameof(o.objname).c_str(), i);
  }
  const std::string alias = textof(s.door.alias);
  for (int i = 0; i < ktakeableslots; ++i) {
    const PLAYER& p = s.tables.player[i];
    if (p.location == s.here() && p.status != 0 && nameof(p.playername) != alias) {
      say(s, c.blinkred + nameof(p.playername) + " is here!!!! \n" + c.normal);
    }
  }
  say(s, "\n\n" + c.lightred + "Options\n\n" + c.lightblue + "[N]orth [S]outh [E]ast [W]est [I]nfo\n");
  say(s, "[U]p [D]own [T]ake [L]eave [K]ill [Q]uit\n");
  sayf(s, "%sYou have %d moves left\n%sCommand>>", c.lightmagenta.c_str(), s.self().moves, c.normal.c_str());
}

// A step through one exit of the room shown: a move, or nothing without an
// exit. A caller whom another node's attack has moved meanwhile is no longer
// in that room, and the step is not made.
void walk(Session& s, std::int16_t from, std::int16_t exit) {
  if (exit == 0) {
    say(s, "\n\n\nYou can't go that way\n Press Enter");
    waitforkey(s);
    return;
  }
  commit(s, [&](Tables& t) {
    PLAYER& me = t.player[s.me];
    if (me.location != from) return;
    me.location = exit;
    me.moves = static_cast<std::int16_t>(me.moves - 1);
  });
}

}  // namespace

bool enterhotel(Session& s) {
  say(s, s.colour.cls);
  const PLAYER& me = s.self();
  // The texts keep the game's own spelling and spacing ("Nightrest.before",
  // "tommorrow") letter for letter on purpose.
  if (me.location == 0) {
    say(s, "\nYou need to register at the Nightrest.before you can play");
    say(s, "\nPress Enter to continue");
    waitforkey(s);
    return false;
  }
  if (me.moves <= 0) {
    say(s, " Sorry You have no more moves left today\nPlease come back tommorrow\n");
    say(s, " Hit Enter to continue");
    waitforkey(s);
    return false;
  }
  return true;
}

void hotel(Session& s) {
  while (startcycle(s)) {
    drawroom(s);
    const std::int16_t from = s.here();
    const ROOM& room = roomhere(s);
    switch (upper(waitforkey(s))) {
      case 'N': walk(s, from, room.north); break;
      case 'S': walk(s, from, room.south); break;
      case 'E': walk(s, from, room.east); break;
      case 'W': walk(s, from, room.west); break;
      case 'U': walk(s, from, room.up); break;
      case 'D': walk(s, from, room.down); break;
      case 'T': takeobject(s); break;
      case 'L':
        leaveobjects(s);
        showinfo(s);
        break;
      case 'I': showinfo(s); break;
      case 'K':
        if (attack(s) == AttackEnd::lost) return;
        break;
      case 'Q':
        commit(s, [&](Tables& t) { t.player[s.me].status = 1; });
        return;
      default:
        say(s, "\n\nThat is not a command\n Hit enter ");
        waitforkey(s);
        break;
    }
  }
}

}  // namespace grimstay
