#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/names.h"
#include "common/records.h"

namespace grimstay {

// The longest name a player may have: his array less its NUL.
inline constexpr std::size_t knamecapacity = sizeof(PLAYER::playername) - 1;

// A text as the operator's terminal may show it: printable ASCII as it is, a
// backslash doubled, every other byte as \xNN, so that no name read from the
// data files sends a control sequence to the terminal.
std::string shown(std::string_view text);

// Why a text cannot be a player's name, or nothing when it can: it must not
// be empty, be longer than 80 characters, or hold a control byte, since the
// name is shown on every caller's screen.
std::optional<std::string> namefault(std::string_view name);

// Whether the bytes are UTF-8 throughout.
bool isutf8(std::string_view bytes);

// Lays out rows of cells in columns as wide as their widest cell, two
// blanks apart; the columns flagged as numbers are set flush right. No line
// ends in blanks.
std::string tabulate(const std::vector<std::vector<std::string>>& rows, const std::vector<bool>& numeric);

// "0x1b": a byte as the messages name it.
std::string hexbyte(unsigned char byte);

}  // namespace grimstay
