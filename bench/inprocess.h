#pragma once
#include <cstddef>
#include <string>

#include "bench/figures.h"
#include "bench/game.h"

namespace grimstay::bench {

struct InProcessFigures {
  int repetitions = 0;
  Pair cycleus;  // one hotel cycle; baseline: printing its bytes and reading a key
  Pair saveus;   // savetables; baseline: replacefiles of ready-made images
  std::size_t cyclebytes = 0;  // output of one cycle
};

// Times one hotel cycle and one save inside this process with Google
// Benchmark, on the tables of the fresh game; each figure is the median of
// repetitions, grimstay's and the baseline's repetitions interleaved at
// random. The save writes into savedir.
InProcessFigures measureinprocess(const Game& game, const std::string& savedir, int repetitions);

}  // namespace grimstay::bench
