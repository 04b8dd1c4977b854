#include <cstring>
#include <optional>
#include <string>

#include "common/names.h"
#include "common/rules.h"
#include "screens/screens.h"
#include "session/transaction.h"
#include "session/prompts.h"
#include "session/visitmark.h"

namespace grimstay {
namespace {

// The lowest free slot among those that can be taken; none when all are taken.
std::optional<int> lowestfreeslot(const Tables& t) {
  for (int slot = 0; slot < ktakeableslots; ++slot) {
    if (t.player[slot].used == 0) return slot;
  }
  return std::nullopt;
}

void alreadyregistered(Session& s) {
  say(s, "You are already registered at the Nightrest...so go play");
  say(s, "\nPress Enter to continue");
  waitforkey(s);
}

// What the register's commit found in the files as they are at that moment.
struct Signing {
  enum { signedup, already, full, nobodytohunt } outcome = signedup;
  int slot = 0;    // signedup: the new player's slot; already: the slot another node registered him in
  int target = 0;  // signedup: the new player's target
};

// Takes the lowest free slot of the tables as they are now and draws its
// target among the slots below it.
Signing signregister(Session& s, Tables& t) {
  const std::string alias = textof(s.door.alias);
  // The same caller on another node may have signed in the meantime.
  if (const auto slot = slotofalias(t, alias)) return {Signing::already, *slot};
  const std::optional<int> free = lowestfreeslot(t);
  if (!free) return {Signing::full};
  const int n = *free;
  // The target is drawn among the slots below the new one. With slot 0 free
  // there is none: a player there would have no one to hunt but himself, so
  // the register stays closed and nothing changes.
  if (n == 0) return {Signing::nobodytohunt};
  seedfromclock(s.random, s.clock);
  const int target = s.random.next() % n;

  PLAYER& p = t.player[n];
  p.location = klobby;
  p.target = static_cast<std::int16_t>(target);
  t.player[target].status = 1;
  p.kills = 0;
  p.weop = 0;
  p.defs = 0;
  p.status = 1;
  p.moves = kdailymoves;
  p.day = static_cast<std::int16_t>(s.today);
  p.used = 1;
  const std::string name = alias.substr(0, sizeof p.playername - 1);
  std::memcpy(p.playername, name.data(), name.size());
  p.playername[name.size()] = '\0';
  return {Signing::signedup, n, target};
}

}  // namespace

RegistrationEnd registration(Session& s) {
  say(s, s.colour.cls);
  if (slotofalias(s.tables, textof(s.door.alias))) {
    alreadyregistered(s);
    return RegistrationEnd::menu;
  }
  say(s, "Would You like to Register???");
  const char answer = waitforkey(s);
  if (answer != 'y' && answer != 'Y') return RegistrationEnd::menu;

  Signing signing;
  commit(s, [&](Tables& t) { signing = signregister(s, t); });
  switch (signing.outcome) {
    case Signing::already:
      // The same caller on another node signed in first: he plays that slot.
      s.me = static_cast<std::int16_t>(signing.slot);
      updatevisitmark(s);
      alreadyregistered(s);
      return RegistrationEnd::menu;
    case Signing::full:
      say(s, "Too Many Players");
      waitkey(s);
      return RegistrationEnd::full;
    case Signing::nobodytohunt:
      say(s, "\nThere is nobody in the hotel to hunt yet...try again later\nPress Enter to continue");
      waitforkey(s);
      return RegistrationEnd::menu;
    case Signing::signedup: break;
  }

  say(s, "\nThis is where you register to play Nightrest!!\n");
  say(s, "Signing the Register........\n");
  say(s, "Getting your room key.......\n");
  say(s, "Ringing the bellboy.......\n");
  sayf(s, "Found an open slot, Your number is %d\n", signing.slot);
  sayf(s, "Your target is %s\n", nameof(s.tables.player[signing.target].playername).c_str());
  s.me = static_cast<std::int16_t>(signing.slot);
  updatevisitmark(s);
  s.log.write("register slot=" + std::to_string(signing.slot) + " target=" + std::to_string(signing.target));

  say(s, "Enjoy your Stay........\nHit Enter to Continue");
  waitforkey(s);
  return RegistrationEnd::menu;
}

}  // namespace grimstay
