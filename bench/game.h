#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "bench/process.h"

namespace grimstay::bench {

// The programs the benchmark runs, all from one release build.
struct Programs {
  std::string launcher;  // bench_launch
  std::string grimstay;
  std::string initgs;
  std::string baseline;  // visit_baseline
  std::string texts;     // the folder of instruct.gs and the map files
};

// A fresh game made by initgs in a folder of its own, with the door
// information files of its callers. Both are "Big Bomber", a built-in player
// of a fresh game, so no visit needs to register.
struct Game {
  std::string dir;       // the start directory: path.gs and the door files
  std::string datadir;   // the data directory initgs made
  std::string visitor;   // door file: security level 10
  std::string operatorfile;  // door file: security level 254, for the operator's keys
  std::string players;   // players.gs and objects.gs as initgs wrote them
  std::string objects;

  // Puts initgs's players.gs and objects.gs back, so that every visit starts
  // on the same fresh game (squel.gs keeps the default squeals).
  void restore() const;
  // Writes players.gs with another room for Big Bomber.
  void placecaller(int room) const;
};

// The prompts of a visit that the scripts answer.
inline constexpr std::string_view ktitleprompt = " Hit return to continue>>>>>>>>>";
inline constexpr std::string_view kmenuprompt = "Your Choice>>>";
inline constexpr std::string_view kcommandprompt = "Command>>";

// One visit as it ended, and the sizes of its output pieces: up to the end
// of each prompt, and the rest.
struct VisitRun {
  Ended ended;
  std::vector<std::size_t> pieces;
};

// Plays the visit that the Visit figure measures: Enter at the title, key 8
// at the main menu (a fresh game has no top killers to show), then the
// farewell to its end.
VisitRun playvisit(Process& grimstay);

// Makes the game in dir (emptied first) and plays one visit in it, which
// creates squel.gs as the first visit of every fresh game does.
Game makegame(const Programs& programs, const std::string& dir);

// Reads and writes whole files; throw on failure.
std::string readfile(const std::string& path);
void writefile(const std::string& path, const std::string& bytes);

}  // namespace grimstay::bench
