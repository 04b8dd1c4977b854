// The telnet input filter on arbitrary bytes: cut into reads anywhere, a
// clean stream, and the caller's data escaped and mixed with commands.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/check.h"
#include "platform/telnet.h"

namespace grimstay {
namespace {

std::string filtered(std::string_view stream) {
  TelnetFilter filter;
  std::string data;
  filter.filter(stream, data);
  return data;
}

}  // namespace
}  // namespace grimstay

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* raw, std::size_t size) {
  using namespace grimstay;
  const std::string_view bytes(reinterpret_cast<const char*>(raw), size);
  const std::string whole = filtered(bytes);
  require(whole.size() <= bytes.size(), "the filter only takes bytes out");
  if (bytes.find('\xff') == std::string_view::npos) require(whole == bytes, "a stream without IAC passes unchanged");

  // The first byte chooses where the stream is cut into two reads.
  const std::size_t cut = size == 0 ? 0 : raw[0] % (size + 1);
  TelnetFilter pieces;
  std::string data;
  pieces.filter(bytes.substr(0, cut), data);
  pieces.filter(bytes.substr(cut), data);
  require(data == whole, "two reads give what one read gives");
  TelnetFilter single;
  data.clear();
  for (char c : bytes) single.filter(std::string_view(&c, 1), data);
  require(data == whole, "byte by byte gives what one read gives");

  // The bytes as a caller's data: 255 escaped as IAC IAC, and a NOP, an
  // option negotiation and a subnegotiation between them.
  static constexpr char kcommands[] = "\xff\xf1" "\xff\xfd\x01" "\xff\xfa\x18\x00\xff\xff" "ANSI" "\xff\xf0";
  std::string stream;
  for (char c : bytes) {
    stream.append(kcommands, sizeof kcommands - 1);
    stream += c;
    if (c == '\xff') stream += c;
  }
  require(filtered(stream) == bytes, "escaped data among commands comes out as it went in");
  return 0;
}
