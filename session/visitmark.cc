#include "session/visitmark.h"

#include "common/filenames.h"
#include "common/visits.h"

namespace grimstay {

void markvisit(Session& s) {
  const FileMode mode = s.files.filemode(s.store.pathof(kplayersfile)).value_or(FileMode{0644, std::nullopt});
  auto mark = s.files.markfile(s.store.pathof(visitmarkname(processid())), mode);
  if (!mark.ok()) return;
  s.visitmark = std::move(*mark);
  updatevisitmark(s);
}

void updatevisitmark(Session& s) {
  if (!s.visitmark) return;
  const VisitMark mark{s.node, s.me, s.started, textof(s.door.alias)};
  // The mark is for the operator's eyes only: a mark not written is no fault of the game.
  s.visitmark->setcontents(marktext(mark)).ignore();
}

void unmarkvisit(Session& s) {
  if (!s.visitmark) return;
  // A mark left behind is unmarked with the process all the same, and the
  // operator's list passes it by.
  s.files.removefile(s.store.pathof(visitmarkname(processid()))).ignore();
  s.visitmark.reset();
}

}  // namespace grimstay
