#include "common/filenames.h"
#include "screens/screens.h"
#include "session/prompts.h"

namespace grimstay {

void instructions(Session& s) {
  say(s, s.colour.cls);
  showfile(s, kinstructfile);
}

void showfile(Session& s, const char* name) {
  auto opened = s.files.opentext(s.store.pathof(name));
  if (!opened.ok()) {
    say(s, "File Doesn't exist");
    say(s, "Press Return>");
    waitforkey(s);
    return;
  }
  TextFile& file = **opened;
  // The copy runs one character at a time so that any key stops it; the key
  // only stops the listing and chooses nothing.
  for (int c = file.get(); c != -1; c = file.get()) {
    if (c == '\0') return;
    const char ch = static_cast<char>(c);
    say(s, std::string_view(&ch, 1));
    if (s.console.kbhit()) {
      s.console.readkeyecho();
      return;
    }
  }
  waitforkey(s);
}

}  // namespace grimstay
