#pragma once
// A screen's transactions on the data files: each change committed at once,
// and the view read again when another node has committed.
#include <utility>

#include "session/session.h"

namespace grimstay {

// The data files could not be read again, or a change could not be
// committed: the visit ends as after a save that failed, with the files as
// they were. doing says which ("read" or "save").
struct StoreFailed {
  Status status;
  const char* doing;
};

// The player slots as the view held them before the files were read again.
struct SlotsSeen {
  explicit SlotsSeen(const Tables& tables);
  PLAYER player[kslotcount];
};

// Notes, from the slots as the view held them and as the files have them
// now, whether another node's caller has killed the caller meanwhile.
void notekill(Session& s, const SlotsSeen& before);

// Reads the data files again when, and only when, another node has committed
// since this visit last read them. Throws StoreFailed when they cannot be read.
void refresh(Session& s);

// Makes one change of the game as one transaction on the data files: action
// gets the tables as they are at the commit (every other node's changes
// included), checks the change against them and makes it; what it changed is
// committed at once. Throws StoreFailed when the change cannot be committed.
template <typename Action>
void commit(Session& s, Action&& action) {
  const SlotsSeen before(s.tables);
  const Status committed = s.store.transact(s.tables, [&](Tables& tables) {
    notekill(s, before);
    std::forward<Action>(action)(tables);
  });
  if (!committed.ok()) throw StoreFailed{committed, "save"};
}

}  // namespace grimstay
