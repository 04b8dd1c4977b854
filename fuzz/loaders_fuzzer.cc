// The three loaders on data files of any length and contents, each maybe
// missing: what they load, the squel file they create, and the save of it.
#include <cstdint>
#include <string>

#include "common/store.h"
#include "fuzz/check.h"
#include "fuzz/provider.h"
#include "tests/support/memory_files.h"

namespace grimstay {
namespace {

constexpr std::size_t kplayersbytes = kplayersize * kslotcount;
// Object and squeal files have no record for entry 0 of their tables, hence one less than the
// count.
constexpr std::size_t kobjectsbytes = kobjectsize * (kobjectcount - 1);
constexpr std::size_t ksquelbytes = ksquelsize * (knarkcount - 1);

// What a full image holds after loading a file of these bytes: the bytes
// present, zeros for the rest, nothing past the full size.
std::string loadedimage(const std::string& bytes, std::size_t full) {
  // With a full size of 10, a file of 4 bytes becomes those 4 and 6 zeros, and one of 12 loses its
  // last 2.
  std::string image = bytes.substr(0, full);
  image.resize(full, '\0');
  return image;
}

}  // namespace
}  // namespace grimstay

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace grimstay;
  FuzzedDataProvider input(data, size);
  // One bit for each file: 5, for example, puts players.gs and squel.gs in place and leaves
  // objects.gs missing.
  const std::uint8_t present = input.ConsumeIntegral<std::uint8_t>();
  // Each limit lies above the full size, so that overlong files come up too. The strings are drawn
  // even for a missing file, so the present bits do not shift the input of the others.
  const std::string players = input.ConsumeRandomLengthString(kplayersbytes + 200);
  const std::string objects = input.ConsumeRandomLengthString(kobjectsbytes + 200);
  const std::string squels = input.ConsumeRandomLengthString(ksquelbytes + 50);

  MemoryFileSystem files;
  require(files.makedirectory("/data").ok(), "the data directory can be made");
  if (present & 1) files.put("/data/players.gs", players);
  if (present & 2) files.put("/data/objects.gs", objects);
  if (present & 4) files.put("/data/squel.gs", squels);
  Tables t;
  Store store(files, "/data");
  const Loaded loaded = store.load(t);
  // Checked before the early returns below, so that a load that stops at a missing file must also
  // have released its lock.
  require(files.locksheld() == 0 && files.nestedlocks() == 0, "the loads give the lock back, and never nest it");
  require(loaded.unlocked.ok(), "the lock could be had");
  require(loaded.objects == ((present & 2) != 0), "objects.gs loads when it is there");
  // Without objects.gs nothing is asked of the players or the squeals; they are checked only once
  // the file before them has loaded.
  if (!loaded.objects) return 0;
  require(loaded.players == ((present & 1) != 0), "players.gs loads when it is there");
  if (!loaded.players) return 0;

  require(objectsimage(t) == loadedimage(objects, kobjectsbytes), "objects.gs is loaded byte for byte");
  require(playersimage(t) == loadedimage(players, kplayersbytes), "players.gs is loaded byte for byte");
  // The images checked above do not cover entry 0, so it needs a check of its own.
  require(t.object[0].location == 0 && t.object[0].select == 0, "object entry 0 is never loaded");
  if (present & 4) {
    require(squelsimage(t) == loadedimage(squels, ksquelbytes), "squel.gs is loaded byte for byte");
  } else {
    require(loaded.creatingsquels.ok(), "a missing squel.gs is created");
    // get returns an optional, so this also fails when the file was not created at all.
    require(files.get("/data/squel.gs") == squelsimage(t), "the new squel.gs holds the default squeals");
    require(t.nark[1].location == t.player[0].location && t.nark[4].location == t.player[1].location,
            "the default squeals name the built-in players' rooms");
  }

  require(store.save(t).ok(), "a save in memory succeeds");
  // Whole even when the file loaded was short or overlong: the save must write the full image.
  require(files.get("/data/players.gs") == playersimage(t), "players.gs is saved whole");
  require(files.get("/data/objects.gs") == objectsimage(t), "objects.gs is saved whole");
  require(files.get("/data/squel.gs") == squelsimage(t), "squel.gs is saved whole");
  // Four are the three data files and the lock; squel.gs is among them whether it was given or
  // created by the load.
  require(files.filesin("/data").size() == 4, "no temporary is left beside the files and the lock");
  return 0;
}
