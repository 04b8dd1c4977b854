#pragma once
#include <cstddef>
#include <string>

#include "bench/game.h"

namespace grimstay::bench {

// One figure for grimstay and for its baseline, measured in the same run.
struct Pair {
  double grimstay = 0;
  double baseline = 0;
};

struct VisitFigures {
  int runs = 0;
  Pair wallms;      // median wall time of a visit
  Pair cpums;       // median CPU time (user and system)
  Pair maxrsskb;    // median peak resident memory
  std::size_t bytes = 0;  // output of one visit (the baseline prints as many)
  int prompts = 0;        // prompts answered in one visit
  Pair writes;      // write system calls on standard output; -1 when unknown
};

struct IdleFigures {
  int seconds = 0;
  Pair cpums;  // CPU time used while waiting at the main menu
};

struct SessionFigures {
  int cycles = 0;          // hotel command cycles in the visit
  int firstcycle = 0;      // the cycle where the measuring starts
  Pair cycleus;            // wall time per cycle, between firstcycle and the last
  Pair growthkb;           // growth of resident memory over those cycles
  Pair residentkb;         // resident memory at firstcycle
  Pair writespercycle;     // write calls on standard output per cycle; -1 when unknown
  double bytespercycle = 0;
  double keyspercycle = 0;  // answers typed per cycle (prompts inside a command included)
};

struct ViewerFigures {
  std::size_t characters = 0;  // of instruct.gs, as the viewer shows it
  int waits = 4;               // title, main menu, end of the file, main menu
  Pair writes{-1, -1};         // write calls on standard output; baseline: one per wait and the farewell's
  Pair polls{-1, -1};          // poll calls (tests and waits for a key); baseline: one per wait
};

// Plays the scripted visit runs times on the fresh game, grimstay and the
// baseline taking turns; then once each under strace (when strace is not
// empty) to count the write system calls.
VisitFigures measurevisits(const Programs& programs, const Game& game, int runs, const std::string& strace);

// A visit that reads the instructions (main menu key 1) to their end, under
// strace: how many system calls the text viewer makes. Nothing is counted
// without strace.
ViewerFigures measureviewer(const Programs& programs, const Game& game, const std::string& strace);

// Leaves grimstay, and the baseline, waiting at the main menu for seconds.
IdleFigures measureidle(const Programs& programs, const Game& game, int seconds);

// One visit of the operator that stays in the hotel for cycles command
// cycles, and the baseline answering as many prompts. The write calls on
// standard output per cycle are counted under strace (when strace is not
// empty), in two shorter sessions.
SessionFigures measuresession(const Programs& programs, const Game& game, int cycles, const std::string& strace);

// A room of the map with an exit whose room leads straight back, and a
// direction without an exit: the hotel walk of the long session.
struct Walk {
  int room = 0;
  char there = 0;    // command key of the exit that leaves the room
  char back = 0;     // command key of the way back
  char blocked = 0;  // command key of a direction without an exit
};
Walk findwalk();

}  // namespace grimstay::bench
