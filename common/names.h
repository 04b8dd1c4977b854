#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "common/records.h"

namespace grimstay {

// Names (a caller's alias, a player's or an object's name) come from outside
// and are shown on callers' terminals. A control byte in one would be acted
// on instead of shown, so none is ever stored or printed: each is replaced
// by kcontrolstandin. Bytes 128 to 255 are the letters of the callers' code
// page and stay as they are.
inline constexpr char kcontrolstandin = '?';

// Whether a byte is a control byte (0 to 31, or 127).
inline bool iscontrol(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte < 32 || byte == 127;
}

// The first control byte of a text, if any.
std::optional<unsigned char> firstcontrol(std::string_view text);

// The text with each control byte replaced; the same length, and the same
// bytes when it holds none.
std::string cleanname(std::string_view text);

// Replaces each control byte of the text of a fixed array (up to its first
// NUL) in place, leaving the bytes after the NUL as they are. Returns
// whether anything was replaced.
bool cleanfield(char* field, std::size_t size);

template <std::size_t N>
bool cleanfield(char (&field)[N]) {
  return cleanfield(field, N);
}

// The text of a name's array as a caller's screen shows it.
template <std::size_t N>
std::string nameof(const char (&field)[N]) {
  return cleanname(textof(field));
}

}  // namespace grimstay
