// Runs every benchmark of the door and prints one table.
//
//   grimstay_bench [--visits=N] [--cycles=N] [--idle=SECONDS]
//                  [--repetitions=N] [--moves=N] [--nodes=N]
//                  [--nodeseconds=SECONDS] [--quietcycles=N]
//                  [--strace=PATH] [--work=DIR]
//
// The programs measured are those of the build this was built in. --strace
// names the strace that counts write system calls (none: not counted).
// --moves is the one node's timed moves; --nodes and --nodeseconds how many
// nodes play at once and for how long; --quietcycles the hotel cycles that
// change nothing.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <exception>
#include <iostream>
#include <string>
#include <string_view>

#include "bench/figures.h"
#include "bench/game.h"
#include "bench/inprocess.h"
#include "bench/nodes.h"
#include "bench/table.h"

namespace {

struct Options {
  int visits = 31;
  int cycles = 100000;
  int idle = 10;
  int repetitions = 9;
  grimstay::bench::NodeOptions nodes;
  std::string strace;
  std::string work = BENCH_WORK_DIR;
};

bool option(std::string_view arg, std::string_view name, std::string& value) {
  if (!arg.starts_with(name) || arg.substr(name.size(), 1) != "=") return false;
  value = std::string(arg.substr(name.size() + 1));
  return true;
}

bool parse(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    std::string value;
    const std::string_view arg = argv[i];
    if (option(arg, "--visits", value)) {
      o.visits = std::atoi(value.c_str());
    } else if (option(arg, "--cycles", value)) {
      o.cycles = std::atoi(value.c_str());
    } else if (option(arg, "--idle", value)) {
      o.idle = std::atoi(value.c_str());
    } else if (option(arg, "--repetitions", value)) {
      o.repetitions = std::atoi(value.c_str());
    } else if (option(arg, "--moves", value)) {
      o.nodes.moves = std::atoi(value.c_str());
    } else if (option(arg, "--nodes", value)) {
      o.nodes.nodes = std::atoi(value.c_str());
    } else if (option(arg, "--nodeseconds", value)) {
      o.nodes.seconds = std::atoi(value.c_str());
    } else if (option(arg, "--quietcycles", value)) {
      o.nodes.quietcycles = std::atoi(value.c_str());
    } else if (option(arg, "--strace", value)) {
      o.strace = value;
    } else if (option(arg, "--work", value)) {
      o.work = value;
    } else {
      return false;
    }
  }
  return o.visits > 0 && o.cycles >= 2 && o.idle >= 0 && o.repetitions > 0 && o.nodes.moves > 0 &&
         o.nodes.nodes > 0 && o.nodes.seconds > 0 && o.nodes.quietcycles > 0;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace grimstay::bench;
  Options options;
  if (!parse(argc, argv, options)) {
    std::cerr << "usage: grimstay_bench [--visits=N] [--cycles=N] [--idle=SECONDS] [--repetitions=N] "
                 "[--moves=N] [--nodes=N] [--nodeseconds=SECONDS] [--quietcycles=N] [--strace=PATH] [--work=DIR]\n";
    return 2;
  }
  // Google Benchmark reads its own flags; this one interleaves the
  // repetitions of grimstay's figures with their baselines'.
  char interleave[] = "--benchmark_enable_random_interleaving=true";
  char* gbargv[] = {argv[0], interleave, nullptr};
  int gbargc = 2;
  benchmark::Initialize(&gbargc, gbargv);

  const Programs programs{BENCH_LAUNCH_BINARY, GRIMSTAY_BINARY, INITGS_BINARY, BASELINE_BINARY,
                          GRIMSTAY_SOURCE_DIR "/data"};
  try {
    std::cerr << "Setting up a fresh game in " << options.work << "/game\n";
    const Game game = makegame(programs, options.work + "/game");
    AllFigures all;
    std::cerr << "Visit: " << options.visits << " visits each\n";
    all.visit = measurevisits(programs, game, options.visits, options.strace);
    std::cerr << "Viewer: one visit under strace\n";
    all.viewer = measureviewer(programs, game, options.strace);
    std::cerr << "Idle: " << options.idle << " s each\n";
    all.idle = measureidle(programs, game, options.idle);
    std::cerr << "Long session: " << options.cycles << " hotel cycles\n";
    all.session = measuresession(programs, game, options.cycles, options.strace);
    const NodeOptions& n = options.nodes;
    std::cerr << "Nodes: " << n.moves << " moves of one node; " << n.nodes << " nodes for " << n.seconds
              << " s; " << n.quietcycles << " quiet cycles\n";
    all.nodes = measurenodes(programs, DOOR_BINARY, options.work + "/nodes", n);
    std::cerr << "In process: Google Benchmark, " << options.repetitions << " repetitions\n";
    all.inprocess = measureinprocess(game, options.work + "/save", options.repetitions);
    std::cout << "\n";
    printtable(std::cout, all);
  } catch (const std::exception& e) {
    std::cerr << "grimstay_bench: " << e.what() << "\n";
    return 1;
  }
  benchmark::Shutdown();
  return 0;
}
