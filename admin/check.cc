/*
 * Compares a game's tables and the sizes of its data files with the rules they must keep, and
 * returns each breach as a place and a sentence without altering anything. The entry points give a
 * Finder their own result vector and pass it down through the checks, which append to it as they
 * walk the records, so the findings come in record order. The field tables supply names, ranges
 * and text capacities, while rules that tie records together are written out in the code. One
 * record can yield several findings.
 */
#include "admin/check.h"

#include "admin/players.h"
#include "admin/text.h"
#include "common/fields.h"
#include "common/filenames.h"
#include "common/rules.h"
#include "common/store.h"

namespace grimstay {
namespace {

// Holds a reference to the caller's vector, which must outlive it.
class Finder {
 public:
  explicit Finder(std::vector<Problem>& found) : found_(found) {}
  void add(std::string place, std::string text) { found_.push_back({std::move(place), std::move(text)}); }

 private:
  std::vector<Problem>& found_;
};

std::string at(const char* table, int number, const char* field) {
  return std::string(table) + "[" + std::to_string(number) + "]." + field;
}

std::string str(int value) { return std::to_string(value); }

// A text array: at most `capacity` characters when a NUL must end it, and no
// control byte.
void checktext(Finder& find, const std::string& place, std::string_view text, std::size_t capacity) {
  // Text that fills the capacity exactly still passes: with a capacity of 80, 80 characters are
  // accepted and 81 are reported. The control byte test runs either way, so one field can give two
  // findings.
  if (text.size() > capacity) {
    find.add(place, str(static_cast<int>(text.size())) + " characters with no NUL, more than " +
                        str(static_cast<int>(capacity)));
  }
  if (auto control = firstcontrol(text)) {
    find.add(place, "holds the control byte " + hexbyte(*control) + ", which would reach the callers' terminals");
  }
}

// A number outside its field's range, in the field's words.
template <typename Record>
bool checkrange(Finder& find, const std::string& place, const Record& r, const Field<Record>& f) {
  // The result lets callers run a further test only on a value that is in range, so that one bad
  // number is not reported twice.
  if (f.inrange(f.of(r))) return true;
  find.add(place, str(f.of(r)) + " " + f.outside);
  return false;
}

void checkcarried(Finder& find, const Tables& t, int slot, const Field<PLAYER>& f) {
  // Any recounted field other than weop is counted as defences, so a third such field would need
  // its own case here.
  const int type = f.number == &PLAYER::weop ? 0 : 1;
  const int carried = carriedcount(t, slot, type);
  const std::int16_t value = f.of(t.player[slot]);
  if (value != carried) {
    // For weop 2 with one weapon carried in slot 3 this reads "players[3].weop: 2, but slot 3
    // carries 1 weapon".
    find.add(at("players", slot, f.name), str(value) + ", but slot " + str(slot) + " carries " + str(carried) + " " +
                                              (type == 0 ? "weapon" : "defence") + (carried == 1 ? "" : "s"));
  }
}

void checkplayer(Finder& find, const Tables& t, int slot) {
  const PLAYER& p = t.player[slot];
  const auto place = [&](const char* field) { return at("players", slot, field); };
  for (const Field<PLAYER>& f : kplayerfields) {
    if (f.type == FieldType::text) {
      checktext(find, place(f.name), textin(p, f), f.capacity);
    } else if (checkrange(find, place(f.name), p, f) && f.mend == Mend::recount) {
      checkcarried(find, t, slot, f);
    }
  }

  // Slot 40 must have location and used both 0. It returns here, before the rules for slots that
  // can be in play.
  if (slot == knoslot) {
    if (p.location != 0) {
      find.add(place("location"), str(p.location) + ", but slot 40 is the slot of callers without one and never in play");
    }
    if (p.used != 0) find.add(place("used"), str(p.used) + ", but slot 40 is never handed out");
    return;
  }
  if (p.location != 0 && p.used == 0) {
    find.add(place("used"), "0, but slot " + str(slot) + " is in play: the register would hand it out again");
  }
  // Tests for exactly 1, so any other nonzero used adds no finding about the location.
  if (p.location == 0 && p.used == 1) {
    find.add(place("location"), "0 (not in play), but slot " + str(slot) + " is taken (used 1)");
  }
  // Where the game's draw has nobody to give him, he keeps his old target
  // until someone registers: that is the game's rule, not damage.
  if (p.location != 0 && isslot(p.target) && hassomeonetohunt(t, slot)) {
    // The player himself is in play, so the second test would let him pass as his own target; he
    // has to be caught first.
    if (p.target == slot) {
      find.add(place("target"), str(p.target) + " is the player himself");
    } else if (!inplay(t, p.target)) {
      find.add(place("target"), "slot " + str(p.target) + " is not in play");
    }
  }
}

// Where an object is, as its select says: a room, or a slot in play.
void checkplace(Finder& find, const Tables& t, const OBJECT& o, const std::string& place) {
  // A select other than 0 or 1 gives no finding here, since it does not say how location is to be
  // read.
  if (o.select == 0) {
    if (!isroom(o.location)) find.add(place, str(o.location) + " is not a room (0 to 99)");
  } else if (o.select == 1) {
    // isslot comes before inplay, so a number that is no slot is never looked up as one. The chain
    // gives at most one finding per object.
    if (!isslot(o.location)) {
      find.add(place, "carried by " + str(o.location) + ", which is not a slot");
    } else if (o.location == knoslot) {
      find.add(place, "carried by slot 40, the slot of callers without one");
    } else if (!inplay(t, o.location)) {
      find.add(place, "carried by slot " + str(o.location) + ", which is not in play");
    }
  }
}

void checkkind(Finder& find, const OBJECT& o, int number, const Field<OBJECT>& f, const std::string& place) {
  const ObjectKind& kind = kindofobject(number);
  // The expected type and ID follow from the object's number alone, not from anything in its
  // record.
  const std::int16_t expected = f.number == &OBJECT::type ? kind.type : kind.ID;
  if (f.of(o) != expected) {
    find.add(place, str(f.of(o)) + ", but object " + str(number) + " is a " + kind.name + " (" + f.name + " " +
                        str(expected) + ")");
  }
}

void checkobject(Finder& find, const Tables& t, int number) {
  const OBJECT& o = t.object[number];
  for (const Field<OBJECT>& f : kobjectfields) {
    const std::string place = at("objects", number, f.name);
    if (f.type == FieldType::text) {
      checktext(find, place, textin(o, f), f.capacity);
    } else if (!checkrange(find, place, o, f)) {
      // A value out of range gets its range finding only; its place or kind is not examined as
      // well.
      continue;
    } else if (f.number == &OBJECT::location) {
      checkplace(find, t, o, place);
    } else if (f.mend == Mend::kind) {
      checkkind(find, o, number, f, place);
    }
  }
}

void checksqueal(Finder& find, const SQUEL& q, int entry) {
  for (const Field<SQUEL>& f : ksquelfields) checkrange(find, at("squeals", entry, f.name), q, f);
}

void checksize(Finder& find, const char* file, const std::optional<std::uint64_t>& size, std::uint64_t whole,
               bool maybemissing) {
  if (!size) {
    if (!maybemissing) find.add(file, "missing");
    return;
  }
  // An empty file is short, not missing: its size is 0, while a missing one has no size at all.
  if (*size < whole) {
    find.add(file, std::to_string(*size) + " bytes, not " + std::to_string(whole) +
                       ": the records it lacks read as empty");
  } else if (*size > whole) {
    find.add(file, std::to_string(*size) + " bytes, not " + std::to_string(whole) +
                       ": the bytes past its last record are ignored");
  }
}

}  // namespace

std::vector<Problem> checkrecords(const Tables& t) {
  std::vector<Problem> found;
  Finder find(found);
  for (int slot = 0; slot < kslotcount; ++slot) checkplayer(find, t, slot);
  // Entry 0 of the object and squeal arrays has no record in the files, so both loops start at 1,
  // and checkfiles expects one record fewer than each array's count.
  for (int number = 1; number < kobjectcount; ++number) checkobject(find, t, number);
  for (int entry = 1; entry < knarkcount; ++entry) checksqueal(find, t.nark[entry], entry);
  return found;
}

std::vector<Problem> checkfiles(const FileSizes& sizes) {
  std::vector<Problem> found;
  Finder find(found);
  checksize(find, kplayersfile, sizes.players, kplayersize * kslotcount, false);
  checksize(find, kobjectsfile, sizes.objects, kobjectsize * (kobjectcount - 1), false);
  checksize(find, ksquelfile, sizes.squels, ksquelsize * (knarkcount - 1), true);
  return found;
}

std::vector<Problem> checkgame(const Tables& t, const FileSizes& sizes) {
  std::vector<Problem> found = checkfiles(sizes);
  const std::vector<Problem> records = checkrecords(t);
  found.insert(found.end(), records.begin(), records.end());
  return found;
}

}  // namespace grimstay
