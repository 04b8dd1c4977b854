/*
 * Turns the player, object and squeal tables into a JSON document and back, driven in both
 * directions by the same field tables, so that a field added there is written and demanded alike.
 * Export walks the records in order. Import runs in stages: the text is parsed with a watch for
 * repeated keys, each record is read strictly into a copy of the tables, the copy is checked as a
 * whole, and then the three lists are copied over the caller's. The first error ends the work and
 * carries the place where it arose.
 */
#include "admin/gamejson.h"

#include <cstring>
#include <optional>
#include <set>
#include <vector>

#include "admin/check.h"
#include "admin/text.h"
#include "common/fields.h"

namespace grimstay {
namespace {

using Json = nlohmann::ordered_json;

constexpr const char* kformat = "grimstay-game";
// readgame accepts this value alone, so raising it makes earlier exports unreadable. The error
// text there spells out version 1 and has to be changed with it.
constexpr int kversion = 1;

std::string hexof(std::string_view bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (char c : bytes) {
    // char may be signed, and a negative value would index before the digits. Byte 0xE9 becomes
    // 233, whose halves 14 and 9 give "e9".
    const auto byte = static_cast<unsigned char>(c);
    out += digits[byte >> 4];
    out += digits[byte & 15];
  }
  return out;
}

// Takes capitals too, though hexof writes small letters, so that hexadecimal typed by hand can be
// read.
std::optional<int> hexdigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return std::nullopt;
}

template <typename Record>
void puttext(Json& json, const Record& r, const Field<Record>& f) {
  const std::string name = f.name;
  const std::string text = textin(r, f);
  // A JSON string must be UTF-8, and the library throws when it dumps one that is not, so other
  // bytes go out as hexadecimal under a name of their own.
  if (isutf8(text)) {
    json[name] = text;
  } else {
    json[name + "_hex"] = hexof(text);
  }
  std::string rest;
  // Skips the text and its NUL: with "pistol" in an array of 20, the rest starts at offset 7 and
  // has 13 bytes. A text that fills the array has no NUL and no rest, and the test keeps the
  // unsigned subtraction from wrapping.
  if (text.size() < f.size) rest.assign(f.textof(r) + text.size() + 1, f.size - text.size() - 1);
  while (!rest.empty() && rest.back() == '\0') rest.pop_back();
  // Written even when nothing is left, as an empty string, because the reader treats a missing
  // rest as an error.
  json[name + "_rest"] = hexof(rest);
}

// A record's fields in the order of its image, after its own number.
template <typename Record, std::size_t N>
Json putrecord(const Record& r, const Field<Record> (&fields)[N], const char* numbername, int number) {
  Json json;
  json[numbername] = number;
  for (const Field<Record>& f : fields) {
    if (f.type == FieldType::text) {
      puttext(json, r, f);
    } else {
      json[f.name] = f.of(r);
    }
  }
  return json;
}

Status fail(std::string place, std::string text) { return Status::error(std::move(place), std::move(text)); }

// A value as an error quotes it, short and safe for the terminal.
std::string quote(const Json& value) {
  // Dumped on one line with everything beyond ASCII escaped, so the cut below cannot split a UTF-8
  // character. A longer value keeps 37 characters and gains three dots, 40 in all.
  std::string text = value.dump(-1, ' ', true);
  if (text.size() > 40) text = text.substr(0, 37) + "...";
  return shown(text);
}

// One JSON object of a record, read field by field; every field must be
// read, and no other may be there. Each read returns the first error.
class Record {
 public:
  // Keeps a reference to the object, not a copy, so the JSON must outlive this reader.
  Record(const Json& json, std::string place) : json_(json), place_(std::move(place)) {}

  // To be asked before any field is read: contains() finds no key in a value that is not an
  // object, so a wrong record would be reported as a missing field.
  Status isobject() const { return json_.is_object() ? Status() : fail(place_, "not a JSON object"); }

  std::string placeof(const std::string& field) const { return place_ + "." + field; }

  Result<std::int16_t> number(const std::string& field) {
    auto taken = take(field);
    if (!taken.ok()) return taken.status();
    const Json& value = **taken;
    const std::string place = placeof(field);
    // Refuses 1.0 as well as 1.5, since the parser stores both as floating point.
    if (!value.is_number_integer()) return fail(place, quote(value) + " is not a whole number");
    // The parser stores integers without a minus sign as unsigned, and the two kinds need separate
    // range tests. Read as signed, 18446744073709551615 would turn into -1 and pass.
    const bool fits = value.is_number_unsigned() ? value.get<std::uint64_t>() <= 32767
                                                 : value.get<std::int64_t>() >= -32768 && value.get<std::int64_t>() <= 32767;
    if (!fits) return fail(place, quote(value) + " is not a 16-bit number (-32768 to 32767)");
    return static_cast<std::int16_t>(value.get<std::int64_t>());
  }

  Status text(const std::string& field, char* out, std::size_t size) {
    const bool plain = json_.contains(field), hex = json_.contains(field + "_hex");
    // Equal flags mean both forms or neither; exactly one must be there, or it would be unclear
    // which bytes count.
    if (plain == hex) return fail(placeof(field), plain ? "given both as text and as " + field + "_hex" : "missing");
    std::string bytes;
    if (plain) {
      // Dereferenced without a test because contains() has just found the field. Going through
      // take still matters, as it marks the field as read for end().
      const Json& value = **take(field);
      if (!value.is_string()) return fail(placeof(field), quote(value) + " is not a text");
      bytes = value.get<std::string>();
    } else {
      auto read = hexbytes(field + "_hex");
      if (!read.ok()) return read.status();
      bytes = *read;
    }
    if (bytes.find('\0') != std::string::npos) return fail(placeof(field), "holds a NUL, which would end it");
    // A text may fill the array to its last byte, in which case no NUL follows it.
    if (bytes.size() > size) {
      return fail(placeof(field), std::to_string(bytes.size()) + " bytes, more than the " + std::to_string(size) +
                                      " it has");
    }
    auto rest = hexbytes(field + "_rest");
    if (!rest.ok()) return rest.status();
    // The inverse of the sum in puttext: 6 bytes in an array of 20 leave 20 - 6 - 1 = 13 for the
    // rest, and a full array leaves 0.
    const std::size_t room = bytes.size() < size ? size - bytes.size() - 1 : 0;
    if (rest->size() > room) {
      return fail(placeof(field + "_rest"), std::to_string(rest->size()) + " bytes, but only " + std::to_string(room) +
                                                " follow the text and its NUL");
    }
    // Reached after every check, so a refused text leaves the array untouched. The zeros supply
    // the NUL and the trailing zero bytes that the export left out.
    std::memset(out, 0, size);
    std::memcpy(out, bytes.data(), bytes.size());
    if (!rest->empty()) std::memcpy(out + bytes.size() + 1, rest->data(), rest->size());
    return Status();
  }

  // Every field of the object was read.
  Status end() const {
    // Meaningful once all known fields have been asked for, since any key not yet taken counts as
    // unknown.
    for (const auto& [key, value] : json_.items()) {
      if (read_.count(key) == 0) return fail(placeof(shown(key)), "no such field");
    }
    return Status();
  }

 private:
  // All reads go through here so that read_ stays complete. The pointer returned leads into the
  // JSON object itself.
  Result<const Json*> take(const std::string& field) {
    if (!json_.contains(field)) return fail(placeof(field), "missing");
    read_.insert(field);
    return &json_.at(field);
  }

  Result<std::string> hexbytes(const std::string& field) {
    auto taken = take(field);
    if (!taken.ok()) return taken.status();
    const Json& value = **taken;
    if (!value.is_string()) return fail(placeof(field), quote(value) + " is not a text of hexadecimal digits");
    const std::string digits = value.get<std::string>();
    // An even count is what lets the loop below read digit i + 1 without running past the end.
    if (digits.size() % 2 != 0) return fail(placeof(field), "an odd number of hexadecimal digits");
    std::string bytes;
    for (std::size_t i = 0; i < digits.size(); i += 2) {
      const std::optional<int> high = hexdigit(digits[i]), low = hexdigit(digits[i + 1]);
      if (!high || !low) {
        return fail(placeof(field), "\"" + shown(digits.substr(i, 2)) + "\" is not a hexadecimal byte");
      }
      bytes += static_cast<char>(*high * 16 + *low);
    }
    return bytes;
  }

  const Json& json_;
  std::string place_;
  std::set<std::string> read_;
};

// A record: its own number, which must be its place in the list, then
// every field of the table, and nothing else.
template <typename Record_, std::size_t N>
Status readrecord(const Json& json, const std::string& place, Record_& r, const Field<Record_> (&fields)[N],
                  const char* numbername, int expected) {
  Record record(json, place);
  if (Status object = record.isobject(); !object.ok()) return object;
  auto given = record.number(numbername);
  if (!given.ok()) return given.status();
  // Catches records moved, dropped or doubled by hand: objects 1, 3, 2 fail at the second, which
  // gives 3 where 2 is expected.
  if (*given != expected) {
    return fail(record.placeof(numbername), std::to_string(*given) + ", but this is record " +
                                                std::to_string(expected) + " of the list (they come in order)");
  }
  for (const Field<Record_>& f : fields) {
    if (f.type == FieldType::text) {
      if (Status read = record.text(f.name, f.textof(r), f.size); !read.ok()) return read;
      continue;
    }
    auto value = record.number(f.name);
    if (!value.ok()) return value.status();
    f.of(r) = *value;
  }
  return record.end();
}

// The count must match exactly, so a shortened list cannot leave old records standing among the
// new ones. The pointer returned leads into the game.
Result<const Json*> list(const Json& game, const char* name, std::size_t count) {
  if (!game.contains(name)) return fail(name, "missing");
  const Json& value = game.at(name);
  if (!value.is_array()) return fail(name, "not a JSON list");
  if (value.size() != count) return fail(name, std::to_string(value.size()) + " records, not " + std::to_string(count));
  return &value;
}

std::string at(const char* table, int number) { return std::string(table) + "[" + std::to_string(number) + "]"; }

// The records of one list, numbered from first: entry i of the list is
// record first + i.
template <typename Record_, std::size_t N>
Status readlist(const Json& game, const char* name, Record_* records, int first, int count,
                const Field<Record_> (&fields)[N], const char* numbername) {
  // count is one past the last record number, so a list numbered 1 to 199 is read with first 1 and
  // count 200 and must hold 199 entries.
  auto found = list(game, name, static_cast<std::size_t>(count - first));
  if (!found.ok()) return found.status();
  for (int number = first; number < count; ++number) {
    const Json& json = (**found)[static_cast<std::size_t>(number - first)];
    if (Status read = readrecord(json, at(name, number), records[number], fields, numbername, number); !read.ok()) {
      return read;
    }
  }
  return Status();
}

Status readgame(const Json& game, Tables& t) {
  if (!game.is_object()) return fail("game", "not a JSON object");
  // contains() comes first because at() throws on a missing key.
  if (!game.contains("format") || game.at("format") != kformat) {
    return fail("format", "missing or not \"grimstay-game\": this is no game exported by gsadmin");
  }
  if (!game.contains("version") || game.at("version") != kversion) {
    return fail("version",
                game.contains("version") ? quote(game.at("version")) + ", but gsadmin reads version 1" : "missing");
  }
  // Done before the lists are read, so a misspelled list name is reported as such and not as a
  // missing list.
  for (const auto& [key, value] : game.items()) {
    if (key != "format" && key != "version" && key != "players" && key != "objects" && key != "squeals") {
      return fail(shown(key), "no such list in a game export");
    }
  }
  if (Status read = readlist(game, "players", t.player, 0, kslotcount, kplayerfields, "slot"); !read.ok()) return read;
  if (Status read = readlist(game, "objects", t.object, 1, kobjectcount, kobjectfields, "number"); !read.ok()) {
    return read;
  }
  return readlist(game, "squeals", t.nark, 1, knarkcount, ksquelfields, "entry");
}

}  // namespace

Json exportgame(const Tables& t) {
  Json game;
  game["format"] = kformat;
  game["version"] = kversion;
  Json players = Json::array();
  for (int slot = 0; slot < kslotcount; ++slot) players.push_back(putrecord(t.player[slot], kplayerfields, "slot", slot));
  game["players"] = std::move(players);
  Json objects = Json::array();
  // Entry 0 is left out here and among the squeals, to match the numbering readgame expects.
  for (int number = 1; number < kobjectcount; ++number) {
    objects.push_back(putrecord(t.object[number], kobjectfields, "number", number));
  }
  game["objects"] = std::move(objects);
  Json squeals = Json::array();
  for (int entry = 1; entry < knarkcount; ++entry) squeals.push_back(putrecord(t.nark[entry], ksquelfields, "entry", entry));
  game["squeals"] = std::move(squeals);
  return game;
}

Status importgame(const Json& game, Tables& tables) {
  // Reading fills this copy, so a failure halfway through leaves the caller's tables as they were.
  Tables read = tables;
  if (Status failed = readgame(game, read); !failed.ok()) return failed;
  const std::vector<Problem> problems = checkrecords(read);
  if (!problems.empty()) return fail(problems.front().place, problems.front().text);
  std::copy(std::begin(read.player), std::end(read.player), std::begin(tables.player));
  // Entry 0 is not part of an export, so the copy starts at 1 and the caller's entry stays.
  std::copy(std::begin(read.object) + 1, std::end(read.object), std::begin(tables.object) + 1);
  std::copy(std::begin(read.nark) + 1, std::end(read.nark), std::begin(tables.nark) + 1);
  return Status();
}

Result<Json> parsegame(const std::string& text) {
  // The keys of each object open at the moment, for the fields given twice.
  std::vector<std::set<std::string>> open;
  std::string twice;
  // Repeated keys must be caught while parsing, since the finished object keeps one value for
  // each. Each open object has its own set: {"a":{"x":1},"b":{"x":2}} is accepted, {"x":1,"x":2}
  // is not.
  const Json::parser_callback_t note = [&](int, nlohmann::json::parse_event_t event, Json& parsed) {
    using Event = nlohmann::json::parse_event_t;
    if (event == Event::object_start) open.emplace_back();
    if (event == Event::object_end && !open.empty()) open.pop_back();
    // insert() reports false for a key already in the set; the first such key is kept for the
    // message.
    if (event == Event::key && !open.empty() && !open.back().insert(parsed.get<std::string>()).second &&
        twice.empty()) {
      twice = parsed.get<std::string>();
    }
    // Returning false would make the parser drop the value.
    return true;
  };
  Json game;
  // nlohmann's parser reports a syntax error only by throwing it.
  try {
    game = Json::parse(text, note);
  } catch (const nlohmann::json::parse_error& error) {
    std::string what = error.what();
    // "[json.exception.parse_error.101] parse error at line 1, column 2: ..."
    if (const auto end = what.find("] "); what.starts_with("[json.exception.") && end != std::string::npos) {
      what.erase(0, end + 2);
    }
    // 15 is the length of "parse error at ", so the message begins with the line and column.
    if (what.starts_with("parse error at ")) what.erase(0, 15);
    return fail("JSON", shown(what));
  }
  // Looked at after parsing has succeeded, so a syntax error is reported ahead of a repeated
  // field.
  if (!twice.empty()) return fail("JSON", "the field \"" + shown(twice) + "\" is given twice in one object");
  return game;
}

}  // namespace grimstay
