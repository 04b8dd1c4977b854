#include "admin/repair.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "admin/players.h"
#include "admin/text.h"
#include "common/fields.h"
#include "common/rules.h"

namespace grimstay {
namespace {

std::string at(const char* table, int number, const char* field) {
  return std::string(table) + "[" + std::to_string(number) + "]." + field;
}

std::string str(int value) { return std::to_string(value); }

class Mender {
 public:
  explicit Mender(std::vector<Problem>& mends) : mends_(mends) {}
  // Sets a field and says so: "<place>: 7 to 0 (why)".
  void set(std::int16_t& field, int value, std::string place, const std::string& why) {
    if (field == value) return;
    mends_.push_back({std::move(place), str(field) + " to " + str(value) + " (" + why + ")"});
    field = static_cast<std::int16_t>(value);
  }
  void add(std::string place, std::string text) { mends_.push_back({std::move(place), std::move(text)}); }

 private:
  std::vector<Problem>& mends_;
};

// Cuts a text field to its capacity and puts '?' for each control byte in
// it, keeping the bytes after its NUL.
template <typename Record>
void mendtext(Mender& mend, Record& r, const Field<Record>& f, const std::string& place) {
  char* field = f.textof(r);
  const std::string before = textin(r, f);
  if (f.capacity < f.size && before.size() > f.capacity) field[f.capacity] = '\0';
  for (std::size_t i = 0; i < f.capacity && field[i] != '\0'; ++i) {
    if (iscontrol(field[i])) field[i] = '?';
  }
  const std::string after = textin(r, f);
  if (after != before) mend.add(place, std::string("\"") + shown(before) + "\" to \"" + shown(after) + "\"");
}

// A number of a player outside its field's range, set as the field says.
void mendrange(Mender& mend, PLAYER& p, const Field<PLAYER>& f, const std::string& place) {
  if (f.type != FieldType::int16 || f.inrange(f.of(p))) return;
  if (f.mend == Mend::setto) mend.set(f.of(p), f.mendto, place, f.why);
  if (f.mend == Mend::byplace) mend.set(f.of(p), p.location != 0 ? 1 : 0, place, f.why);
}

const Field<PLAYER>& playerfield(std::int16_t PLAYER::*number) {
  return *std::find_if(std::begin(kplayerfields), std::end(kplayerfields),
                       [&](const Field<PLAYER>& f) { return f.number == number; });
}

void mendplayerfields(Mender& mend, Tables& t, int slot) {
  PLAYER& p = t.player[slot];
  const auto place = [&](const char* field) { return at("players", slot, field); };
  if (slot == knoslot) {
    mend.set(p.location, 0, place("location"), "slot 40 is never in play");
    mend.set(p.used, 0, place("used"), "slot 40 is never handed out");
  }
  // The status is mended right after the location, the order in which
  // gsadmin has always listed these mends; the rest in the record's order.
  const Field<PLAYER>& status = playerfield(&PLAYER::status);
  for (const Field<PLAYER>& f : kplayerfields) {
    if (&f == &status) continue;
    if (f.type == FieldType::text) mendtext(mend, p, f, place(f.name));
    mendrange(mend, p, f, place(f.name));
    if (f.number == &PLAYER::location) mendrange(mend, p, status, place(status.name));
  }
  if (slot == knoslot) return;
  if (p.location != 0 && p.used == 0) mend.set(p.used, 1, place("used"), "in play: taken");
  if (p.location == 0 && p.used == 1) {
    if (p.playername[0] != '\0') {
      mend.set(p.location, klobby, place("location"), "a taken slot with a name: back in play in the Lobby");
    } else {
      mend.set(p.used, 0, place("used"), "a taken slot with no name and not in play: free");
    }
  }
}

// The room an object with no valid place is put into: where its carrier
// stood, when that was a room of the hotel, otherwise the Lobby.
int roomforstray(const OBJECT& o, const std::int16_t (&stood)[kslotcount]) {
  if (o.select == 1 && isslot(o.location) && stood[o.location] > 0 && isroom(stood[o.location])) {
    return stood[o.location];
  }
  return klobby;
}

void lay(Mender& mend, OBJECT& o, int number, int room, const std::string& why) {
  mend.add(at("objects", number, "location"), why + ": now lies in room " + str(room));
  o.select = 0;
  o.location = static_cast<std::int16_t>(room);
}

// What its number makes an object first, then its name, then its place.
void mendobject(Mender& mend, Tables& t, int number, const std::int16_t (&stood)[kslotcount]) {
  OBJECT& o = t.object[number];
  const ObjectKind& kind = kindofobject(number);
  const auto place = [&](const char* field) { return at("objects", number, field); };
  for (const Field<OBJECT>& f : kobjectfields) {
    if (f.mend != Mend::kind) continue;
    mend.set(f.of(o), f.number == &OBJECT::type ? kind.type : kind.ID, place(f.name),
             std::string("object ") + str(number) + " is a " + kind.name);
  }
  for (const Field<OBJECT>& f : kobjectfields) {
    if (f.type == FieldType::text) mendtext(mend, o, f, place(f.name));
  }
  if (o.select == 0 && !isroom(o.location)) {
    lay(mend, o, number, klobby, "lay in " + str(o.location) + ", which is no room");
  } else if (o.select == 1 && !inplay(t, o.location)) {
    lay(mend, o, number, roomforstray(o, stood), "carried by " + str(o.location) + ", who is not in play");
  } else if (o.select != 0 && o.select != 1) {
    lay(mend, o, number, klobby, "select " + str(o.select) + " is neither lying nor carried");
  }
}

// A player keeps his first two weapons and defences; the others are left
// in his room. weop and defs then count what he carries.
void mendcarried(Mender& mend, Tables& t, int slot) {
  PLAYER& p = t.player[slot];
  for (int type : {0, 1}) {
    int kept = 0;
    for (int number : carriedobjects(t, slot)) {
      if (kindofobject(number).type != type) continue;
      if (++kept <= carrylimit(type)) continue;
      lay(mend, t.object[number], number, p.location,
          "a " + std::string(type == 0 ? "third weapon" : "third defence") + " of slot " + str(slot));
    }
    std::int16_t& count = type == 0 ? p.weop : p.defs;
    mend.set(count, carriedcount(t, slot, type), at("players", slot, type == 0 ? "weop" : "defs"),
             type == 0 ? "the weapons he carries" : "the defences he carries");
  }
}

void mendtarget(Mender& mend, Tables& t, int slot, Random& random) {
  PLAYER& p = t.player[slot];
  const std::string place = at("players", slot, "target");
  if (!inplay(t, slot)) {
    if (!isslot(p.target)) mend.set(p.target, 0, place, "no slot");
    return;
  }
  if (hassomeonetohunt(t, slot)) {
    if (isslot(p.target) && p.target != slot && inplay(t, p.target)) return;
    const std::int16_t drawn = drawnewtarget(t, slot, random);
    mend.set(p.target, drawn, place, "drawn by the game's rule among the players in play");
  } else if (!isslot(p.target)) {
    // Nobody can be drawn for him: he hunts the next player to register,
    // who takes the lowest free slot.
    int next = 0;
    while (next < ktakeableslots && t.player[next].used != 0) ++next;
    mend.set(p.target, next < ktakeableslots ? next : 0, place, "no slot; nobody else can be drawn yet");
  }
}

// An entry with a field outside its range is emptied whole.
void mendsqueal(Mender& mend, SQUEL& q, int entry) {
  std::string was;
  bool whole = true;
  for (const Field<SQUEL>& f : ksquelfields) {
    whole = whole && (f.mend != Mend::empty || f.inrange(f.of(q)));
    was += (was.empty() ? "" : ", ") + std::string(f.name) + " " + str(f.of(q));
  }
  if (whole) return;
  mend.add("squeals[" + str(entry) + "]", was + " to an empty entry");
  q = SQUEL{};
}

}  // namespace

std::vector<Problem> repairrecords(Tables& t, Random& random, Clock& clock) {
  std::vector<Problem> mends;
  Mender mend(mends);
  std::int16_t stood[kslotcount];
  for (int slot = 0; slot < kslotcount; ++slot) stood[slot] = t.player[slot].location;
  for (int slot = 0; slot < kslotcount; ++slot) mendplayerfields(mend, t, slot);
  for (int number = 1; number < kobjectcount; ++number) mendobject(mend, t, number, stood);
  for (int slot = 0; slot < kslotcount; ++slot) mendcarried(mend, t, slot);
  // One seeding for the draws of this repair, as the door seeds before a draw of its own.
  seedfromclock(random, clock);
  for (int slot = 0; slot < kslotcount; ++slot) mendtarget(mend, t, slot, random);
  for (int entry = 1; entry < knarkcount; ++entry) mendsqueal(mend, t.nark[entry], entry);
  return mends;
}

}  // namespace grimstay
