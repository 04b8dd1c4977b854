#pragma once
#include <ostream>

#include "bench/figures.h"
#include "bench/inprocess.h"
#include "bench/nodes.h"

namespace grimstay::bench {

struct AllFigures {
  VisitFigures visit;
  ViewerFigures viewer;
  IdleFigures idle;
  SessionFigures session;
  InProcessFigures inprocess;
  NodeFigures nodes;
};

// Prints the machine and the one table of all figures, each beside its
// baseline, with its goal and whether the goal was met.
void printtable(std::ostream& out, const AllFigures& figures);

}  // namespace grimstay::bench
