#include "admin/check.h"

#include "admin/players.h"
#include "admin/text.h"
#include "common/filenames.h"
#include "common/rules.h"
#include "common/store.h"

namespace grimstay {
namespace {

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
  if (text.size() > capacity) {
    find.add(place, str(static_cast<int>(text.size())) + " characters with no NUL, more than " +
                        str(static_cast<int>(capacity)));
  }
  if (auto control = firstcontrol(text)) {
    find.add(place, "holds the control byte " + hexbyte(*control) + ", which would reach the callers' terminals");
  }
}

void checkcarried(Finder& find, const Tables& t, int slot, const char* field, std::int16_t value, int type) {
  const int carried = carriedcount(t, slot, type);
  const char* what = type == 0 ? "weapon" : "defence";
  if (value < 0 || value > 2) {
    find.add(at("players", slot, field), str(value) + " is out of range (0 to 2)");
  } else if (value != carried) {
    find.add(at("players", slot, field), str(value) + ", but slot " + str(slot) + " carries " + str(carried) + " " +
                                             what + (carried == 1 ? "" : "s"));
  }
}

void checkplayer(Finder& find, const Tables& t, int slot) {
  const PLAYER& p = t.player[slot];
  const auto place = [&](const char* field) { return at("players", slot, field); };
  if (!isroom(p.location)) find.add(place("location"), str(p.location) + " is not a room (0 to 99)");
  if (!isslot(p.target)) find.add(place("target"), str(p.target) + " is not a slot (0 to 40)");
  if (p.kills < 0) find.add(place("kills"), str(p.kills) + " is below 0");
  checkcarried(find, t, slot, "weop", p.weop, 0);
  checkcarried(find, t, slot, "defs", p.defs, 1);
  if (p.status != 0 && p.status != 1) find.add(place("status"), str(p.status) + " is neither 0 (dead) nor 1 (alive)");
  if (p.day < 0 || p.day > 31) find.add(place("day"), str(p.day) + " is not a day of the month (0 to 31)");
  if (p.stop < 0) find.add(place("stop"), str(p.stop) + " is below 0");
  if (p.used != 0 && p.used != 1) find.add(place("used"), str(p.used) + " is neither 0 (free) nor 1 (taken)");
  checktext(find, place("playername"), textof(p.playername), knamecapacity);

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
  if (p.location == 0 && p.used == 1) {
    find.add(place("location"), "0 (not in play), but slot " + str(slot) + " is taken (used 1)");
  }
  // Where the game's draw has nobody to give him, he keeps his old target
  // until someone registers: that is the game's rule, not damage.
  if (p.location != 0 && isslot(p.target) && hassomeonetohunt(t, slot)) {
    if (p.target == slot) {
      find.add(place("target"), str(p.target) + " is the player himself");
    } else if (!inplay(t, p.target)) {
      find.add(place("target"), "slot " + str(p.target) + " is not in play");
    }
  }
}

void checkobject(Finder& find, const Tables& t, int number) {
  const OBJECT& o = t.object[number];
  const ObjectKind& kind = kindofobject(number);
  const auto place = [&](const char* field) { return at("objects", number, field); };
  if (o.select == 0) {
    if (!isroom(o.location)) find.add(place("location"), str(o.location) + " is not a room (0 to 99)");
  } else if (o.select == 1) {
    if (!isslot(o.location)) {
      find.add(place("location"), "carried by " + str(o.location) + ", which is not a slot");
    } else if (o.location == knoslot) {
      find.add(place("location"), "carried by slot 40, the slot of callers without one");
    } else if (!inplay(t, o.location)) {
      find.add(place("location"), "carried by slot " + str(o.location) + ", which is not in play");
    }
  } else {
    find.add(place("select"), str(o.select) + " is neither 0 (lying in a room) nor 1 (carried)");
  }
  checktext(find, place("objname"), textof(o.objname), sizeof o.objname);
  if (o.type != kind.type) {
    find.add(place("type"), str(o.type) + ", but object " + str(number) + " is a " + kind.name + " (type " +
                                str(kind.type) + ")");
  }
  if (o.ID != kind.ID) {
    find.add(place("ID"), str(o.ID) + ", but object " + str(number) + " is a " + kind.name + " (ID " + str(kind.ID) + ")");
  }
}

void checksqueal(Finder& find, const SQUEL& q, int entry) {
  const auto place = [&](const char* field) { return at("squeals", entry, field); };
  if (q.decision < 0 || q.decision > 2) find.add(place("decision"), str(q.decision) + " is not 0, 1 or 2");
  if (!isslot(q.player)) find.add(place("player"), str(q.player) + " is not a slot (0 to 40)");
  if (!isroom(q.location)) {
    find.add(place("location"), str(q.location) + " is not a room (1 to 99, or 0 for an empty entry)");
  }
}

void checksize(Finder& find, const char* file, const std::optional<std::uint64_t>& size, std::uint64_t whole,
               bool maybemissing) {
  if (!size) {
    if (!maybemissing) find.add(file, "missing");
    return;
  }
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
