/*
 * Escapes, lays out and checks strings. The functions keep no state and measure lengths in bytes,
 * so a multi-byte letter counts more than once in a name's length or a column's width. The name
 * check reports only the first fault it meets, in the order empty, too long, control byte.
 */
#include "admin/text.h"

#include <algorithm>
#include <cstdio>

namespace grimstay {

std::string hexbyte(unsigned char byte) {
  char text[5];
  std::snprintf(text, sizeof text, "0x%02x", byte);
  return text;
}

std::string shown(std::string_view text) {
  std::string out;
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    // Doubling keeps the output unambiguous: a typed backslash followed by x1b comes out with two
    // backslashes, the single byte 0x1b with one.
    if (c == '\\') {
      out += "\\\\";
    } else if (byte >= 32 && byte < 127) {
      out += c;
    } else {
      char escape[5];
      std::snprintf(escape, sizeof escape, "\\x%02x", byte);
      out += escape;
    }
  }
  return out;
}

// The flags also fix the number of columns: a row may have fewer cells than there are flags, but
// never more, since both vectors are indexed by the cell's position.
std::string tabulate(const std::vector<std::vector<std::string>>& rows, const std::vector<bool>& numeric) {
  std::vector<std::size_t> width(numeric.size(), 0);
  for (const auto& row : rows) {
    for (std::size_t i = 0; i < row.size(); ++i) width[i] = std::max(width[i], row[i].size());
  }
  std::string out;
  for (const auto& row : rows) {
    std::string line;
    for (std::size_t i = 0; i < row.size(); ++i) {
      const std::string pad(width[i] - row[i].size(), ' ');
      if (i > 0) line += "  ";
      // The last column is not padded: no line ends in blanks.
      line += numeric[i] ? pad + row[i] : (i + 1 < row.size() ? row[i] + pad : row[i]);
    }
    out += line + "\n";
  }
  return out;
}

std::optional<std::string> namefault(std::string_view name) {
  if (name.empty()) return "a name cannot be empty";
  if (name.size() > knamecapacity) {
    return "a name holds at most " + std::to_string(knamecapacity) + " characters, not " + std::to_string(name.size());
  }
  if (auto control = firstcontrol(name)) {
    return "a name cannot hold the control byte " + hexbyte(*control) + ", which would reach the callers' terminals";
  }
  return std::nullopt;
}

bool isutf8(std::string_view bytes) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    std::size_t length = 0;
    std::uint32_t point = 0;
    if (lead < 0x80) {
      ++i;
      continue;
    } else if (lead >= 0xc2 && lead <= 0xdf) {
      // Leads 0xc0 and 0xc1 could only begin overlong forms and are refused, so two-byte sequences
      // need no range check later.
      length = 2;
      point = lead & 0x1f;
    } else if (lead >= 0xe0 && lead <= 0xef) {
      length = 3;
      point = lead & 0x0f;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
      length = 4;
      point = lead & 0x07;
    } else {
      return false;
    }
    if (i + length > bytes.size()) return false;
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(bytes[i + k]);
      if ((next & 0xc0) != 0x80) return false;
      // Each following byte adds six bits: for 0xc3 0xa9 the lead gives 3, and 3 * 64 + 0x29 is
      // 0xe9.
      point = (point << 6) | (next & 0x3f);
    }
    // Overlong forms, surrogates and points beyond Unicode are not UTF-8.
    if ((length == 3 && point < 0x800) || (length == 4 && (point < 0x10000 || point > 0x10ffff)) ||
        (point >= 0xd800 && point <= 0xdfff)) {
      return false;
    }
    i += length;
  }
  return true;
}

}  // namespace grimstay
