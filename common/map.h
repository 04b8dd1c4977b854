#pragma once
#include "common/tables.h"

namespace grimstay {

// Builds the hotel's fixed map: room 0 "none" without exits, rooms 1 to 99
// with their names and exits.
void buildmap(ROOM (&rooms)[kroomcount]);

}  // namespace grimstay
