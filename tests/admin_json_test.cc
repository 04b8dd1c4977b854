// The game as JSON: export then import gives the same bytes, every field
// and every byte of the text arrays included; an import that is wrong
// anywhere changes nothing and names its first error by its place.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include "admin/gamejson.h"
#include "admin/text.h"
#include "tests/admin_fixture.h"

namespace grimstay {
namespace {

using Json = nlohmann::ordered_json;

// The bytes the three files would hold, in one string. The rooms are not in it, as an export has
// no list of them.
std::string images(const Tables& t) { return playersimage(t) + objectsimage(t) + squelsimage(t); }

// The round trip through the text of the JSON, as export and import make it.
Tables roundtrip(const Tables& game) {
  // Indented by two spaces, with characters beyond ASCII written as escapes.
  const Result<Json> parsed = parsegame(exportgame(game).dump(2, ' ', true));
  // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a value.
  EXPECT_TRUE(parsed.ok()) << parsed.status().message();
  Tables back;
  // After a failed parse this imports a JSON null, so the test fails with a message instead of
  // reading a value that is not there.
  const Status imported = importgame(parsed.value_or(Json()), back);
  EXPECT_TRUE(imported.ok()) << imported.message();
  return back;
}

TEST(Json, ExportThenImportGivesTheSameBytes) {
  const Tables game = smallgame();
  EXPECT_TRUE(samebytes(images(roundtrip(game)), images(game)));
}

TEST(Json, KeepsTheBytesAfterEachNULAndTextsThatAreNotUTF8) {
  Tables game = smallgame();
  // A name in CP437 (not UTF-8), one in UTF-8, one of the full 80
  // characters, and bytes after the NULs up to the arrays' last byte.
  nameslot(game.player[3], "B\x94rje");
  // Index 80 is the last of the array's 81 bytes, so the rest must be kept to its very end.
  game.player[3].playername[80] = '\xff';
  nameslot(game.player[1], "Ren\xc3\xa9");
  game.player[1].playername[10] = '\x01';
  // With its NUL, this name fills all 81 bytes and leaves no rest.
  nameslot(game.player[0], std::string(80, 'W'));
  // An unused slot: the text is empty, yet a byte after its NUL has to come back.
  game.player[39].playername[5] = 'q';
  game.object[9].objname[29] = '\x80';
  // No NUL at all, so the whole array is text; importing it must not demand one.
  std::memset(game.object[10].objname, 'k', sizeof game.object[10].objname);
  // Import also applies the rules of the check, so a sample that broke one would fail for a reason
  // that has nothing to do with bytes.
  ASSERT_TRUE(checkrecords(game).empty());
  EXPECT_TRUE(samebytes(images(roundtrip(game)), images(game)));
}

TEST(Json, NamesEveryFieldOfARecordInTheFilesOrder) {
  Tables game = smallgame();
  nameslot(game.player[3], "B\x94rje");
  const Json json = exportgame(game);
  EXPECT_EQ(json["format"], "grimstay-game");
  EXPECT_EQ(json["version"], 1);
  // Players are listed from slot 0 to 40, so a player's place in the list is his slot. Objects and
  // squeals are numbered from 1, so number n is at place n - 1.
  ASSERT_EQ(json["players"].size(), 41u);
  ASSERT_EQ(json["objects"].size(), 199u);
  ASSERT_EQ(json["squeals"].size(), 10u);
  std::vector<std::string> keys;
  // The JSON type keeps fields in the order they were put in, which is what lets their order be
  // compared.
  for (const auto& [key, value] : json["players"][2].items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"slot", "location", "target", "kills", "weop", "defs", "status", "moves",
                                            "day", "stop", "used", "playername", "playername_rest"}));
  // The rest checked next starts at index 6, past the NUL at 5, and ends at the 'x' at 60. That is
  // 55 bytes: 54 zeros make the 108 digits and 'x' is 78. The zeros after it are not written.
  EXPECT_EQ(json["players"][2]["playername"], "Alice");
  // Alice's name is followed by bytes up to the 'x' at 60: the NUL after "Alice" is not among them.
  EXPECT_EQ(json["players"][2]["playername_rest"], std::string(108, '0') + "78");
  // The byte 0x94 cannot stand alone in UTF-8, so the name is given as hexadecimal under another
  // key, and the plain key is left out.
  EXPECT_EQ(json["players"][3]["playername_hex"], "4294726a65");
  EXPECT_FALSE(json["players"][3].contains("playername"));
  keys.clear();
  for (const auto& [key, value] : json["objects"][0].items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"number", "location", "select", "objname", "objname_rest", "type", "ID"}));
  EXPECT_EQ(json["objects"][179]["number"], 180);
  EXPECT_EQ(json["objects"][179]["objname"], "flak jacket");
  keys.clear();
  for (const auto& [key, value] : json["squeals"][1].items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"entry", "decision", "player", "location"}));
  // Place 1 is entry 2, which smallgame fills with decision 2, player 1 and location 55.
  EXPECT_EQ(json["squeals"][1], (Json{{"entry", 2}, {"decision", 2}, {"player", 1}, {"location", 55}}));
}

TEST(Json, IsWrittenIn7BitASCII) {
  Tables game = smallgame();
  nameslot(game.player[1], "Ren\xc3\xa9");
  const std::string text = exportgame(game).dump(2, ' ', true);
  // Newlines from the indenting are the one control character allowed. ASSERT stops at the first
  // bad character instead of reporting hundreds.
  for (char c : text) ASSERT_TRUE(c == '\n' || (c >= 32 && c < 127)) << static_cast<int>(c);
  // The two UTF-8 bytes of the last letter become one escape.
  EXPECT_NE(text.find("\"Ren\\u00e9\""), std::string::npos);
}

struct Broken {
  const char* what;
  // Spoils a valid export in place, so the error that import reports comes from this change.
  std::function<void(Json&)> breakit;
  std::string error;
};

// Cases are named by what they are in a failure's message.
void PrintTo(const Broken& c, std::ostream* out) { *out << c.what; }

class BrokenImport : public testing::TestWithParam<Broken> {};

TEST_P(BrokenImport, ChangesNothingAndNamesItsFirstErrorByItsPlace) {
  Json json = exportgame(smallgame());
  GetParam().breakit(json);
  // The tables imported into are not those that were exported, so records copied before the error
  // was met would show in the bytes.
  Tables now = sampletables(3);
  const std::string before = images(now);
  const Status problem = importgame(json, now);
  ASSERT_FALSE(problem.ok());
  EXPECT_EQ(problem.message(), GetParam().error);
  EXPECT_TRUE(samebytes(images(now), before));
}

// Errors name a record by its own number, not its place in the list: spoiling place 16 of the
// objects is reported as objects[17], while players[3] is place 3. Messages are compared whole, so
// a change of wording in gsadmin has to be made here too.
const Broken kbroken[] = {
    {"not an object", [](Json& j) { j = Json::array(); }, "game: not a JSON object"},
    {"no format", [](Json& j) { j.erase("format"); },
     "format: missing or not \"grimstay-game\": this is no game exported by gsadmin"},
    {"another version", [](Json& j) { j["version"] = 2; }, "version: 2, but gsadmin reads version 1"},
    {"a list that is not of a game", [](Json& j) { j["rooms"] = 1; }, "rooms: no such list in a game export"},
    {"no squeals", [](Json& j) { j.erase("squeals"); }, "squeals: missing"},
    {"players not a list", [](Json& j) { j["players"] = Json::object(); }, "players: not a JSON list"},
    {"a player short", [](Json& j) { j["players"].erase(40); }, "players: 40 records, not 41"},
    {"an object too many", [](Json& j) { j["objects"].push_back(j["objects"][0]); }, "objects: 200 records, not 199"},
    {"a record not an object", [](Json& j) { j["objects"][16] = 5; }, "objects[17]: not a JSON object"},
    {"records out of order", [](Json& j) { std::swap(j["players"][3], j["players"][4]); },
     "players[3].slot: 4, but this is record 3 of the list (they come in order)"},
    {"a field missing", [](Json& j) { j["players"][3].erase("moves"); }, "players[3].moves: missing"},
    {"a field misspelt", [](Json& j) { j["players"][3]["kils"] = 1; }, "players[3].kils: no such field"},
    {"a field named with an escape", [](Json& j) { j["objects"][2]["\x1b[2J"] = 1; },
     "objects[3].\\x1b[2J: no such field"},
    {"a number as text", [](Json& j) { j["players"][3]["moves"] = "50"; }, "players[3].moves: \"50\" is not a whole number"},
    {"a fraction", [](Json& j) { j["objects"][4]["location"] = 2.5; }, "objects[5].location: 2.5 is not a whole number"},
    {"a truth value", [](Json& j) { j["squeals"][0]["decision"] = true; }, "squeals[1].decision: true is not a whole number"},
    {"beyond 16 bits", [](Json& j) { j["players"][3]["moves"] = 40000; },
     "players[3].moves: 40000 is not a 16-bit number (-32768 to 32767)"},
    {"below 16 bits", [](Json& j) { j["players"][3]["moves"] = -32769; },
     "players[3].moves: -32769 is not a 16-bit number (-32768 to 32767)"},
    {"the largest number JSON holds", [](Json& j) { j["players"][3]["moves"] = 18446744073709551615u; },
     "players[3].moves: 18446744073709551615 is not a 16-bit number (-32768 to 32767)"},
    {"a field's range", [](Json& j) { j["players"][3]["day"] = 32; },
     "players[3].day: 32 is not a day of the month (0 to 31)"},
    {"a rule of the game", [](Json& j) { j["players"][0]["weop"] = 2; },
     "players[0].weop: 2, but slot 0 carries 1 weapon"},
    {"a carrier out of play", [](Json& j) {
       // Place 99 is object 100, a defence. Selected and with location 30, it counts as carried by
       // slot 30, an empty record whose defs is 0. Each field is in range by itself; the error
       // shows when the records are compared, and is laid to the player.
       j["objects"][99]["select"] = 1;
       j["objects"][99]["location"] = 30;
     },
     "players[30].defs: 0, but slot 30 carries 1 defence"},
    {"a name too long", [](Json& j) { j["players"][2]["playername"] = std::string(81, 'a'); },
     "players[2].playername_rest: 55 bytes, but only 0 follow the text and its NUL"},
    {"a name of 81 characters alone", [](Json& j) {
       // The lengths part three cases: 80 characters and a NUL fit, 81 fit the array but leave no
       // NUL, and 82 do not fit at all. Bob is used because no bytes follow his name; Alice's 55
       // would raise the error of the case above instead.
       j["players"][3]["playername"] = std::string(81, 'a');
     },
     "players[3].playername: 81 characters with no NUL, more than 80"},
    {"a name longer than its array", [](Json& j) { j["players"][3]["playername"] = std::string(82, 'a'); },
     "players[3].playername: 82 bytes, more than the 81 it has"},
    {"an escape in a name", [](Json& j) { j["players"][1]["playername"] = "Red\x1b[2JRyder"; },
     "players[1].playername: holds the control byte 0x1b, which would reach the callers' terminals"},
    {"a NUL in a name", [](Json& j) { j["players"][1]["playername"] = std::string("Red\0Ryder", 9); },
     "players[1].playername: holds a NUL, which would end it"},
    {"a name given twice", [](Json& j) { j["players"][1]["playername_hex"] = "41"; },
     "players[1].playername: given both as text and as playername_hex"},
    {"no name", [](Json& j) { j["players"][1].erase("playername"); }, "players[1].playername: missing"},
    {"a name not a text", [](Json& j) { j["players"][1]["playername"] = 7; }, "players[1].playername: 7 is not a text"},
    {"no rest", [](Json& j) { j["objects"][0].erase("objname_rest"); }, "objects[1].objname_rest: missing"},
    {"a rest not in hexadecimal", [](Json& j) { j["objects"][0]["objname_rest"] = "0g"; },
     "objects[1].objname_rest: \"0g\" is not a hexadecimal byte"},
    {"a rest of an odd length", [](Json& j) { j["objects"][0]["objname_rest"] = "000"; },
     "objects[1].objname_rest: an odd number of hexadecimal digits"},
    {"hexadecimal of a name in error", [](Json& j) {
       // The plain name has to go first, or the error would be that the name is given in both
       // forms.
       j["players"][1].erase("playername");
       j["players"][1]["playername_hex"] = "zz";
     },
     "players[1].playername_hex: \"zz\" is not a hexadecimal byte"},
};

// The same naming as a test suite needs for any table of cases: "a name too long" runs as
// "a_name_too_long".
INSTANTIATE_TEST_SUITE_P(Import, BrokenImport, testing::ValuesIn(kbroken), [](const auto& info) {
  std::string name;
  for (const char* c = info.param.what; *c; ++c) name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
  return name;
});

// These cases start from text rather than from a changed export, as text that does not parse
// cannot be made by editing a JSON value.
struct Unparsed {
  std::string text;
  std::string error;
};

// One text holds an escape byte and others hold line ends, so the text goes through shown on its
// way into a failure's message.
void PrintTo(const Unparsed& u, std::ostream* out) { *out << shown(u.text); }

class NotJson : public testing::TestWithParam<Unparsed> {};

TEST_P(NotJson, IsNamedWithItsLineAndColumn) {
  const Result<Json> parsed = parsegame(GetParam().text);
  // Fatal, because a status is read from the result next.
  ASSERT_FALSE(parsed.ok());
  EXPECT_EQ(parsed.status().message(), GetParam().error);
}

// Lines and columns count from 1. In the second text, two spaces, the quoted key, the colon and a
// space take 12 columns, so the bad word is met at column 13. The last text is well-formed JSON,
// but a repeated field is refused, since keeping one of the two values would silently drop the
// other. With no naming function given, these cases are numbered.
INSTANTIATE_TEST_SUITE_P(
    Import, NotJson,
    testing::Values(
        Unparsed{"", "JSON: line 1, column 1: syntax error while parsing value - unexpected end of input; expected '[', "
                     "'{', or a literal"},
        Unparsed{"{\n  \"format\": grimstay\n}",
                 "JSON: line 2, column 13: syntax error while parsing value - invalid literal; last read: '\"format\": g'"},
        Unparsed{"{\"a\": 1,\n\x1b[2J",
                 "JSON: line 2, column 1: syntax error while parsing object key - invalid literal; last read: "
                 "'1,<U+000A><U+001B>'; expected string literal"},
        Unparsed{"{\"players\": [{\"moves\": 1, \"moves\": 2}]}",
                 "JSON: the field \"moves\" is given twice in one object"}));

}  // namespace
}  // namespace grimstay
