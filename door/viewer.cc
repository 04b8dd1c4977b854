#include "common/filenames.h"
#include "door/prompts.h"
#include "door/screens.h"

namespace grimstay {

Screen instructions(Session& s) {
  say(s, s.colour.cls);
  return showfile(s, kinstructfile);
}

Screen showfile(Session& s, const char* name) {
  auto file = s.files.opentext(name);
  if (!file) {
    say(s, "File Doesn't exist");
    say(s, "Press Return>");
    waitforkey(s);
    return Screen::mainmenu;
  }
  // The copy runs one character at a time so that any key stops it; the key
  // only stops the listing and chooses nothing.
  for (int c = file->get(); c != -1; c = file->get()) {
    if (c == '\0') return Screen::mainmenu;
    const char ch = static_cast<char>(c);
    say(s, std::string_view(&ch, 1));
    if (s.console.kbhit()) {
      s.console.readkeyecho();
      return Screen::mainmenu;
    }
  }
  waitforkey(s);
  return Screen::mainmenu;
}

}  // namespace grimstay
