#include "door/farewell.h"

#include "common/store.h"
#include "door/prompts.h"

namespace grimstay {

int farewell(Session& s, bool save) {
  const Colours& c = s.colour;
  say(s, c.cls + "\n\n\n\n\n\n\n\n\n\n" + "Thanks for Playing....\n\n");
  say(s, cursorforward(10));
  say(s, c.blinkred + "GRIMSTAY" + "\n\n\n\n\n" + c.normal);
  int status = 0;
  if (save) {
    if (auto error = savetables(s.files, s.tables)) {
      say(s, "\nSorry, the game could not be saved.\n");
      s.errors << "grimstay: could not save " << error->file << ": " << error->reason << "\n";
      status = 1;
    }
  }
  s.console.flush();
  s.files.changedirectory(s.startdir);
  return status;
}

}  // namespace grimstay
