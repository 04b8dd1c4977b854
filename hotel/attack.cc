#include "hotel/attack.h"

#include "door/prompts.h"
#include "hotel/objects.h"

namespace grimstay {
namespace {

// The longest answer kept for the player question.
inline constexpr std::size_t kvictimcapacity = 20;

// A weapon kind, chosen by keys 1 to 4. The kind follows from the object's
// number alone: the objects are laid out in these ranges.
struct WeaponKind {
  int weaponfirst, weaponlast;    // the weapons of the kind
  int defencefirst, defencelast;  // the defences that stop it
  const char* defencetext;        // printf format with the victim's name
  bool blinkfirst;                // kill colours: blinkred then bold, or bold then blinkred
  const char* missingtext;
};

constexpr WeaponKind kkinds[4] = {
    {1, 24, 175, 199, "\n%s has a Flak Jacket, you lose!!!\n come back tommorrow!!", true,
     "\nYou don't have that weapon!!"},
    {25, 49, 150, 174, "%s has an asbestos suit, you lose!!!\n come back tommorrow!!", true,
     "You don't have that weopon!!"},
    {50, 74, 125, 149, "%s has a gas mask, you lose!!!\n come back tommorrow!!", false,
     "\nYou don't have that weopon!!"},
    {75, 99, 100, 124, "%s has a shield, you lose!!!\n come back tommorrow!!", false,
     "You don't have that weopon!!"},
};

bool carriesany(const Session& s, int slot, int first, int last) {
  for (int i = first; i <= last; ++i) {
    if (carriedby(s.tables.object[i], slot)) return true;
  }
  return false;
}

void listplayers(Session& s) {
  say(s, "\n\n");
  for (int i = 0; i < kslotcount; ++i) {
    const PLAYER& p = s.tables.player[i];
    if (p.location != 0) sayf(s, " %d  %s \n", i, textof(p.playername).c_str());
  }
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

void kill(Session& s, PLAYER& victim, const WeaponKind& kind) {
  const Colours& c = s.colour;
  say(s, kind.blinkfirst ? c.blinkred + c.bold : c.bold + c.blinkred);
  say(s, "You killed them!!!!\n" + c.normal);
  PLAYER& me = s.self();
  ++me.kills;
  victim.status = 0;
  // Drawn from the generator as it stands, before newtarget seeds it again.
  victim.location = static_cast<std::int16_t>(s.random.next() / 340 + 1);
  waitforkey(s);
  newtarget(s);
}

}  // namespace

Screen attack(Session& s) {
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
    return Screen::hotel;
  }
  PLAYER& victim = s.tables.player[v];
  if (victim.location != me.location) {
    say(s, "\nThey are not Here!!!\nHit any key to continue");
    waitforkey(s);
    return Screen::hotel;
  }
  const std::string name = textof(victim.playername);
  sayf(s, "\nYou are attacking %s with %c\n", name.c_str(), weapon);
  if (weapon < '1' || weapon > '4') {
    say(s, "That is not a weapon\n");
    waitforkey(s);
    return Screen::hotel;
  }
  const WeaponKind& kind = kkinds[weapon - '1'];
  // The defence decides first, whatever the attacker carries.
  if (carriesany(s, v, kind.defencefirst, kind.defencelast)) {
    sayf(s, kind.defencetext, name.c_str());
    me.moves = 0;
    waitforkey(s);
    return Screen::mainmenu;
  }
  if (!carriesany(s, s.me, kind.weaponfirst, kind.weaponlast)) {
    say(s, kind.missingtext);
    waitforkey(s);
    return Screen::hotel;
  }
  kill(s, victim, kind);
  return Screen::hotel;
}

void newtarget(Session& s) {
  // The registered players fill the slots from 0 upward; count up to the
  // first free one.
  int n = 0;
  while (n < kfreeslots && s.tables.player[n].location != 0) ++n;
  s.random.seed(static_cast<std::uint32_t>(s.clock.seconds() & 0xffff));
  const int draw = s.random.next();
  PLAYER& me = s.self();
  // A damaged players.gs can leave the count with nobody but the caller (or
  // nobody at all): then there is nothing to draw from, and he keeps the
  // target he has.
  std::int16_t r = me.target;
  const int others = n - (s.me < n ? 1 : 0);
  if (others > 0) {
    r = static_cast<std::int16_t>(draw % n);
    if (r == s.me) r = static_cast<std::int16_t>(s.me >= 2 ? s.me - 2 : (s.me == 0 ? 1 : 0));
  }
  if (!isslot(r)) return;
  me.target = r;
  s.tables.player[r].status = 1;
  sayf(s, "\n Your new target is %s\n", textof(s.tables.player[r].playername).c_str());
  waitforkey(s);
}

}  // namespace grimstay
