#pragma once
#include "session/session.h"

namespace grimstay {

// An object with select 0 lies in the room numbered location; with select 1
// it is carried by the player in slot location.
inline bool liesin(const OBJECT& o, int room) { return o.select == 0 && o.location == room; }
inline bool carriedby(const OBJECT& o, int slot) { return o.select == 1 && o.location == slot; }

// The hotel's object commands; none costs a move. A player carries at most
// two weapons (type 0, counted in weop) and two defences (type 1, in defs).
void takeobject(Session& s);
// Offers every carried object for leaving in the caller's room.
void leaveobjects(Session& s);
// Lists what the caller carries and names his target.
void showinfo(Session& s);

}  // namespace grimstay
