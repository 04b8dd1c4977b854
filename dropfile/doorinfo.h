#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace grimstay {

// What the BBS's door information file tells the game about the caller.
struct DoorInfo {
  char alias[81]{};       // the caller's name: his player's name
  std::int16_t sl = 0;    // security level
  std::int16_t ansi = 0;  // non-zero when the terminal understands ANSI
};

inline constexpr std::int16_t SYSOPLEVEL = 254;
inline constexpr std::size_t DOORBUFSIZE = 1024;

// The integer conversion of the door file and of typed numbers: leading white
// space skipped, an optional sign, decimal digits up to the first non-digit,
// no digits giving 0; the low 16 bits of the value are kept.
std::int16_t toint16(std::string_view text);

// True when a typed line starts with a number (after white space and a sign).
bool startswithnumber(std::string_view text);

}  // namespace grimstay
