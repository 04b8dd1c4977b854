/*
 * Applies the operator's changes to one player straight to the tables in memory: a new name, a
 * moves count, a revival or a removal. Each change turns `which` into a slot through findplayer,
 * makes its refusals before the first write, then edits the records in place and returns the
 * sentence for the operator with the events for the log. Writing the files and the log is left to
 * the caller. An Outcome without events means that the tables are as they were.
 */
#include "admin/changes.h"

#include <cstring>

#include "admin/players.h"
#include "admin/text.h"
#include "common/log.h"
#include "common/rules.h"

namespace grimstay {
namespace {

std::string str(int value) { return std::to_string(value); }

Status refused(std::string_view which, std::string why) { return Status::error(std::string(which), std::move(why)); }

std::string nameof(const Tables& t, int slot) { return textof(t.player[slot].playername); }

// "slot 3 (Big Bomber)": a player as the operator is told of him.
std::string who(const Tables& t, int slot) { return "slot " + str(slot) + " (" + shown(nameof(t, slot)) + ")"; }

}  // namespace

Result<Outcome> renameplayer(Tables& t, std::string_view which, std::string_view newname) {
  auto found = findplayer(t, which);
  if (!found.ok()) return found.status();
  const int slot = *found;
  if (auto fault = namefault(newname)) return refused(which, "cannot rename " + who(t, slot) + ": " + *fault);
  const std::string old = nameof(t, slot);
  if (old == newname) return Outcome{who(t, slot) + " has that name already; nothing changed", {}};
  // There is no in-play test here: the same name in any other slot's record blocks the new one.
  for (int other = 0; other < kslotcount; ++other) {
    if (other != slot && nameof(t, other) == newname) {
      return refused(which, "cannot rename " + who(t, slot) + ": slot " + str(other) + " is named \"" + shown(newname) +
                     "\" already, and the door finds players by name");
    }
  }
  PLAYER& p = t.player[slot];
  // Clearing the whole array first removes the tail of a longer old name: "Al" copied over
  // "Bomber" alone would read "Almber". The copy relies on namefault having refused a name that is
  // too long.
  std::memset(p.playername, 0, sizeof p.playername);
  std::memcpy(p.playername, newname.data(), newname.size());
  return Outcome{"slot " + str(slot) + " renamed from \"" + shown(old) + "\" to \"" + shown(newname) + "\"",
                 {"rename slot=" + str(slot) + " from=" + quoted(old) + " to=" + quoted(newname)}};
}

Result<Outcome> setmoves(Tables& t, std::string_view which, std::int16_t moves, int today) {
  auto found = findplayer(t, which);
  if (!found.ok()) return found.status();
  const int slot = *found;
  PLAYER& p = t.player[slot];
  // Taken before grantday can change them, so the log shows the values from before the command.
  // With 12 moves, last day 3, today 4 and a new count of 20, the events carry day=4 from_day=3
  // and then from=12 to=20.
  const std::int16_t had = p.moves, lastday = p.day;
  Outcome outcome;
  outcome.said = who(t, slot) + " has " + str(moves) + " moves now (had " + str(had) + ")";
  // The door's daily grant, given now: his next visit today keeps the moves.
  if (grantday(p, today)) {
    outcome.events.push_back("grant slot=" + str(slot) + " day=" + str(today) + " from_day=" + str(lastday));
    outcome.said += "; today's grant was given first, so his next visit keeps them";
  } else if (had == moves) {
    // Equal moves mean no change only when no grant was given; after a grant the record differs
    // even if the count is the same.
    return Outcome{who(t, slot) + " has " + str(moves) + " moves already; nothing changed", {}};
  }
  outcome.events.push_back("moves slot=" + str(slot) + " from=" + str(had) + " to=" + str(moves));
  p.moves = moves;
  return outcome;
}

Result<Outcome> reviveplayer(Tables& t, std::string_view which) {
  auto found = findplayer(t, which);
  if (!found.ok()) return found.status();
  const int slot = *found;
  PLAYER& p = t.player[slot];
  // Any status but 1 is set to 1, and the old value is kept in the event.
  if (p.status == 1) return Outcome{who(t, slot) + " is alive already; nothing changed", {}};
  const int was = p.status;
  p.status = 1;
  return Outcome{who(t, slot) + " is alive again", {"revive slot=" + str(slot) + " from_status=" + str(was)}};
}

Result<Outcome> deleteplayer(Tables& t, std::string_view which, Random& random, Clock& clock, const std::set<int>& playingnow) {
  auto found = findplayer(t, which);
  if (!found.ok()) return found.status();
  const int slot = *found;
  if (slot == 0) {
    return refused(which, "cannot delete " + who(t, slot) +
                   ": the register hands out the lowest free slot, and a player in slot 0 would have nobody to "
                   "hunt, so nobody could register again; rename the player instead");
  }
  if (playingnow.count(slot) != 0) {
    return refused(which, "cannot delete " + who(t, slot) + " while his visit runs (see gsadmin online); try again when he has left");
  }
  const std::string name = nameof(t, slot);
  const int stood = t.player[slot].location;
  // Location 0 passes isroom, but for a player it means not in play, so his objects then go to
  // klobby, as they do when his location is no room at all.
  const int room = isroom(stood) && stood != 0 ? stood : klobby;
  std::string objects;
  for (int number : carriedobjects(t, slot)) {
    // select and location change together, because select decides whether location is read as a
    // room or as a carrier's slot.
    t.object[number].select = 0;
    t.object[number].location = static_cast<std::int16_t>(room);
    if (!objects.empty()) objects += ',';
    objects += str(number);
  }
  // Emptied before the targets are redrawn, so that the draw works on tables he has left; his name
  // and room were copied above for the same reason.
  t.player[slot] = PLAYER{};
  // One seeding for this change's draws, as the door seeds before a draw of its own.
  seedfromclock(random, clock);
  std::string hunters;
  std::string told;
  for (int hunter = 0; hunter < ktakeableslots; ++hunter) {
    PLAYER& h = t.player[hunter];
    if (!inplay(t, hunter) || h.target != slot) continue;
    // The draw may hand back the old target when there is nobody else. With slot 3 deleted,
    // hunters=5:3,7:2 says that slot 5 keeps 3 and slot 7 now hunts 2.
    h.target = drawnewtarget(t, hunter, random);
    if (!hunters.empty()) hunters += ',';
    hunters += str(hunter) + ":" + str(h.target);
    told += h.target == slot ? "; slot " + str(hunter) + " keeps target " + str(slot) +
                                   ": nobody else can be drawn for him yet"
                             : "; slot " + str(hunter) + " now hunts " + who(t, h.target);
  }
  std::string said = "slot " + str(slot) + " (" + shown(name) + ") deleted";
  if (!objects.empty()) said += "; what he carried lies in room " + str(room) + " (objects " + objects + ")";
  said += told;
  return Outcome{said,
                 {"delete slot=" + str(slot) + " name=" + quoted(name) + " room=" + str(room) +
                  " objects=" + (objects.empty() ? "none" : objects) + " hunters=" + (hunters.empty() ? "none" : hunters)}};
}

}  // namespace grimstay
