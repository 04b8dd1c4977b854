// initgs's first setting up of a game with the power cut after each of its
// file calls in turn, keeping each choice of the directory changes not
// flushed: no text is lost, and the data directory holds no game or the
// whole new one, which path.gs names; once initgs is done, its game stays.
#include <gtest/gtest.h>

#include <string>

#include "common/filenames.h"
#include "init/initialize.h"
#include "tests/powercut_harness.h"

namespace grimstay {
namespace {

const char* const ktexts[] = {kinstructfile, kmapfiles[0], kmapfiles[1], kmapfiles[2], kmapfiles[3]};

std::string textof(const char* name) { return std::string("text of ") + name + "\n"; }

// A BBS directory holding the five texts; initgs run in it, answered "y".
void runinitgs(PowercutFileSystem& fs, int k) {
  for (const char* name : ktexts) fs.put(std::string("/bbs/") + name, textof(name));
  ASSERT_TRUE(fs.changedirectory("/bbs").ok());
  FakeClock clock;
  ScriptedConsole console(clock);
  console.type("y").type("\r");
  Random random;
  StringOut errors;
  fs.cutafter(k);
  try {
    initgs(console, clock, random, fs, errors);
  } catch (const PowerCut&) {
  }
}

// What is wrong with what a cut left, or "".
std::string judge(PowercutFileSystem& fs, const std::string& players, const std::string& objects, bool ended) {
  // The next door to take the lock finishes a set-up broken off past its journal.
  fs.restart();
  Tables settled;
  Store door = storeon(fs, kgamedir);
  opengame(door, settled);
  for (const char* name : ktexts) {
    const auto here = fs.get(std::string("/bbs/") + name), moved = fs.get(ingame(name));
    if (here != textof(name) && moved != textof(name)) return std::string(name) + " is lost";
  }
  const auto p = fs.get(ingame(kplayersfile)), o = fs.get(ingame(kobjectsfile));
  const bool none = !p && !o, whole = p == players && o == objects;
  if (!none && !whole) {
    return std::string("players.gs ") + (p ? p == players ? "new" : "torn" : "missing") + ", objects.gs " +
           (o ? o == objects ? "new" : "torn" : "missing");
  }
  if (whole && fs.get("/bbs/path.gs") != joinpath("/bbs", kdatadirname)) {
    return "the game stands but path.gs does not name it";
  }
  if (ended && !whole) return "the game initgs made is lost";
  return "";
}

TEST(Initgs, APowerCutAnywhereLeavesNoGameOrTheWholeNewOne) {
  std::string players, objects;
  int calls = 0;
  {
    PowercutFileSystem fs;
    runinitgs(fs, 0);
    players = fs.get(ingame(kplayersfile)).value_or("");
    objects = fs.get(ingame(kobjectsfile)).value_or("");
    ASSERT_EQ(players.size(), 4141u);
    ASSERT_EQ(objects.size(), 7562u);
    calls = fs.callcount();
  }
  Failures failures;
  for (int k = 1; k <= calls; ++k) {
    PowercutFileSystem fs;
    runinitgs(fs, k);
    const bool ended = !fs.cut();
    const PowercutFileSystem::Contents stopped = fs.contents();
    const std::string call = fs.calls()[static_cast<std::size_t>(k - 1)];
    for (const auto& [kept, keeping] : keepings(fs.pendingchanges())) {
      fs.restore(stopped);
      fs.powercut(kept);
      if (std::string wrong = judge(fs, players, objects, ended); !wrong.empty()) {
        failures.add("cut after call " + std::to_string(k) + " (" + call + (ended ? ", the last" : "") + ")" + keeping,
                     wrong);
      }
    }
  }
  failures.expectnone("initgs");
}

}  // namespace
}  // namespace grimstay
