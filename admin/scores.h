#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "common/tables.h"

namespace grimstay {

enum class ScoreFormat { ascii, ansi, json };

// The widest line of a bulletin, for the 80-column screens of the callers.
inline constexpr std::size_t kbulletinwidth = 79;

// The bulletin of the ranking for the BBS's bulletin menu: the players in
// play by kills, most first, ties in slot order, with number, name, kills
// and ALIVE or DEAD (at most `top` of them when given), then the top
// killers, those with the most kills when anyone has one. Dated `when`
// (local time). ascii and ansi are text for the callers' terminals: lines of
// at most 79 columns ending in CR LF, 7-bit ASCII but for the colour
// escapes of ansi, a name's other bytes shown as '?' and a name too long for
// its column cut short. json is the same for programs, 7-bit ASCII too.
std::string renderscores(const Tables& tables, ScoreFormat format, std::optional<int> top, std::int64_t when);

}  // namespace grimstay
