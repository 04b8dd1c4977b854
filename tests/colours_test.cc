// The colour slots byte for byte, written out here rather than taken from
// the code's own table, so that a changed escape sequence shows.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/names.h"
#include "session/colours.h"

namespace grimstay {
namespace {

// Every slot of Colours has a row below.
static_assert(sizeof(Colours) == 11 * sizeof(std::string));

struct SlotCase {
  const char* what;
  std::string Colours::*slot;
  const char* ansi;  // the bytes for a caller with ANSI
};

void PrintTo(const SlotCase& c, std::ostream* out) { *out << c.what; }

class ColourSlot : public testing::TestWithParam<SlotCase> {};

TEST_P(ColourSlot, WithAnsiIsItsEscapeSequence) {
  EXPECT_EQ(colourslots(true).*GetParam().slot, GetParam().ansi);
}

TEST_P(ColourSlot, WithoutAnsiIsOneBlank) { EXPECT_EQ(colourslots(false).*GetParam().slot, " "); }

// The screen is cleared and the cursor homed too: clearing alone leaves the
// cursor where it was on most terminals.
INSTANTIATE_TEST_SUITE_P(Slots, ColourSlot,
                         testing::Values(SlotCase{"cls", &Colours::cls, "\x1b[2J\x1b[H"},
                                         SlotCase{"bold", &Colours::bold, "\x1b[1m"},
                                         SlotCase{"normal", &Colours::normal, "\x1b[0m"},
                                         SlotCase{"blinkred", &Colours::blinkred, "\x1b[5;31m"},
                                         SlotCase{"lightred", &Colours::lightred, "\x1b[1;31m"},
                                         SlotCase{"reverse", &Colours::reverse, "\x1b[7m"},
                                         SlotCase{"lightblue", &Colours::lightblue, "\x1b[1;34m"},
                                         SlotCase{"lightmagenta", &Colours::lightmagenta, "\x1b[1;35m"},
                                         SlotCase{"lightcyan", &Colours::lightcyan, "\x1b[1;36m"},
                                         SlotCase{"yellow", &Colours::yellow, "\x1b[1;33m"},
                                         SlotCase{"lightgreen", &Colours::lightgreen, "\x1b[1;32m"}),
                         NamedByWhat());

TEST(CursorForward, IsTheSameEscapeSequenceForEveryCaller) {
  EXPECT_EQ(cursorforward(8), "\x1b[8C");
  EXPECT_EQ(cursorforward(10), "\x1b[10C");
}

}  // namespace
}  // namespace grimstay
