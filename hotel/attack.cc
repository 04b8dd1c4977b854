#include "hotel/attack.h"

#include <algorithm>

#include "common/names.h"
#include "common/rules.h"
#include "hotel/objects.h"
#include "session/transaction.h"
#include "session/prompts.h"

namespace grimstay {
namespace {

// The longest answer kept for the player question.
inline constexpr std::size_t kvictimcapacity = 20;

// What each weapon key, 1 to 4, prints. The texts keep the game's own
// spellings ("weopon", "tommorrow") letter for letter, on purpose.
struct WeaponTexts {
  const char* defencetext;  // printf format with the victim's name
  bool blinkfirst;          // kill colours: blinkred then bold, or bold then blinkred
  const char* missingtext;
};

constexpr WeaponTexts kweapontexts[4] = {
    {"\n%s has a Flak Jacket, you lose!!!\n come back tommorrow!!", true, "\nYou don't have that weapon!!"},
    {"%s has an asbestos suit, you lose!!!\n come back tommorrow!!", true, "You don't have that weopon!!"},
    {"%s has a gas mask, you lose!!!\n come back tommorrow!!", false, "\nYou don't have that weopon!!"},
    {"%s has a shield, you lose!!!\n come back tommorrow!!", false, "You don't have that weopon!!"},
};

// Whether a slot carries any object of a kind. Number 0 is never an object.
bool carriesany(const Tables& t, int slot, const ObjectKind& kind) {
  for (int i = std::max(kind.first, 1); i <= kind.last; ++i) {
    if (carriedby(t.object[i], slot)) return true;
  }
  return false;
}

// Asks for the player to attack until the answer is a number of 0 or more
// (a line that starts with no number counts as 0).
int askvictim(Session& s) {
  for (;;) {
    // Only a line typed after the question answers it. The bytes left over
    // from earlier prompts (the Enter behind the weapon key) are dropped
    // before the question goes out, so no fast answer is lost.
    s.console.discardpending();
    say(s, "\nWhat player should I attack?(L for a list)");
    const std::string line = waitforline(s, kvictimcapacity);
    if (line == "L" || line == "l") {
      listplayers(s);
      continue;
    }
    const std::int16_t v = toint16(line);
    if (v >= 0) return v;
  }
}

// How an attack went, decided on the tables as they are at the commit.
enum class Strike { notyours, nothere, notweapon, lost, unarmed, killed };

// The attack of slot me on slot v with weapon key w, checked in the game's
// order against what both stand in and carry now, and its outcome booked:
// the attacker's moves gone after a defence, or the victim dead in a random
// room and the kill counted.
Strike strike(Tables& t, Random& random, int me, int v, char w) {
  PLAYER& attacker = t.player[me];
  // A number beyond the table never indexes it, and a caller whose damaged
  // slot names himself as target cannot kill himself.
  if (v != attacker.target || !isslot(v) || v == me) return Strike::notyours;
  PLAYER& victim = t.player[v];
  if (victim.location != attacker.location) return Strike::nothere;
  if (w < '1' || w > '4') return Strike::notweapon;
  const int key = w - '0';
  // The defence decides first, whatever the attacker carries.
  if (carriesany(t, v, defenceagainst(key))) {
    attacker.moves = 0;
    return Strike::lost;
  }
  if (!carriesany(t, me, weaponkind(key))) return Strike::unarmed;
  ++attacker.kills;
  victim.status = 0;
  // Drawn from the generator as it stands, before newtarget seeds it again.
  victim.location = randomplayerroom(random);
  return Strike::killed;
}

}  // namespace

AttackEnd attack(Session& s) {
  const Colours& c = s.colour;
  say(s, "\nWhat weapon should I use??\n");
  say(s, "1=Pistol,2=flamethrower,3=gas sprayer,4=knife??");
  const char weapon = waitforkey(s);  // tested only after the target and the room
  const int v = askvictim(s);
  Strike struck = Strike::notyours;
  std::string name;
  commit(s, [&](Tables& t) {
    struck = strike(t, s.random, s.me, v, weapon);
    if (isslot(v)) name = nameof(t.player[v].playername);
  });
  if (struck == Strike::notyours) {
    say(s, c.bold + "\n They are not your target so you can't kill them!!\n" + c.normal);
    waitforkey(s);
    return AttackEnd::stay;
  }
  if (struck == Strike::nothere) {
    say(s, "\nThey are not Here!!!\nHit any key to continue");
    waitforkey(s);
    return AttackEnd::stay;
  }
  sayf(s, "\nYou are attacking %s with %c\n", name.c_str(), weapon);
  if (struck == Strike::notweapon) {
    say(s, "That is not a weapon\n");
    waitforkey(s);
    return AttackEnd::stay;
  }
  const WeaponTexts& texts = kweapontexts[weapon - '1'];
  const std::string blow = "slot=" + std::to_string(s.me) + " victim=" + std::to_string(v) + " weapon=" + weapon;
  switch (struck) {
    case Strike::lost:
      s.log.write("lost " + blow);
      sayf(s, texts.defencetext, name.c_str());
      waitforkey(s);
      return AttackEnd::lost;
    case Strike::unarmed:
      say(s, texts.missingtext);
      waitforkey(s);
      return AttackEnd::stay;
    default: break;
  }
  s.log.write("kill " + blow + " room=" + std::to_string(s.tables.player[v].location));
  say(s, texts.blinkfirst ? c.blinkred + c.bold : c.bold + c.blinkred);
  say(s, "You killed them!!!!\n" + c.normal);
  waitforkey(s);
  newtarget(s);
  return AttackEnd::stay;
}

void newtarget(Session& s) {
  std::int16_t r = -1;
  commit(s, [&](Tables& t) {
    seedfromclock(s.random, s.clock);
    r = drawnewtarget(t, s.me, s.random);
    if (!isslot(r)) return;
    t.player[s.me].target = r;
    t.player[r].status = 1;
  });
  if (!isslot(r)) return;
  s.log.write("newtarget slot=" + std::to_string(s.me) + " target=" + std::to_string(r));
  sayf(s, "\n Your new target is %s\n", nameof(s.tables.player[r].playername).c_str());
  waitforkey(s);
}

}  // namespace grimstay
