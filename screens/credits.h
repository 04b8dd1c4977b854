#pragma once
#include <string_view>
namespace grimstay {
// The four credit lines of the title screen, each printed followed by a line end.
inline constexpr std::string_view creditline1 = "A game of hired killers loose in the Nightrest hotel";
inline constexpr std::string_view creditline2 = "A door for Linux BBSes, for up to 40 players";
inline constexpr std::string_view creditline3 = "Hunt your target, count your kills, top the ranking";
inline constexpr std::string_view creditline4 = "Help: see the README or ask your sysop";
}
