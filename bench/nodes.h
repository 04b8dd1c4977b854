#pragma once
#include <string>

#include "bench/figures.h"
#include "bench/game.h"

namespace grimstay::bench {

// How the node figures are run.
struct NodeOptions {
  int moves = 201;        // one node alone: moves timed, and as many writes of the baseline
  int nodes = 64;         // nodes at once on one data directory
  int seconds = 10;       // how long each of them presses keys
  int keyms = 200;        // time between two keys of a node
  int quietcycles = 200;  // hotel cycles that change nothing, for the reads per cycle
};

struct NodeFigures {
  // One node alone: a move's key to its room screen (grimstay), and one
  // durable write of players.gs (the baseline), medians.
  int moves = 0;
  Pair movems;

  // Many nodes at once.
  int nodes = 0;
  int seconds = 0;
  long keys = 0;          // keys pressed in all
  double spanseconds = 0;  // from the first key to the last screen
  double p50ms = 0, p99ms = 0, maxms = 0, meanms = 0;  // key to screen
  double commitspersecond = 0;
  double keyspersecond = 0;
  // The disk alone: durable writes of players.gs by one process, as many as
  // the nodes committed, for as many writers as commit once a period; from
  // when each write was due to its end.
  int diskwriters = 0;
  double diskp50ms = 0, diskp99ms = 0;
  // The counting door's events from the first key to the last screen.
  long lockcalls = 0;
  double lockp50ms = 0, lockp99ms = 0, lockmaxms = 0;  // wait in one lockfile() call
  double lockwaitperkeyms = 0;                          // all waits divided by the keys
  double heldp50ms = 0, heldp99ms = 0;                  // how long a commit held the exclusive lock
  double flushp50ms = 0, flushp99ms = 0;                // of which its flushes to the disk (file and directory)
  double readsperkey = 0;                               // reads of data files
  // Nothing lost: the moves the players spent, and the commits that were
  // moves (the commit count's growth less the farewells' saves).
  long movesspent = 0;
  long movecommits = 0;
  std::string inconsistent;  // what was found wrong in the files at the end; empty when nothing
  // Every file whole: reads of the three data files made without the lock
  // while the nodes ran, and those that were not of the file's whole size.
  long filereads = 0;
  long partialreads = 0;

  // A hotel cycle that changes nothing, one node alone: data file reads per cycle.
  int quietcycles = 0;
  double readspercycle = -1;
};

// Makes a game of 40 players in the Lobby in dir, and measures on it one
// node alone (the real door), many nodes at once and the quiet cycle (the
// counting door, doorprogram).
NodeFigures measurenodes(const Programs& programs, const std::string& doorprogram, const std::string& dir,
                         const NodeOptions& options);

}  // namespace grimstay::bench
