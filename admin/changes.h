#pragma once
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "common/tables.h"
#include "platform/clock.h"
#include "platform/random.h"
#include "platform/status.h"

namespace grimstay {

// What one of the operator's changes did to the tables, decided on the
// tables as they are at the commit. A change that is refused changes nothing
// and is an error instead: what() the player as the operator named him,
// reason() why, in one line.
struct Outcome {
  std::string said;                 // what the operator is told, without its line end
  std::vector<std::string> events;  // the log's lines; none when nothing changed
};

// The player meant by `which` (a slot or a name, as findplayer takes it) is
// renamed. Refused for a name the door could not use: empty, longer than 80
// characters, holding a control byte, or the name of another slot (the door
// finds players by name).
Result<Outcome> renameplayer(Tables& tables, std::string_view which, std::string_view newname);

// Sets a player's moves. A player whose last daily grant was another day
// than today is given the day's grant first (day today, no true squeals
// yet), so that his next visit keeps the moves instead of granting 50.
Result<Outcome> setmoves(Tables& tables, std::string_view which, std::int16_t moves, int today);

// Brings a dead player back to life where he stands.
Result<Outcome> reviveplayer(Tables& tables, std::string_view which);

// Frees a player's slot, all zero as the initializer leaves a free slot; the
// objects he carried lie in the room where he stood; every player who hunted
// him gets a new target by the game's own rule, drawn from a generator seeded
// from the clock as the door seeds it. Nothing else changes. Refused for slot
// 0 (the register hands out the lowest free slot, and a player there has
// nobody below him to hunt, so nobody could ever register again) and for a
// player whose visit is running now (slots in playingnow): his door would go
// on playing the slot after the next caller registered into it.
Result<Outcome> deleteplayer(Tables& tables, std::string_view which, Random& random, Clock& clock,
                     const std::set<int>& playingnow);

}  // namespace grimstay
