#include "admin/gamejson.h"

#include <cstring>
#include <initializer_list>
#include <set>
#include <vector>

#include "admin/text.h"

namespace grimstay {
namespace {

using Json = nlohmann::ordered_json;

constexpr const char* kformat = "grimstay-game";
constexpr int kversion = 1;

std::string hexof(std::string_view bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    out += digits[byte >> 4];
    out += digits[byte & 15];
  }
  return out;
}

int hexdigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

template <std::size_t N>
void puttext(Json& record, const std::string& name, const char (&field)[N]) {
  const std::string text = textof(field);
  if (isutf8(text)) {
    record[name] = text;
  } else {
    record[name + "_hex"] = hexof(text);
  }
  std::string rest;
  if (text.size() < N) rest.assign(field + text.size() + 1, N - text.size() - 1);
  while (!rest.empty() && rest.back() == '\0') rest.pop_back();
  record[name + "_rest"] = hexof(rest);
}

// The first error found in an import, thrown to its end.
struct Failed {
  Problem problem;
};

[[noreturn]] void fail(std::string place, std::string text) { throw Failed{{std::move(place), std::move(text)}}; }

// A value as an error quotes it, short and safe for the terminal.
std::string quote(const Json& value) {
  std::string text = value.dump(-1, ' ', true);
  if (text.size() > 40) text = text.substr(0, 37) + "...";
  return shown(text);
}

// One JSON object of a record, read field by field; every field must be
// read, and no other may be there.
class Record {
 public:
  Record(const Json& json, std::string place) : json_(json), place_(std::move(place)) {
    if (!json_.is_object()) fail(place_, "not a JSON object");
  }

  std::string placeof(const std::string& field) const { return place_ + "." + field; }

  std::int16_t number(const std::string& field) {
    const Json& value = take(field);
    const std::string place = placeof(field);
    if (!value.is_number_integer()) fail(place, quote(value) + " is not a whole number");
    const bool fits = value.is_number_unsigned() ? value.get<std::uint64_t>() <= 32767
                                                 : value.get<std::int64_t>() >= -32768 && value.get<std::int64_t>() <= 32767;
    if (!fits) fail(place, quote(value) + " is not a 16-bit number (-32768 to 32767)");
    return static_cast<std::int16_t>(value.get<std::int64_t>());
  }

  template <std::size_t N>
  void text(const std::string& field, char (&out)[N]) {
    const bool plain = json_.contains(field), hex = json_.contains(field + "_hex");
    if (plain == hex) {
      fail(placeof(field), plain ? "given both as text and as " + field + "_hex" : "missing");
    }
    std::string bytes;
    if (plain) {
      const Json& value = take(field);
      if (!value.is_string()) fail(placeof(field), quote(value) + " is not a text");
      bytes = value.get<std::string>();
    } else {
      bytes = hexbytes(field + "_hex");
    }
    if (bytes.find('\0') != std::string::npos) fail(placeof(field), "holds a NUL, which would end it");
    if (bytes.size() > N) fail(placeof(field), std::to_string(bytes.size()) + " bytes, more than the " + std::to_string(N) + " it has");
    const std::string rest = hexbytes(field + "_rest");
    const std::size_t room = bytes.size() < N ? N - bytes.size() - 1 : 0;
    if (rest.size() > room) {
      fail(placeof(field + "_rest"), std::to_string(rest.size()) + " bytes, but only " + std::to_string(room) +
                                         " follow the text and its NUL");
    }
    std::memset(out, 0, N);
    std::memcpy(out, bytes.data(), bytes.size());
    if (!rest.empty()) std::memcpy(out + bytes.size() + 1, rest.data(), rest.size());
  }

  // Every field of the object was read.
  void end() const {
    for (const auto& [key, value] : json_.items()) {
      if (read_.count(key) == 0) fail(placeof(shown(key)), "no such field");
    }
  }

 private:
  const Json& take(const std::string& field) {
    if (!json_.contains(field)) fail(placeof(field), "missing");
    read_.insert(field);
    return json_.at(field);
  }

  std::string hexbytes(const std::string& field) {
    const Json& value = take(field);
    if (!value.is_string()) fail(placeof(field), quote(value) + " is not a text of hexadecimal digits");
    const std::string digits = value.get<std::string>();
    if (digits.size() % 2 != 0) fail(placeof(field), "an odd number of hexadecimal digits");
    std::string bytes;
    for (std::size_t i = 0; i < digits.size(); i += 2) {
      const int high = hexdigit(digits[i]), low = hexdigit(digits[i + 1]);
      if (high < 0 || low < 0) fail(placeof(field), "\"" + shown(digits.substr(i, 2)) + "\" is not a hexadecimal byte");
      bytes += static_cast<char>(high * 16 + low);
    }
    return bytes;
  }

  const Json& json_;
  std::string place_;
  std::set<std::string> read_;
};

// A record's own number, which must be its place in the list.
void numbered(Record& record, const char* field, int expected) {
  const int given = record.number(field);
  if (given != expected) {
    fail(record.placeof(field), std::to_string(given) + ", but this is record " + std::to_string(expected) +
                                    " of the list (they come in order)");
  }
}

const Json& list(const Json& game, const char* name, std::size_t count) {
  if (!game.contains(name)) fail(name, "missing");
  const Json& value = game.at(name);
  if (!value.is_array()) fail(name, "not a JSON list");
  if (value.size() != count) {
    fail(name, std::to_string(value.size()) + " records, not " + std::to_string(count));
  }
  return value;
}

std::string at(const char* table, int number) { return std::string(table) + "[" + std::to_string(number) + "]"; }

void readgame(const Json& game, Tables& t) {
  if (!game.is_object()) fail("game", "not a JSON object");
  if (!game.contains("format") || game.at("format") != kformat) {
    fail("format", "missing or not \"grimstay-game\": this is no game exported by gsadmin");
  }
  if (!game.contains("version") || game.at("version") != kversion) {
    fail("version", game.contains("version") ? quote(game.at("version")) + ", but gsadmin reads version 1" : "missing");
  }
  for (const auto& [key, value] : game.items()) {
    if (key != "format" && key != "version" && key != "players" && key != "objects" && key != "squeals") {
      fail(shown(key), "no such list in a game export");
    }
  }
  const Json& players = list(game, "players", kslotcount);
  for (int slot = 0; slot < kslotcount; ++slot) {
    Record r(players[static_cast<std::size_t>(slot)], at("players", slot));
    PLAYER& p = t.player[slot];
    numbered(r, "slot", slot);
    p.location = r.number("location");
    p.target = r.number("target");
    p.kills = r.number("kills");
    p.weop = r.number("weop");
    p.defs = r.number("defs");
    p.status = r.number("status");
    p.moves = r.number("moves");
    p.day = r.number("day");
    p.stop = r.number("stop");
    p.used = r.number("used");
    r.text("playername", p.playername);
    r.end();
  }
  const Json& objects = list(game, "objects", kobjectcount - 1);
  for (int number = 1; number < kobjectcount; ++number) {
    Record r(objects[static_cast<std::size_t>(number - 1)], at("objects", number));
    OBJECT& o = t.object[number];
    numbered(r, "number", number);
    o.location = r.number("location");
    o.select = r.number("select");
    r.text("objname", o.objname);
    o.type = r.number("type");
    o.ID = r.number("ID");
    r.end();
  }
  const Json& squeals = list(game, "squeals", knarkcount - 1);
  for (int entry = 1; entry < knarkcount; ++entry) {
    Record r(squeals[static_cast<std::size_t>(entry - 1)], at("squeals", entry));
    SQUEL& q = t.nark[entry];
    numbered(r, "entry", entry);
    q.decision = r.number("decision");
    q.player = r.number("player");
    q.location = r.number("location");
    r.end();
  }
}

}  // namespace

Json exportgame(const Tables& t) {
  Json game;
  game["format"] = kformat;
  game["version"] = kversion;
  Json players = Json::array();
  for (int slot = 0; slot < kslotcount; ++slot) {
    const PLAYER& p = t.player[slot];
    Json r;
    r["slot"] = slot;
    r["location"] = p.location;
    r["target"] = p.target;
    r["kills"] = p.kills;
    r["weop"] = p.weop;
    r["defs"] = p.defs;
    r["status"] = p.status;
    r["moves"] = p.moves;
    r["day"] = p.day;
    r["stop"] = p.stop;
    r["used"] = p.used;
    puttext(r, "playername", p.playername);
    players.push_back(std::move(r));
  }
  game["players"] = std::move(players);
  Json objects = Json::array();
  for (int number = 1; number < kobjectcount; ++number) {
    const OBJECT& o = t.object[number];
    Json r;
    r["number"] = number;
    r["location"] = o.location;
    r["select"] = o.select;
    puttext(r, "objname", o.objname);
    r["type"] = o.type;
    r["ID"] = o.ID;
    objects.push_back(std::move(r));
  }
  game["objects"] = std::move(objects);
  Json squeals = Json::array();
  for (int entry = 1; entry < knarkcount; ++entry) {
    const SQUEL& q = t.nark[entry];
    Json r;
    r["entry"] = entry;
    r["decision"] = q.decision;
    r["player"] = q.player;
    r["location"] = q.location;
    squeals.push_back(std::move(r));
  }
  game["squeals"] = std::move(squeals);
  return game;
}

std::optional<Problem> importgame(const Json& game, Tables& tables) {
  Tables read = tables;
  try {
    readgame(game, read);
  } catch (const Failed& failed) {
    return failed.problem;
  }
  const std::vector<Problem> problems = checkrecords(read);
  if (!problems.empty()) return problems.front();
  std::copy(std::begin(read.player), std::end(read.player), std::begin(tables.player));
  std::copy(std::begin(read.object) + 1, std::end(read.object), std::begin(tables.object) + 1);
  std::copy(std::begin(read.nark) + 1, std::end(read.nark), std::begin(tables.nark) + 1);
  return std::nullopt;
}

std::optional<Problem> parsegame(const std::string& text, Json& game) {
  // The keys of each object open at the moment, for the fields given twice.
  std::vector<std::set<std::string>> open;
  std::string twice;
  const Json::parser_callback_t note = [&](int, nlohmann::json::parse_event_t event, Json& parsed) {
    using Event = nlohmann::json::parse_event_t;
    if (event == Event::object_start) open.emplace_back();
    if (event == Event::object_end && !open.empty()) open.pop_back();
    if (event == Event::key && !open.empty() && !open.back().insert(parsed.get<std::string>()).second &&
        twice.empty()) {
      twice = parsed.get<std::string>();
    }
    return true;
  };
  try {
    game = Json::parse(text, note);
  } catch (const nlohmann::json::parse_error& error) {
    std::string what = error.what();
    // "[json.exception.parse_error.101] parse error at line 1, column 2: ..."
    if (const auto end = what.find("] "); what.starts_with("[json.exception.") && end != std::string::npos) {
      what.erase(0, end + 2);
    }
    if (what.starts_with("parse error at ")) what.erase(0, 15);
    return Problem{"JSON", shown(what)};
  }
  if (!twice.empty()) return Problem{"JSON", "the field \"" + shown(twice) + "\" is given twice in one object"};
  return std::nullopt;
}

}  // namespace grimstay
