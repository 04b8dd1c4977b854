#include <cstring>

#include "common/rules.h"
#include "door/screens.h"
#include "visit/prompts.h"

namespace grimstay {
namespace {

bool alreadyregistered(const Session& s) {
  const std::string alias = textof(s.door.alias);
  for (const PLAYER& p : s.tables.player) {
    if (textof(p.playername) == alias) return true;
  }
  return false;
}

// The lowest free slot among those that can be taken, or -1 when all are taken.
int lowestfreeslot(const Session& s) {
  for (int slot = 0; slot < ktakeableslots; ++slot) {
    if (s.tables.player[slot].used == 0) return slot;
  }
  return -1;
}

}  // namespace

RegistrationEnd registration(Session& s) {
  say(s, s.colour.cls);
  if (alreadyregistered(s)) {
    say(s, "You are already registered at the Nightrest...so go play");
    say(s, "\nPress Enter to continue");
    waitforkey(s);
    return RegistrationEnd::menu;
  }
  say(s, "Would You like to Register???");
  const char answer = waitforkey(s);
  if (answer != 'y' && answer != 'Y') return RegistrationEnd::menu;

  const int n = lowestfreeslot(s);
  if (n < 0) {
    say(s, "Too Many Players");
    waitkey(s);
    return RegistrationEnd::full;
  }
  // The target is drawn among the slots below the new one. With slot 0 free
  // there is none: a player there would have no one to hunt but himself, so
  // the register stays closed and nothing changes.
  if (n == 0) {
    say(s, "\nThere is nobody in the hotel to hunt yet...try again later\nPress Enter to continue");
    waitforkey(s);
    return RegistrationEnd::menu;
  }

  say(s, "\nThis is where you register to play Nightrest!!\n");
  say(s, "Signing the Register........\n");
  say(s, "Getting your room key.......\n");
  say(s, "Ringing the bellboy.......\n");
  sayf(s, "Found an open slot, Your number is %d\n", n);

  seedfromclock(s.random, s.clock);
  const int t = s.random.next() % n;

  PLAYER& p = s.tables.player[n];
  p.location = klobby;
  p.target = static_cast<std::int16_t>(t);
  sayf(s, "Your target is %s\n", textof(s.tables.player[t].playername).c_str());
  s.tables.player[t].status = 1;
  p.kills = 0;
  p.weop = 0;
  p.defs = 0;
  p.status = 1;
  p.moves = kdailymoves;
  p.day = static_cast<std::int16_t>(s.today);
  p.used = 1;
  const std::string name = textof(s.door.alias).substr(0, sizeof p.playername - 1);
  std::memcpy(p.playername, name.data(), name.size());
  p.playername[name.size()] = '\0';

  s.me = static_cast<std::int16_t>(n);

  say(s, "Enjoy your Stay........\nHit Enter to Continue");
  waitforkey(s);
  return RegistrationEnd::menu;
}

}  // namespace grimstay
