#pragma once
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <type_traits>

#include "common/records.h"
#include "common/rules.h"
#include "common/tables.h"

namespace grimstay {

// The fields of each record, in the order of its file image: what reads and
// writes the image, checks a game, mends it, and exports and imports it as
// JSON goes through these tables.

enum class FieldType { int16, text };

// What repair does with a value outside a field's range, or with one that
// disagrees with the rest of the game.
enum class Mend {
  none,     // every value is valid
  setto,    // set to the field's mendto
  byplace,  // 1 when the player is in play, else 0
  draw,     // a new target by the game's rule
  recount,  // what the player carries
  lay,      // the object is laid into a room
  kind,     // what the object's number makes it
  empty,    // the whole entry is emptied
  text,     // cut to its capacity, a control byte made '?'
};

template <typename Record>
struct Field {
  const char* name;
  std::size_t offset;  // in the file image
  FieldType type;
  std::int16_t Record::*number;  // an int16 field
  std::size_t textat, size;      // a text field: where in the record, and its array's size
  std::size_t capacity;          // the most characters a text holds without its NUL
  std::int16_t low, high;        // the valid range of a number
  const char* outside;           // what check says after a value outside the range
  Mend mend;
  std::int16_t mendto;
  const char* why;  // what repair says of a value set to mendto

  std::int16_t& of(Record& r) const { return r.*number; }
  std::int16_t of(const Record& r) const { return r.*number; }
  char* textof(Record& r) const { return reinterpret_cast<char*>(&r) + textat; }
  const char* textof(const Record& r) const { return reinterpret_cast<const char*>(&r) + textat; }
  bool inrange(std::int16_t value) const { return value >= low && value <= high; }
};

namespace fieldtable {
inline constexpr std::int16_t kmin = std::numeric_limits<std::int16_t>::min();
inline constexpr std::int16_t kmax = std::numeric_limits<std::int16_t>::max();
inline constexpr std::int16_t klastroom = kroomcount - 1;
inline constexpr std::int16_t klastslot = kslotcount - 1;

template <typename Record>
constexpr Field<Record> number(const char* name, std::size_t offset, std::int16_t Record::*member,
                               std::int16_t low, std::int16_t high, const char* outside, Mend mend,
                               std::int16_t mendto = 0, const char* why = "") {
  return {name, offset, FieldType::int16, member, 0, 2, 0, low, high, outside, mend, mendto, why};
}

template <typename Record>
constexpr Field<Record> text(const char* name, std::size_t offset, std::size_t at, std::size_t size,
                             std::size_t capacity) {
  return {name, offset, FieldType::text, nullptr, at, size, capacity, 0, 0, "", Mend::text, 0, ""};
}
}  // namespace fieldtable

static_assert(std::is_standard_layout_v<PLAYER> && std::is_standard_layout_v<OBJECT>);
static_assert(kweaponlimit == 2 && kdefencelimit == 2, "the texts of weop and defs name the limits");

inline constexpr Field<PLAYER> kplayerfields[] = {
    fieldtable::number("location", 0, &PLAYER::location, 0, fieldtable::klastroom, "is not a room (0 to 99)",
                       Mend::setto, klobby, "no room: put into the Lobby"),
    fieldtable::number("target", 2, &PLAYER::target, 0, fieldtable::klastslot, "is not a slot (0 to 40)",
                       Mend::draw),
    fieldtable::number("kills", 4, &PLAYER::kills, 0, fieldtable::kmax, "is below 0", Mend::setto, 0, "below 0"),
    fieldtable::number("weop", 6, &PLAYER::weop, 0, kweaponlimit, "is out of range (0 to 2)", Mend::recount),
    fieldtable::number("defs", 8, &PLAYER::defs, 0, kdefencelimit, "is out of range (0 to 2)", Mend::recount),
    fieldtable::number("status", 10, &PLAYER::status, 0, 1, "is neither 0 (dead) nor 1 (alive)", Mend::setto, 1,
                       "shown as alive, as the door shows it"),
    fieldtable::number("moves", 12, &PLAYER::moves, fieldtable::kmin, fieldtable::kmax, "", Mend::none),
    fieldtable::number("day", 14, &PLAYER::day, 0, 31, "is not a day of the month (0 to 31)", Mend::setto, 0,
                       "no day: the next visit grants the day's moves"),
    fieldtable::number("stop", 16, &PLAYER::stop, 0, fieldtable::kmax, "is below 0", Mend::setto, 0, "below 0"),
    fieldtable::number("used", 18, &PLAYER::used, 0, 1, "is neither 0 (free) nor 1 (taken)", Mend::byplace, 0,
                       "neither 0 nor 1"),
    fieldtable::text<PLAYER>("playername", 20, offsetof(PLAYER, playername), sizeof(PLAYER::playername),
                             sizeof(PLAYER::playername) - 1),
};

// An object's location is a room or a slot as its select says, so its range
// is checked with select; its type and ID follow from its number.
inline constexpr Field<OBJECT> kobjectfields[] = {
    fieldtable::number("location", 0, &OBJECT::location, fieldtable::kmin, fieldtable::kmax, "", Mend::lay),
    fieldtable::number("select", 2, &OBJECT::select, 0, 1, "is neither 0 (lying in a room) nor 1 (carried)",
                       Mend::lay),
    fieldtable::text<OBJECT>("objname", 4, offsetof(OBJECT, objname), sizeof(OBJECT::objname),
                             sizeof(OBJECT::objname)),
    fieldtable::number("type", 34, &OBJECT::type, fieldtable::kmin, fieldtable::kmax, "", Mend::kind),
    fieldtable::number("ID", 36, &OBJECT::ID, fieldtable::kmin, fieldtable::kmax, "", Mend::kind),
};

inline constexpr Field<SQUEL> ksquelfields[] = {
    fieldtable::number("decision", 0, &SQUEL::decision, 0, 2, "is not 0, 1 or 2", Mend::empty),
    fieldtable::number("player", 2, &SQUEL::player, 0, fieldtable::klastslot, "is not a slot (0 to 40)",
                       Mend::empty),
    fieldtable::number("location", 4, &SQUEL::location, 0, fieldtable::klastroom,
                       "is not a room (1 to 99, or 0 for an empty entry)", Mend::empty),
};

// The fields of each table lie end to end and fill the record's image.
template <typename Record, std::size_t N>
constexpr bool tiles(const Field<Record> (&fields)[N], std::size_t size) {
  std::size_t at = 0;
  for (const Field<Record>& f : fields) {
    if (f.offset != at) return false;
    at += f.size;
  }
  return at == size;
}
static_assert(tiles(kplayerfields, kplayersize));
static_assert(tiles(kobjectfields, kobjectsize));
static_assert(tiles(ksquelfields, ksquelsize));

// The text of a text field: up to its first NUL, or the whole array.
template <typename Record>
std::string textin(const Record& r, const Field<Record>& f) {
  const char* text = f.textof(r);
  std::size_t length = 0;
  while (length < f.size && text[length] != '\0') ++length;
  return std::string(text, length);
}

}  // namespace grimstay
