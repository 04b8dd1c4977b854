// gsadmin import of any text, or of a game's export with some of its values
// changed: it refuses with a message and changes nothing, or the files then
// hold exactly the game the text gives, whatever game was there before.
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "admin/gamejson.h"
#include "common/store.h"
#include "fuzz/admin.h"
#include "fuzz/check.h"
#include "fuzz/game.h"
#include "fuzz/provider.h"

namespace grimstay {
namespace {

using Json = nlohmann::ordered_json;

const char* const klists[] = {"players", "objects", "squeals"};
// The file imported, in the game directory beside path.gs.
const char* const kimportfile = "/game/import.json";

// A value that may stand in a field: numbers in and out of 16 bits, texts
// (hexadecimal or not), and the other kinds of JSON.
Json anyvalue(FuzzedDataProvider& input) {
  switch (input.ConsumeIntegralInRange(0, 6)) {
    case 0: return input.ConsumeIntegral<std::int16_t>();
    case 1: return input.ConsumeIntegralInRange(-2, 200);
    case 2: return input.ConsumeIntegral<std::int64_t>();
    case 3: return input.ConsumeRandomLengthString(90);
    case 4: {
      static const char digits[] = "0123456789abcdef";
      std::string hex;
      for (int n = input.ConsumeIntegralInRange(0, 64); n > 0; --n) hex += digits[input.ConsumeIntegralInRange(0, 15)];
      return hex;
    }
    case 5: return input.ConsumeBool();
    default: return nullptr;
  }
}

// The base game's export with fields set to other values, taken away, or
// added.
std::string editedexport(FuzzedDataProvider& input) {
  Json game = exportgame(basegame());
  for (int n = input.ConsumeIntegralInRange(0, 8); n > 0; --n) {
    Json& list = game[klists[input.ConsumeIntegralInRange(0, 2)]];
    Json& record = list[input.ConsumeIntegralInRange<std::size_t>(0, list.size() - 1)];
    if (record.empty()) continue;  // every field taken away already
    auto field = record.begin();
    std::advance(field, input.ConsumeIntegralInRange<std::size_t>(0, record.size() - 1));
    const std::string key = field.key();
    switch (input.ConsumeIntegralInRange(0, 3)) {
      case 0: record.erase(key); break;
      case 1: record[key + "_hex"] = anyvalue(input); break;
      default: record[key] = anyvalue(input); break;
    }
  }
  // A text that is not UTF-8 goes into the file with its bytes replaced.
  return game.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string unhex(const std::string& digits) {
  std::string bytes;
  for (std::size_t i = 0; i + 1 < digits.size(); i += 2) {
    bytes += static_cast<char>(std::stoi(digits.substr(i, 2), nullptr, 16));
  }
  return bytes;
}

// The bytes of a text field of an export's record, as plain text or in
// hexadecimal, and those after its NUL, trailing zeros left out.
std::string textbytes(const Json& record, const std::string& field) {
  std::string rest = unhex(record.at(field + "_rest").get<std::string>());
  while (!rest.empty() && rest.back() == '\0') rest.pop_back();
  const std::string text = record.contains(field) ? record.at(field).get<std::string>()
                                                  : unhex(record.at(field + "_hex").get<std::string>());
  return text + '\0' + rest;
}

// Whether two exports give every record the same values.
bool samegame(const Json& given, const Json& exported) {
  for (const char* name : klists) {
    const Json &a = given.at(name), &b = exported.at(name);
    for (std::size_t i = 0; i < b.size(); ++i) {
      for (const auto& [key, value] : b[i].items()) {
        if (key == "playername" || key == "objname") continue;
        if (key.ends_with("_rest")) {
          const std::string field = key.substr(0, key.size() - 5);
          if (textbytes(a[i], field) != textbytes(b[i], field)) return false;
        } else if (!key.ends_with("_hex") && a[i].at(key) != value) {
          return false;
        }
      }
    }
  }
  return true;
}

// A game directory holding the files of a game.
void putgame(AdminGame& game, const Tables& t) {
  game.put("players.gs", playersimage(t));
  game.put("objects.gs", objectsimage(t));
  game.put("squel.gs", squelsimage(t));
}

}  // namespace
}  // namespace grimstay

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace grimstay;
  FuzzedDataProvider input(data, size);
  const std::string text = input.ConsumeBool() ? editedexport(input) : input.ConsumeRandomLengthString(1 << 20);

  // Two games that differ in every file: the one in progress and a fresh one.
  AdminGame inprogress, fresh;
  putgame(inprogress, basegame());
  Tables empty;
  putgame(fresh, empty);
  const auto before = inprogress.datafiles();
  const std::vector<std::string> command = {"import", kimportfile};
  inprogress.files.put(kimportfile, text);
  fresh.files.put(kimportfile, text);
  const int status = inprogress.run(command);
  require(fresh.run(command) == status, "an import does not depend on the game it replaces");

  if (status != kexitok) {
    require(status == kexitrefused, "an import in memory is refused or made");
    require(inprogress.errors.starts_with("gsadmin: import: ") && inprogress.errors.ends_with("; nothing was changed\n"),
            "a refused import says why and that nothing was changed");
    auto now = inprogress.datafiles();
    now.erase("grimstay.lock");
    require(now == before, "a refused import changes nothing");
    return 0;
  }
  // The lock's commit count tells how many files had to be written, which
  // depends on the game that was there; the data files do not.
  auto imported = inprogress.datafiles();
  auto freshimported = fresh.datafiles();
  imported.erase("grimstay.lock");
  freshimported.erase("grimstay.lock");
  require(imported == freshimported, "an import gives the same files whatever game was there");
  require(inprogress.run({"check"}) == kexitok, "check finds no problem in an imported game");

  require(inprogress.run({"export"}) == kexitok, "an imported game can be exported");
  const Json exported = Json::parse(inprogress.out);
  require(samegame(Json::parse(text), exported), "the files hold every value the import gave");
  AdminGame again;
  putgame(again, basegame());
  again.files.put(kimportfile, inprogress.out);
  require(again.run(command) == kexitok, "an export is imported");
  auto reimported = again.datafiles();
  reimported.erase("grimstay.lock");
  require(reimported == imported, "the export of an imported game imports to the same files");
  return 0;
}
