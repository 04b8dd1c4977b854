#pragma once
#include <string>

#include <nlohmann/json.hpp>

#include "common/tables.h"
#include "platform/status.h"

namespace grimstay {

// The whole game as JSON: every field of every record of the three data
// files, in the files' order.
//
//   {"format": "grimstay-game", "version": 1,
//    "players": [{"slot": 0, "location": .., "target": .., "kills": .., "weop": ..,
//                 "defs": .., "status": .., "moves": .., "day": .., "stop": ..,
//                 "used": .., "playername": "..", "playername_rest": ".."}, ... 41],
//    "objects": [{"number": 1, "location": .., "select": .., "objname": "..",
//                 "objname_rest": "..", "type": .., "ID": ..}, ... 199],
//    "squeals": [{"entry": 1, "decision": .., "player": .., "location": ..}, ... 10]}
//
// A text array is its text up to the first NUL, as a string when it is
// UTF-8 and otherwise as "<field>_hex", the bytes in hexadecimal; and
// "<field>_rest", the bytes after that NUL to the array's end in
// hexadecimal, trailing zero bytes left out, so that the file image comes
// back byte for byte.
nlohmann::ordered_json exportgame(const Tables& tables);

// Reads a game exported so: every record, checked in full (its form, and
// then everything check finds in records). On success fills the players,
// objects 1 to 199 and squeals 1 to 10 of the tables; otherwise returns the
// first error, what() its place ("players[3].moves") and reason() what is
// wrong there, and leaves the tables as they were.
Status importgame(const nlohmann::ordered_json& game, Tables& tables);

// Parses the text of an export. The error of a text that is not JSON
// ("JSON: line 3, column 5: ..."), or that gives a field twice in one object
// (JSON would keep the last silently).
Result<nlohmann::ordered_json> parsegame(const std::string& text);

}  // namespace grimstay
