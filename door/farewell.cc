#include "door/farewell.h"

#include "visit/prompts.h"

namespace grimstay {

int farewell(Session& s, bool save) {
  const Colours& c = s.colour;
  say(s, c.cls + "\n\n\n\n\n\n\n\n\n\n" + "Thanks for Playing....\n\n");
  say(s, cursorforward(10));
  say(s, c.blinkred + "GRIMSTAY" + "\n\n\n\n\n" + c.normal);
  int status = 0;
  if (save) {
    if (Status saved = s.store.save(s.tables); !saved.ok()) {
      say(s, "\nSorry, the game could not be saved.\n");
      s.errors << "grimstay: could not save " << saved.message() << "\n";
      status = 1;
    }
  }
  s.console.flush();
  // Nothing is left to do in the start directory: a return that fails ends
  // the program all the same.
  s.files.changedirectory(s.startdir).ignore();
  return status;
}

}  // namespace grimstay
