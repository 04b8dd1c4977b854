#include "dropfile/doorinfo.h"

namespace grimstay {
namespace {

bool isspace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool isdigit(char c) { return c >= '0' && c <= '9'; }

std::size_t skipblanksandsign(std::string_view text, bool& negative) {
  std::size_t at = 0;
  while (at < text.size() && isspace(text[at])) ++at;
  negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
  return at;
}

}  // namespace

std::int16_t toint16(std::string_view text) {
  bool negative;
  std::size_t at = skipblanksandsign(text, negative);
  // Unsigned arithmetic wraps instead of overflowing; the low 16 bits come out
  // the same as those of the exact value.
  std::uint32_t value = 0;
  for (; at < text.size() && isdigit(text[at]); ++at) value = value * 10u + static_cast<std::uint32_t>(text[at] - '0');
  if (negative) value = 0u - value;
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(value & 0xffffu));
}

bool startswithnumber(std::string_view text) {
  bool negative;
  std::size_t at = skipblanksandsign(text, negative);
  return at < text.size() && isdigit(text[at]);
}

}  // namespace grimstay
