#include <cstdint>
#include <limits>
#include <string>

#include "common/names.h"
#include "common/rules.h"
#include "screens/screens.h"
#include "session/transaction.h"
#include "session/prompts.h"

namespace grimstay {
namespace {

inline constexpr int kfirstroom = 1;
inline constexpr int klastroom = 99;

// Adds to a 16-bit counter, stopping at its limits: costs have no lower bound
// of their own, but a counter that wrapped round would turn a debt of moves
// into a fortune.
void addclamped(std::int16_t& field, int amount) {
  const int value = field + amount;
  const int low = std::numeric_limits<std::int16_t>::min();
  const int high = std::numeric_limits<std::int16_t>::max();
  field = static_cast<std::int16_t>(value < low ? low : value > high ? high : value);
}

// A squeal's player number comes from squel.gs: one outside the table names
// nobody.
std::string nameofslot(const Session& s, int slot) {
  return isslot(slot) ? nameof(s.tables.player[slot].playername) : std::string();
}

void listrooms(Session& s) {
  say(s, "\n\n");
  for (int room = kfirstroom; room <= klastroom; ++room) sayf(s, "%5d  -  %s\n", room, s.roomname(room));
}

// Asks until the answer names a slot other than 0; "l" or "L" alone lists the
// slots in play first.
int askplayer(Session& s) {
  for (;;) {
    say(s, "\nWhat player would you like to tell on(L for list)?");
    const Console::BlankedLine line = waitforblankedline(s, kanswercapacity);
    if (line.blanks == 0 && (line.rest == "l" || line.rest == "L")) {
      listplayers(s);
      continue;
    }
    const int p = toint16(line.rest);
    if (p != 0 && isslot(p)) return p;
  }
}

// Asks until the answer names a room of the hotel; any other answer lists them.
int askroom(Session& s) {
  for (;;) {
    say(s, "\n\nWhat room are they in?(0 for list)\n");
    const int r = toint16(waitforblankedline(s, kanswercapacity).rest);
    if (r >= kfirstroom && r <= klastroom) return r;
    listrooms(s);
  }
}

bool alreadyentered(const Tables& t, int p, int r) {
  for (int entry = 1; entry < knarkcount; ++entry) {
    const SQUEL& q = t.nark[entry];
    if (q.decision == 1 && q.player == p && q.location == r) return true;
  }
  return false;
}

// The newest squeal goes first; the oldest of the ten drops out.
void storesqueal(Tables& t, bool truth, int p, int r) {
  SQUEL* nark = t.nark;
  for (int entry = knarkcount - 1; entry > 1; --entry) nark[entry] = nark[entry - 1];
  nark[1] = SQUEL{static_cast<std::int16_t>(truth ? 1 : 0), static_cast<std::int16_t>(p),
                  static_cast<std::int16_t>(r)};
}

// How a squeal was judged, against where its player stands at the commit.
enum class Verdict { paid, toomany, repeated, charged };

// Judges a squeal on the tables as they are now and books it: a true one
// counts toward the day's limit and, when it is paid, is stored with its
// payment; a false one is stored with its cost.
Verdict judge(Tables& t, int me, int p, int r) {
  PLAYER& caller = t.player[me];
  if (t.player[p].location != r) {
    addclamped(caller.moves, -kfalsesquealcost);
    storesqueal(t, false, p, r);
    return Verdict::charged;
  }
  addclamped(caller.stop, 1);
  if (caller.stop >= ktruesqueallimit) return Verdict::toomany;
  if (alreadyentered(t, p, r)) return Verdict::repeated;
  addclamped(caller.moves, ktruesquealpay);
  storesqueal(t, true, p, r);
  return Verdict::paid;
}

}  // namespace

bool squealmenu(Session& s) {
  const Colours& c = s.colour;
  say(s, c.cls + c.bold + "\n        Squeal Menu\n");
  say(s, "        ----------\n");
  static_assert(ksquealreadcost == 2 && ktruesquealpay == 2 && kfalsesquealcost == 1, "the texts name the moves");
  say(s, "       1. Read Squeal(costs 2 moves)\n");
  say(s, "       2. Write Squeal(+2 moves for a true one,-1 for a false)\n");
  say(s, "       3. Return to main menu\n");
  switch (waitforkey(s)) {
    case '1':
      readsqueals(s);
      return true;
    case '2':
      writesqueal(s);
      return true;
    case '3': return false;
    default:
      say(s, c.cls + "\nYou must pick 1-3!!");
      return true;
  }
}

void readsqueals(Session& s) {
  // The file is shown as it stands when the reading is paid for.
  commit(s, [&](Tables& t) { addclamped(t.player[s.me].moves, -ksquealreadcost); });
  say(s, s.colour.cls + "\nThis is the Squeal File\n\n\n");
  int truecount = 0;
  for (int entry = 1; entry < knarkcount; ++entry) {
    const SQUEL& q = s.tables.nark[entry];
    if (q.location != 0) sayf(s, "%s is in %s\n", nameofslot(s, q.player).c_str(), s.roomname(q.location));
    if (q.decision == 1) ++truecount;
  }
  sayf(s, "\n\n%d of these were true when they were written\n They could have changed since then!!!\n",
       truecount);
  say(s, "That cost you 2 moves\n\n");
  waitforkey(s);
}

void writesqueal(Session& s) {
  say(s, s.colour.cls + "\nWould You like to Squeal on someone?");
  const char answer = waitforkey(s);
  if (answer != 'y' && answer != 'Y') return;

  const int p = askplayer(s);
  const std::string name = nameof(s.tables.player[p].playername);
  sayf(s, "You are squealing on %s", name.c_str());
  const int r = askroom(s);
  sayf(s, "The location of %s is %s\n", name.c_str(), s.roomname(r));

  // The squeal is judged, paid or charged and stored in one commit, before
  // the caller is told: what he is shown as done is in the files.
  Verdict verdict = Verdict::charged;
  commit(s, [&](Tables& t) { verdict = judge(t, s.me, p, r); });
  const char* const verdicts[] = {"true paid", "true toomany", "true repeated", "false charged"};
  s.log.write("squeal slot=" + std::to_string(s.me) + " player=" + std::to_string(p) + " room=" + std::to_string(r) +
              " " + verdicts[static_cast<int>(verdict)]);
  switch (verdict) {
    case Verdict::toomany:
      say(s, " This is a true statement\n");
      say(s, "\nYou have squealed too many times\n");
      break;
    case Verdict::repeated:
      say(s, " This is a true statement\n");
      say(s, "\nThat has already been entered....sorry\n\n\n");
      break;
    case Verdict::paid:
      say(s, " This is a true statement\n");
      say(s, "That was worth 2 moves!!!\n\n");
      break;
    case Verdict::charged: say(s, " This information is false!! You sneaky Devil!!\n"); break;
  }
  waitforkey(s);
}

}  // namespace grimstay
