#include "door/farewell.h"

#include "session/prompts.h"
#include "session/visitmark.h"

namespace grimstay {
namespace {

void goodbye(Session& s) {
  const Colours& c = s.colour;
  say(s, c.cls + "\n\n\n\n\n\n\n\n\n\n" + "Thanks for Playing....\n\n");
  say(s, cursorforward(10));
  say(s, c.blinkred + "GRIMSTAY" + "\n\n\n\n\n" + c.normal);
}

int leave(Session& s, const Status& saved, const char* doing) {
  int status = 0;
  if (!saved.ok()) {
    say(s, "\nSorry, the game could not be saved.\n");
    s.errors << "grimstay: could not " << doing << " " << saved.message() << "\n";
    s.log.write(std::string("failed ") + doing + " " + quoted(saved.message()));
    status = 1;
  }
  unmarkvisit(s);
  s.console.flush();
  // Nothing is left to do in the start directory: a return that fails ends
  // the program all the same.
  s.files.changedirectory(s.startdir).ignore();
  return status;
}

}  // namespace

int farewell(Session& s, bool save) {
  goodbye(s);
  return leave(s, save ? s.store.save(s.tables) : Status(), "save");
}

int farewell(Session& s, const Status& failed, const char* doing) {
  goodbye(s);
  return leave(s, failed, doing);
}

}  // namespace grimstay
