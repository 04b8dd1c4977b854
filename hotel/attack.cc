#include "hotel/attack.h"

#include <algorithm>

#include "common/rules.h"
#include "hotel/objects.h"
#include "visit/prompts.h"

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
bool carriesany(const Session& s, int slot, const ObjectKind& kind) {
  for (int i = std::max(kind.first, 1); i <= kind.last; ++i) {
    if (carriedby(s.tables.object[i], slot)) return true;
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

void kill(Session& s, PLAYER& victim, const WeaponTexts& texts) {
  const Colours& c = s.colour;
  say(s, texts.blinkfirst ? c.blinkred + c.bold : c.bold + c.blinkred);
  say(s, "You killed them!!!!\n" + c.normal);
  PLAYER& me = s.self();
  ++me.kills;
  victim.status = 0;
  // Drawn from the generator as it stands, before newtarget seeds it again.
  victim.location = randomplayerroom(s.random);
  waitforkey(s);
  newtarget(s);
}

}  // namespace

AttackEnd attack(Session& s) {
  const Colours& c = s.colour;
  say(s, "\nWhat weapon should I use??\n");
  say(s, "1=Pistol,2=flamethrower,3=gas sprayer,4=knife??");
  const char weapon = waitforkey(s);  // tested only after the target and the room
  const int v = askvictim(s);
  PLAYER& me = s.self();
  // A number beyond the table never indexes it, and a caller whose damaged
  // slot names himself as target cannot kill himself.
  if (v != me.target || !isslot(v) || v == s.me) {
    say(s, c.bold + "\n They are not your target so you can't kill them!!\n" + c.normal);
    waitforkey(s);
    return AttackEnd::stay;
  }
  PLAYER& victim = s.tables.player[v];
  if (victim.location != me.location) {
    say(s, "\nThey are not Here!!!\nHit any key to continue");
    waitforkey(s);
    return AttackEnd::stay;
  }
  const std::string name = textof(victim.playername);
  sayf(s, "\nYou are attacking %s with %c\n", name.c_str(), weapon);
  if (weapon < '1' || weapon > '4') {
    say(s, "That is not a weapon\n");
    waitforkey(s);
    return AttackEnd::stay;
  }
  const int key = weapon - '0';
  const WeaponTexts& texts = kweapontexts[key - 1];
  // The defence decides first, whatever the attacker carries.
  if (carriesany(s, v, defenceagainst(key))) {
    sayf(s, texts.defencetext, name.c_str());
    me.moves = 0;
    waitforkey(s);
    return AttackEnd::lost;
  }
  if (!carriesany(s, s.me, weaponkind(key))) {
    say(s, texts.missingtext);
    waitforkey(s);
    return AttackEnd::stay;
  }
  kill(s, victim, texts);
  return AttackEnd::stay;
}

void newtarget(Session& s) {
  seedfromclock(s.random, s.clock);
  PLAYER& me = s.self();
  const std::int16_t r = drawnewtarget(s.tables, s.me, s.random);
  if (!isslot(r)) return;
  me.target = r;
  s.tables.player[r].status = 1;
  sayf(s, "\n Your new target is %s\n", textof(s.tables.player[r].playername).c_str());
  waitforkey(s);
}

}  // namespace grimstay
