/*
 * Answers questions about the players in loaded tables and prints them for an operator, changing
 * nothing. What a player carries is worked out from the object records each time, not from the
 * counts in his own record, and both the lists and the counting build on that one scan. Values
 * that point to no valid room, slot or player are shown as such, so damaged tables can still be
 * displayed.
 */
#include "admin/players.h"

#include <algorithm>
#include <charconv>
#include <optional>

#include "admin/text.h"
#include "common/rules.h"

namespace grimstay {
namespace {

// Changes ASCII capitals alone, whatever the locale; other bytes must match exactly.
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool sameignoringcase(std::string_view a, std::string_view b) {
  // The sizes are compared first because this form of std::equal reads as many characters from b
  // as a has.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return lower(x) == lower(y);
         });
}

// The name of an object and its number, as the door lists it: "pistol #3".
std::string objecttext(const Tables& t, int number) {
  return shown(textof(t.object[number].objname)) + " #" + std::to_string(number);
}

std::string carriestext(const Tables& t, int slot) {
  std::string text;
  for (int number : carriedobjects(t, slot)) {
    if (!text.empty()) text += ", ";
    text += objecttext(t, number);
  }
  return text.empty() ? "nothing" : text;
}

std::string targettext(const Tables& t, int target) {
  if (!isslot(target)) return std::to_string(target) + " (no slot)";
  // inplay also checks the range, so the name below is read from a valid slot with a player in it.
  if (!inplay(t, target)) return std::to_string(target) + " (no player)";
  return std::to_string(target) + " " + shown(textof(t.player[target].playername));
}

}  // namespace

std::vector<int> carriedobjects(const Tables& t, int slot) {
  std::vector<int> numbers;
  for (int number = 1; number < kobjectcount; ++number) {
    const OBJECT& o = t.object[number];
    // Both tests are needed: an object with location 5 and another select value is not carried by
    // slot 5.
    if (o.select == 1 && o.location == slot) numbers.push_back(number);
  }
  return numbers;
}

int carriedcount(const Tables& t, int slot, int type) {
  int count = 0;
  for (int number : carriedobjects(t, slot)) {
    // The type comes from the object's number, not from the type field of its record.
    if (kindofobject(number).type == type) ++count;
  }
  return count;
}

bool hassomeonetohunt(const Tables& t, int slot) {
  int n = 0;
  while (n < ktakeableslots && t.player[n].location != 0) ++n;
  // The player himself does not count if he is within the run. With slots 0 to 2 and 4 in play, n
  // is 3: slot 1 has 2 others to draw, slot 4 has 3. A lone player in slot 0 gets 1 - 1 = 0, so
  // false.
  return n - (slot < n ? 1 : 0) > 0;
}

std::string roomtext(const Tables& t, int room) {
  // Tested before the room table is indexed, as a record may hold any number.
  if (!isroom(room) || room == 0) return std::to_string(room) + " (no room)";
  return std::to_string(room) + " " + textof(t.rooms[room].roomname);
}

Result<int> findplayer(const Tables& t, std::string_view which) {
  // all_of is true for an empty text, hence the separate test. A name made of digits alone is
  // taken as a slot, so such a player is found by his slot number.
  const bool number = !which.empty() && std::all_of(which.begin(), which.end(), [](char c) { return c >= '0' && c <= '9'; });
  if (number) {
    int slot = 0;
    const auto [end, error] = std::from_chars(which.data(), which.data() + which.size(), slot);
    // Digits too long for an int, such as 99999999999, set error and are refused like any other
    // slot out of range.
    if (error != std::errc() || end != which.data() + which.size() || slot >= ktakeableslots) {
      return Status::error(std::string(which), "there is no slot " + shown(which) + ": players have slots 0 to 39");
    }
    if (!inplay(t, slot)) return Status::error(std::string(which), "slot " + std::to_string(slot) + " holds no player");
    return slot;
  }
  std::optional<int> found;
  for (int slot = 0; slot < ktakeableslots; ++slot) {
    // No break, so a later slot with the same name replaces an earlier one.
    if (inplay(t, slot) && textof(t.player[slot].playername) == which) found = slot;
  }
  if (found) return *found;
  std::string reason = "no player is named \"" + shown(which) + "\"";
  // Runs after the exact search has failed and only improves the message; a name differing in case
  // is never accepted as a match.
  for (int slot = 0; slot < ktakeableslots; ++slot) {
    const std::string name = textof(t.player[slot].playername);
    if (inplay(t, slot) && sameignoringcase(name, which)) {
      reason += " (names are matched exactly, letter case included; slot " + std::to_string(slot) + " is \"" +
                shown(name) + "\")";
      break;
    }
  }
  return Status::error(std::string(which), reason);
}

std::string listplayers(const Tables& t) {
  std::vector<std::vector<std::string>> rows = {
      {"SLOT", "NAME", "ROOM", "KILLS", "STATUS", "MOVES", "DAY", "TARGET", "CARRIES"}};
  for (int slot = 0; slot < ktakeableslots; ++slot) {
    if (!inplay(t, slot)) continue;
    const PLAYER& p = t.player[slot];
    rows.push_back({std::to_string(slot), shown(textof(p.playername)), roomtext(t, p.location), std::to_string(p.kills),
                    p.status != 0 ? "alive" : "dead", std::to_string(p.moves), std::to_string(p.day),
                    targettext(t, p.target), carriestext(t, slot)});
  }
  // The heading is always there, so one row means no players.
  if (rows.size() == 1) return "no players: every slot is free\n";
  return tabulate(rows, {true, false, false, true, false, true, true, false, false});
}

// The slot is used as an index unchecked, so the caller must pass a valid one, such as findplayer
// returns.
std::string showplayer(const Tables& t, int slot) {
  const PLAYER& p = t.player[slot];
  const auto field = [](const char* name, const std::string& value) {
    // Pads names to 12 columns, so "playername" gets 2 spaces. A name longer than 12 would wrap
    // the unsigned subtraction.
    return std::string(name) + std::string(12 - std::string_view(name).size(), ' ') + value + "\n";
  };
  // A status other than 0 or 1 is shown as the bare number, while listplayers calls every nonzero
  // status alive.
  const std::string status = std::to_string(p.status) + (p.status == 1 ? " (alive)" : p.status == 0 ? " (dead)" : "");
  return field("slot", std::to_string(slot)) + field("playername", std::string("\"") + shown(textof(p.playername)) + "\"") +
         field("location", roomtext(t, p.location)) + field("target", targettext(t, p.target)) +
         field("kills", std::to_string(p.kills)) + field("status", status) +
         field("moves", std::to_string(p.moves) + " (left today)") +
         field("day", std::to_string(p.day) + " (the day of the month of his last daily grant)") +
         field("stop", std::to_string(p.stop) + " (true squeals that day)") + field("used", std::to_string(p.used)) +
         field("weop", std::to_string(p.weop) + " (weapons carried)") +
         field("defs", std::to_string(p.defs) + " (defences carried)") + field("carries", carriestext(t, slot));
}

}  // namespace grimstay
