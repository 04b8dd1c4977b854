#include "hotel/hotel.h"

#include <utility>

#include "hotel/attack.h"
#include "hotel/objects.h"
#include "visit/prompts.h"

namespace grimstay {
namespace {

char upper(char key) { return key >= 'a' && key <= 'z' ? static_cast<char>(key - 'a' + 'A') : key; }

// The caller's room; a location outside the map (a damaged players.gs) is
// shown as room 0, which has no exits.
const ROOM& roomhere(const Session& s) { return s.tables.rooms[isroom(s.here()) ? s.here() : 0]; }

// The start of every cycle. Returns false when the caller has no moves left
// and must leave the hotel.
bool startcycle(Session& s) {
  PLAYER& me = s.self();
  if (me.moves <= 0) {
    // "tommorrow" is the game's own spelling, kept letter for letter on purpose.
    say(s, " \n\nSorry You have no more moves left today\nPlease come back tommorrow\n");
    say(s, " Hit Enter to continue");
    waitforkey(s);
    return false;
  }
  if (me.status == 0) {
    say(s, "\nI am reviving you now....it is costing you 2 moves\n");
    me.status = 1;
    me.moves = static_cast<std::int16_t>(me.moves - 2);
    waitforkey(s);
  }
  // Whenever the caller is in the hotel, his target is alive.
  if (isslot(me.target)) s.tables.player[me.target].status = 1;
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
    if (liesin(o, s.here())) sayf(s, "%s #%d \n", textof(o.objname).c_str(), i);
  }
  const std::string alias = textof(s.door.alias);
  for (int i = 0; i < ktakeableslots; ++i) {
    const PLAYER& p = s.tables.player[i];
    const std::string name = textof(p.playername);
    if (p.location == s.here() && p.status != 0 && name != alias) {
      say(s, c.blinkred + name + " is here!!!! \n" + c.normal);
    }
  }
  say(s, "\n\n" + c.lightred + "Options\n\n" + c.lightblue + "[N]orth [S]outh [E]ast [W]est [I]nfo\n");
  say(s, "[U]p [D]own [T]ake [L]eave [K]ill [Q]uit\n");
  sayf(s, "%sYou have %d moves left\n%sCommand>>", c.lightmagenta.c_str(), s.self().moves, c.normal.c_str());
}

// A step through one exit of the room: a move, or nothing without an exit.
void walk(Session& s, std::int16_t exit) {
  if (exit == 0) {
    say(s, "\n\n\nYou can't go that way\n Press Enter");
    waitforkey(s);
    return;
  }
  s.self().location = exit;
  s.self().moves = static_cast<std::int16_t>(s.self().moves - 1);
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
    const ROOM& room = roomhere(s);
    switch (upper(waitforkey(s))) {
      case 'N': walk(s, room.north); break;
      case 'S': walk(s, room.south); break;
      case 'E': walk(s, room.east); break;
      case 'W': walk(s, room.west); break;
      case 'U': walk(s, room.up); break;
      case 'D': walk(s, room.down); break;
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
        s.self().status = 1;
        return;
      default:
        say(s, "\n\nThat is not a command\n Hit enter ");
        waitforkey(s);
        break;
    }
  }
}

}  // namespace grimstay
