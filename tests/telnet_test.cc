/*
 * Feeds byte streams to TelnetFilter and checks that the caller's own bytes come out while Telnet
 * commands vanish. A table of cases pairs each raw stream with the data expected from it, and
 * every case runs through both parameterised tests: once in a single read, then split at each
 * position and byte by byte. A filter remembers unfinished commands between calls, so reads of one
 * stream must go through one filter in order, and a new stream needs a fresh one.
 */
#include <gtest/gtest.h>

#include "platform/telnet.h"
#include "tests/support/names.h"

namespace grimstay {
namespace {

const std::string IAC = "\xff";
const std::string WILL = "\xfb", WONT = "\xfc", DO = "\xfd", DONT = "\xfe";
const std::string SB = "\xfa", SE = "\xf0", NOP = "\xf1", GA = "\xf9", AYT = "\xf6";
const std::string ECHO = "\x01", SGA = "\x03", NAWS = "\x1f", TTYPE = "\x18";

std::string filtered(TelnetFilter& filter, const std::string& bytes) {
  std::string data;
  filter.filter(bytes, data);
  return data;
}

struct TelnetCase {
  const char* what;
  // A std::string, since streams may hold zero bytes, at which a C string would end.
  std::string stream;
  std::string data;
};

// GoogleTest finds this by argument-dependent lookup and so names a failing case instead of
// dumping its bytes.
void PrintTo(const TelnetCase& c, std::ostream* out) { *out << c.what; }

class Telnet : public testing::TestWithParam<TelnetCase> {};

TEST_P(Telnet, LeavesTheCallersBytesAndDropsTheProtocol) {
  TelnetFilter filter;
  EXPECT_EQ(filtered(filter, GetParam().stream), GetParam().data);
}

// However the stream is cut into reads, the same bytes come out.
TEST_P(Telnet, GivesTheSameBytesWhereverTheReadsAreCut) {
  const std::string& stream = GetParam().stream;
  // Both ends count: cut 0 and cut size() each make one of the two reads empty.
  for (std::size_t cut = 0; cut <= stream.size(); ++cut) {
    TelnetFilter filter;
    std::string data = filtered(filter, stream.substr(0, cut));
    data += filtered(filter, stream.substr(cut));
    EXPECT_EQ(data, GetParam().data) << "cut at " << cut;
  }
  TelnetFilter bytewise;
  std::string data;
  for (char c : stream) data += filtered(bytewise, std::string(1, c));
  EXPECT_EQ(data, GetParam().data);
}

std::string allbytesbut255() {
  std::string bytes;
  // Stops at 254 because 255 opens a command; codes such as 250 are plain data without it.
  for (int c = 0; c < 255; ++c) bytes.push_back(static_cast<char>(c));
  return bytes;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Telnet,
    testing::Values(
        TelnetCase{"clean input is unchanged", allbytesbut255(), allbytesbut255()},
        TelnetCase{"IAC IAC is one byte 255", "a" + IAC + IAC + "b", "a\xff" "b"},
        TelnetCase{"two escaped 255 in a row", IAC + IAC + IAC + IAC, "\xff\xff"},
        TelnetCase{"two-byte commands", "1" + IAC + NOP + "2" + IAC + GA + IAC + AYT + "3", "123"},
        TelnetCase{"negotiations", IAC + WILL + ECHO + "x" + IAC + WONT + SGA + IAC + DO + NAWS + IAC + DONT + ECHO,
                   "x"},
        TelnetCase{"a negotiated option 255 is no data", IAC + DO + IAC + "y", "y"},
        TelnetCase{"subnegotiation up to IAC SE",
                   "a" + IAC + SB + NAWS + std::string("\x00\x50\x00\x18", 4) + IAC + SE + "b", "ab"},
        TelnetCase{"IAC IAC inside a subnegotiation stays inside",
                   IAC + SB + TTYPE + std::string("\x00" "ANSI", 5) + IAC + IAC + "z" + IAC + SE + "k", "k"},
        TelnetCase{"SE without IAC does not end a subnegotiation", IAC + SB + NAWS + SE + "q" + IAC + SE + "r", "r"},
        TelnetCase{"another command ends a subnegotiation never closed",
                   IAC + SB + TTYPE + "junk" + IAC + WILL + ECHO + "k", "k"},
        TelnetCase{"Enter as CR NUL passes for the console's Enter rule", "y\r" + std::string(1, '\0'),
                   "y\r" + std::string(1, '\0')},
        TelnetCase{"commands alone give nothing", IAC + DO + ECHO + IAC + WILL + SGA + IAC + NOP, ""}),
    NamedByWhat());

TEST(TelnetPieces, AnUnfinishedCommandWaitsForItsNextRead) {
  TelnetFilter filter;
  EXPECT_EQ(filtered(filter, "a" + IAC), "a");
  // Completes the IAC held back by the read before: the pair is one data byte 255.
  EXPECT_EQ(filtered(filter, IAC), "\xff");
  EXPECT_EQ(filtered(filter, IAC + SB + NAWS + "\x00"), "");
  EXPECT_EQ(filtered(filter, "\x50" + IAC), "");
  // SE pairs with the IAC that ended the last read and closes the subnegotiation, so "ok" is data
  // again.
  EXPECT_EQ(filtered(filter, SE + "ok"), "ok");
}

}  // namespace
}  // namespace grimstay
