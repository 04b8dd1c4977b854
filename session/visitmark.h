#pragma once
#include "session/session.h"

namespace grimstay {

// This visit's mark in the data directory, for the operator's list of the
// visits running now (common/visits.h). A mark that cannot be made or
// written costs the game nothing.
void markvisit(Session& s);
// Writes the caller's slot into the mark (registration gives him one).
void updatevisitmark(Session& s);
// Takes the mark away: the visit is over.
void unmarkvisit(Session& s);

}  // namespace grimstay
