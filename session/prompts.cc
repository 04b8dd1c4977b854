/*
 * Carries text to the caller and keys back from him through the session's console. The functions
 * that read go through waitkey first, so the idle limit is applied in one place, before the
 * console's read begins; IdleTimeout passes through them to the caller of the prompt.
 */
#include "session/prompts.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

#include "common/names.h"

namespace grimstay {

void say(Session& s, std::string_view text) { s.console.print(text); }

void sayf(Session& s, const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  std::va_list again;
  // Measuring the text uses up args, so the pass that writes it needs a list of its own.
  va_copy(again, args);
  int size = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  if (size > 0) {
    // One byte more for the NUL that vsnprintf writes; the view handed to the console leaves it
    // out.
    std::vector<char> text(static_cast<std::size_t>(size) + 1);
    std::vsnprintf(text.data(), text.size(), format, again);
    s.console.print(std::string_view(text.data(), static_cast<std::size_t>(size)));
  }
  va_end(again);
}

void waitkey(Session& s) {
  const std::int64_t start = s.clock.seconds();
  // Sleeps a second at a time, then looks at the clock; a clock set back
  // gives a negative difference, which never ends the wait.
  while (!s.console.waitinput(1000)) {
    if (s.clock.seconds() - start >= kidleseconds) throw IdleTimeout{};
  }
}

char waitforkey(Session& s) {
  waitkey(s);
  return s.console.readkeyecho();
}

std::string waitforline(Session& s, std::size_t capacity) {
  waitkey(s);
  return s.console.readline(capacity);
}

Console::BlankedLine waitforblankedline(Session& s, std::size_t capacity) {
  waitkey(s);
  return s.console.readblankedline(capacity);
}

void listplayers(Session& s) {
  say(s, "\n\n");
  for (int slot = 0; slot < kslotcount; ++slot) {
    const PLAYER& p = s.tables.player[slot];
    // A location of 0 marks a free slot.
    if (p.location != 0) sayf(s, " %d  %s \n", slot, nameof(p.playername).c_str());
  }
}

}  // namespace grimstay
