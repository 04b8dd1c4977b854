// gsadmin repair on damaged data files, each maybe missing, cut short, of
// any bytes, or a game in progress with some bytes changed: what it keeps,
// what check finds after it, and a second repair.
#include <algorithm>
#include <cstdint>
#include <string>

#include "admin/text.h"
#include "common/names.h"
#include "common/store.h"
#include "fuzz/admin.h"
#include "fuzz/check.h"
#include "fuzz/datafile.h"
#include "fuzz/game.h"
#include "fuzz/provider.h"
#include "tests/support/images.h"

namespace grimstay {
namespace {

// One input supplies three optional file images, which go into an AdminGame; repair, check and a
// second repair then run on it in that order. The tables parsed before the first repair are
// compared slot by slot with those parsed after it. The order of these names must match that of
// the images in files, as both are walked with one index.
const char* const kdatafiles[] = {"players.gs", "objects.gs", "squel.gs"};

// A player is in play while his slot has a place, as the door and check see it.
bool inplay(const PLAYER& p, int slot) { return slot < ktakeableslots && p.location != 0; }

}  // namespace
}  // namespace grimstay

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace grimstay;
  FuzzedDataProvider input(data, size);
  static const Tables base = basegame();
  AdminGame game;
  // The braces evaluate from left to right, so players, objects and squels take their bytes from
  // the input in this order. Reordering them would change what a stored input means.
  const std::optional<std::string> files[] = {datafile(input, playersimage(base)), datafile(input, objectsimage(base)),
                                              datafile(input, squelsimage(base))};
  for (int i = 0; i < 3; ++i) game.put(kdatafiles[i], files[i]);
  game.clock.now = input.ConsumeIntegral<std::int32_t>();
  // A missing file is parsed as empty text. Only squel.gs can still be missing when these tables
  // are used, since the other two lead to the early return below.
  const Tables before = tablesof(files[0].value_or(""), files[1].value_or(""), files[2].value_or(""));

  const auto original = game.datafiles();
  const int repaired = game.run({"repair"});
  if (!files[0] || !files[1]) {
    require(repaired == kexitrefused && game.errors.find("run initgs") != std::string::npos,
            "a game without players.gs or objects.gs is not set up: repair says so");
    require(game.datafiles() == original, "and changes nothing");
    return 0;
  }
  require(repaired == kexitok, "repair mends every problem");
  require(game.errors.empty(), "repair complains of nothing");
  // The exact message decides whether backups are expected, so rewording it in repair means
  // rewording it here.
  const bool mended = game.out != "no problem found: nothing to mend\n";
  for (int i = 0; i < 3; ++i) {
    const auto backup = game.get(std::string(kdatafiles[i]) + ".bak");
    // A squel.gs that was missing is nullopt in files, so no backup of it is expected even after a
    // mend.
    require(backup == (mended ? files[i] : std::nullopt), "a mend keeps each file as it was beside itself, first");
  }

  const auto after = game.datafiles();
  const auto mendedfile = [&](const char* name) {
    const auto found = after.find(name);
    return found == after.end() ? std::string() : found->second;
  };
  const Tables now = tablesof(mendedfile("players.gs"), mendedfile("objects.gs"), mendedfile("squel.gs"));
  for (int slot = 0; slot < kslotcount; ++slot) {
    const PLAYER &was = before.player[slot], &is = now.player[slot];
    if (inplay(was, slot)) {
      require(inplay(is, slot), "every player stays in play");
      // A count below zero is raised to 0: -5 becomes 0, while 12 stays 12.
      require(is.kills == std::max<int>(was.kills, 0), "every kill stays");
    }
    // The old name is cut to knamecapacity before it is cleaned, so letters beyond that length may
    // be lost.
    const std::string name = textof(was.playername).substr(0, knamecapacity);
    require(textof(is.playername) == cleanname(name), "a name keeps its letters, a control byte becoming ?");
  }
  for (int number = 1; number < kobjectcount; ++number) {
    require(textof(now.object[number].objname) == cleanname(textof(before.object[number].objname)),
            "an object's name keeps its letters, a control byte becoming ?");
  }

  require(game.run({"check"}) == kexitok && game.out == "no problem found\n", "check finds nothing after a repair");
  require(game.run({"repair"}) == kexitok && game.out == "no problem found: nothing to mend\n",
          "a second repair finds nothing to mend");
  require(game.datafiles() == after, "a second repair changes nothing");
  return 0;
}
