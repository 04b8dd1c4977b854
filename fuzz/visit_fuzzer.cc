// A whole visit in one process: arbitrary data files and an arbitrary
// caller, from start-up to the farewell, on files in memory with a scripted
// console and a fake clock.
#include <cstdint>
#include <optional>
#include <string>

#include "common/journal.h"
#include "common/store.h"
#include "common/visits.h"
#include "fuzz/check.h"
#include "fuzz/datafile.h"
#include "fuzz/game.h"
#include "fuzz/provider.h"
#include "door/visit.h"
#include "tests/support/dropfiles.h"
#include "tests/support/images.h"
#include "tests/support/lock_checking_console.h"
#include "tests/support/memory_files.h"

namespace grimstay {
namespace {

// Each input sets up a small BBS in memory: data files, a drop file, text files, a clock and a
// console with scripted keys. One call of runvisit plays the visit to its end, and the checks then
// look at locks, leftovers, the current directory and the saved files. The choices are drawn from
// the input first, and the bytes that remain become the caller's keys, so a new draw placed
// earlier shifts the meaning of all that follow.
const std::string kdata = "/bbs/grimdir/";

}  // namespace
}  // namespace grimstay

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace grimstay;
  FuzzedDataProvider input(data, size);
  static const Tables base = basegame();
  const bool makeconsistentstart = input.ConsumeBool();
  auto players = datafile(input, playersimage(base));
  auto objects = datafile(input, objectsimage(base));
  auto squels = datafile(input, squelsimage(base));
  // Consistency ties what players carry to the objects, so it can be set up only when both files
  // exist. The mended tables are written back as images and replace the arbitrary ones.
  if (makeconsistentstart && players && objects) {
    Tables t = tablesof(*players, *objects);
    makeconsistent(t);
    players = playersimage(t);
    objects = objectsimage(t);
  }
  // Arbitrary files may start out inconsistent, so only a start made consistent is held to that
  // rule at the end.
  const bool fromconsistent = makeconsistentstart && players && objects;

  // The caller: one of the players, or anybody at all.
  const int who = input.ConsumeIntegralInRange(0, 8);
  // Values 0 to 6 pick a player from the base game, while 7 and 8 give a free alias of up to 100
  // bytes.
  const std::string alias =
      who < 7 ? textof(base.player[who].playername) : input.ConsumeRandomLengthString(100);
  const int level = input.ConsumeBool() ? SYSOPLEVEL : input.ConsumeIntegral<std::int16_t>();

  MemoryFileSystem files;
  files.put("/bbs/door.txt", chaindropfile(alias, level, input.ConsumeBool()));
  files.put("/bbs/path.gs", "/bbs/grimdir");
  require(files.makedirectory("/bbs/grimdir").ok(), "the data directory can be made");
  for (const char* text : {"instruct.gs", "map1.gs", "map2.gs", "map3.gs", "map4.gs"}) {
    // The text goes on after a Ctrl-Z, the DOS end-of-file mark.
    files.put(kdata + text, std::string("The text of ") + text + "\r\nline two\r\n\x1a after the end");
  }
  // A missing file is left out rather than stored empty, so that start-up meets a file that does
  // not exist.
  if (players) files.put(kdata + "players.gs", *players);
  if (objects) files.put(kdata + "objects.gs", *objects);
  if (squels) files.put(kdata + "squel.gs", *squels);
  require(files.changedirectory("/bbs").ok(), "the start directory exists");

  FakeClock clock;
  clock.day = input.ConsumeIntegralInRange(1, 31);
  // The console gets a way to ask for the locks held at any moment; its findings are read below
  // from waitswithlock.
  LockCheckingConsole console(clock, [&] { return files.locksheld(); });
  // The keys: mostly typed one at a time when asked for, some typed ahead,
  // and now and then a silence (of 100 seconds or more, the idle timeout).
  while (input.remaining_bytes() > 0) {
    // Each turn takes at least one byte, so the loop ends. Two values are kept for special events,
    // 0xff for a silence and 0xfe for text typed ahead; another byte is the key itself, so 0x4e
    // types N.
    const std::uint8_t key = input.ConsumeIntegral<std::uint8_t>();
    if (key == 0xff) {
      console.idle(input.ConsumeIntegralInRange(1, 120));
    } else if (key == 0xfe) {
      console.typeahead(input.ConsumeRandomLengthString(8));
    } else {
      console.type(std::string(1, static_cast<char>(key)));
    }
  }
  Random random;
  StringOut errors;
  Session session(console, clock, random, files, errors);
  const int status = runvisit(session, readdropfile(files, "/bbs/door.txt", DropFormat::chain));

  require(status == 0, "a visit on files in memory ends with status 0");
  require(console.waitswithlock == 0, "no lock is held while the caller is waited for");
  require(files.locksheld() == 0 && files.nestedlocks() == 0, "the lock is given back, and never taken twice");
  require(files.currentdirectory().value_or("") == "/bbs", "the farewell returns to the start directory");
  for (const std::string& path : files.filesin("/bbs/grimdir")) {
    const std::string name = path.substr(path.rfind('/') + 1);
    require(!istemporaryname(name) && name != kjournalfile, "no temporary is left in the data directory");
    require(!visitmarkpid(name), "the visit's mark goes with its farewell");
  }
  // Comparing the optionals covers both cases: a file that existed keeps its bytes, and one that
  // was missing has not been created.
  if (!players || !objects) {
    require(files.get(kdata + "players.gs") == players && files.get(kdata + "objects.gs") == objects,
            "a start-up that finds no objects.gs or players.gs writes nothing");
    return 0;
  }
  const auto savedplayers = files.get(kdata + "players.gs");
  const auto savedobjects = files.get(kdata + "objects.gs");
  const auto savedsquels = files.get(kdata + "squel.gs");
  // The sizes must hold however short or long the starting files were. Objects and squels are
  // saved with one record fewer than their table counts.
  require(savedplayers && savedplayers->size() == kplayersize * kslotcount, "players.gs is saved at its size");
  require(savedobjects && savedobjects->size() == kobjectsize * (kobjectcount - 1), "objects.gs is saved at its size");
  require(savedsquels && savedsquels->size() == ksquelsize * (knarkcount - 1), "squel.gs is saved at its size");
  if (fromconsistent) {
    require(consistent(tablesof(*savedplayers, *savedobjects)),
            "play keeps weop and defs equal to what each player carries, and every carrier a slot");
  }
  return 0;
}
