#pragma once
#include <vector>

#include "admin/check.h"
#include "common/tables.h"
#include "platform/clock.h"
#include "platform/random.h"

namespace grimstay {

// Mends what checkrecords finds, conservatively: every player stays in his
// slot with his kills (a taken slot out of play with a name comes back in
// the Lobby), an object with no valid place is put into a room (where its
// carrier stood, or the Lobby), a third weapon or defence is left in the
// carrier's room, weop and defs are set to what each carries, a player who
// must hunt someone else gets a new target by the game's own rule (seeded
// from the clock as the door does), a squeal about no slot or room is
// emptied, and a control byte in a name becomes '?'. Returns each mend made,
// in order, its place and what was done.
std::vector<Problem> repairrecords(Tables& tables, Random& random, Clock& clock);

}  // namespace grimstay
