// The typed-number conversion on arbitrary text, against a plain reference
// and, for numbers short enough, against the C library's strtol.
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "dropfile/doorinfo.h"
#include "fuzz/check.h"

namespace grimstay {
namespace {

bool blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool digit(char c) { return c >= '0' && c <= '9'; }

// White space, a sign, digits; the value modulo 65536, taken as signed.
std::int16_t reference(const std::string& text, std::size_t& digits) {
  std::size_t at = 0;
  while (at < text.size() && blank(text[at])) ++at;
  bool negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
  long value = 0;
  digits = 0;
  for (; at < text.size() && digit(text[at]); ++at, ++digits) value = (value * 10 + (text[at] - '0')) % 65536;
  if (negative) value = (65536 - value) % 65536;
  return static_cast<std::int16_t>(value >= 32768 ? value - 65536 : value);
}

}  // namespace
}  // namespace grimstay

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace grimstay;
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::size_t digits = 0;
  const std::int16_t value = toint16(text);
  require(value == reference(text, digits), "toint16 keeps the low 16 bits of the typed value");
  require(startswithnumber(text) == (digits > 0), "startswithnumber sees the digits toint16 reads");
  if (digits > 0 && digits <= 15 && text.find('\0') == std::string::npos) {
    errno = 0;
    const long exact = std::strtol(text.c_str(), nullptr, 10);
    require(errno == 0, "strtol reads a short number");
    require(value == static_cast<std::int16_t>(static_cast<std::uint16_t>(exact & 0xffff)), "toint16 agrees with strtol");
  }
  return 0;
}
