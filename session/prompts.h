#pragma once
#include <cstddef>
#include <string>
#include <string_view>

#include "session/session.h"

namespace grimstay {

// Thrown by waitkey after 100 seconds without a key; like a dropped line it
// ends the visit through the farewell.
struct IdleTimeout {};

inline constexpr int kidleseconds = 100;

// Prints text to the caller ("\n" goes out as CR LF).
void say(Session& s, std::string_view text);
// Prints printf-style formatted text.
[[gnu::format(printf, 2, 3)]] void sayf(Session& s, const char* format, ...);

// Returns once a key is waiting, without reading it; after 100 seconds
// without one it throws IdleTimeout. It sleeps while it waits.
void waitkey(Session& s);
// Waits for a key (waitkey, then one key read with echo) and returns it.
char waitforkey(Session& s);
// waitkey, then a whole line read with echo, at most capacity characters.
std::string waitforline(Session& s, std::size_t capacity);
// waitkey, then a whole line read for the number at its start: its leading
// blanks counted, at most capacity characters kept after them.
Console::BlankedLine waitforblankedline(Session& s, std::size_t capacity);

// The answers typed as numbers at the take and squeal questions are read from
// the whole line; this many characters after its leading blanks are kept, far
// more than any number the questions take.
inline constexpr std::size_t kanswercapacity = 80;

// " %d  %s " for every slot in play, after two line ends: the answer to "L"
// at the player questions of the attack and the squeal.
void listplayers(Session& s);

}  // namespace grimstay
