/*
 * Feeds scripted bytes to a console and checks both what its reads return and what it echoes.
 * Input given with typeahead is already waiting, while input given with type counts as arriving
 * later, which decides what a discard drops. The console carries state from one read to the next:
 * an LF or NUL right after a CR belongs to the same Enter.
 */
#include <gtest/gtest.h>

#include "tests/support/names.h"
#include "tests/support/scripted_console.h"

namespace grimstay {
namespace {

struct LineCase {
  std::string typed;
  std::size_t capacity;
  const char* line;
  const char* echo;
};

class ReadLine : public testing::TestWithParam<LineCase> {};

TEST_P(ReadLine, EditsEchoesAndKeepsTheCapacity) {
  FakeClock clock;
  ScriptedConsole console(clock);
  console.type(GetParam().typed);
  EXPECT_EQ(console.readline(GetParam().capacity), GetParam().line);
  EXPECT_EQ(console.output(), GetParam().echo);
}

// An eighth byte at capacity 7 is neither kept nor echoed. Erasing echoes backspace, blank,
// backspace, so "ab" and three DELs echo two erasures and the third, on an empty line, does
// nothing. The NUL case gives its length, since the literal would otherwise end at the NUL.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadLine,
    testing::Values(LineCase{"500\r", 7, "500", "500\r\n"}, LineCase{"500\n", 7, "500", "500\r\n"},
                    LineCase{"12345678\r", 7, "1234567", "1234567\r\n"},
                    LineCase{"ab\bc\r", 7, "ac", "ab\b \bc\r\n"}, LineCase{"ab\x7f\x7f\x7fz\r", 7, "z", "ab\b \b\b \bz\r\n"},
                    LineCase{"a\x1b[Ab\r", 7, "a[Ab", "a[Ab\r\n"}, LineCase{"\r", 7, "", "\r\n"},
                    LineCase{std::string("x\0y\r", 4), 7, "xy", "xy\r\n"}),
    [](const testing::TestParamInfo<LineCase>& info) { return bytesname(info.param.typed); });

TEST(Enter, CrLfAndCrNulAreOneEnterAndLfAloneIsEnter) {
  FakeClock clock;
  ScriptedConsole console(clock);
  console.type(std::string("\r\n\r\0\na", 6));
  EXPECT_EQ(console.readkeyecho(), '\r');
  EXPECT_EQ(console.readkeyecho(), '\r');
  EXPECT_EQ(console.readkeyecho(), '\r');
  EXPECT_EQ(console.readkeyecho(), 'a');
  EXPECT_EQ(console.output(), "\r\n\r\n\r\na");
}

TEST(Enter, LfArrivingLaterStillBelongsToTheCr) {
  FakeClock clock;
  ScriptedConsole console(clock);
  console.type("\r").type("\nb");
  EXPECT_EQ(console.readkey(), '\r');
  EXPECT_EQ(console.readkey(), 'b');
}

TEST(Echo, ControlBytesAreNotEchoedAndPrintTurnsLfIntoCrLf) {
  FakeClock clock;
  ScriptedConsole console(clock);
  console.type("\x1b\x07\x7f");
  for (int i = 0; i < 3; ++i) console.readkeyecho();
  EXPECT_EQ(console.output(), "");
  console.print("a\nb\n");
  EXPECT_EQ(console.output(), "a\r\nb\r\n");
}

TEST(Pending, DiscardDropsWhatIsWaitingButNotWhatIsTypedLater) {
  FakeClock clock;
  ScriptedConsole console(clock);
  console.typeahead("old\r").type("new\r");
  EXPECT_TRUE(console.kbhit());
  console.discardpending();
  EXPECT_EQ(console.readline(20), "new");
}

// The discard has to remember that the last byte it dropped was a CR; otherwise the late LF would
// count as Enter and the line read would be empty.
TEST(Pending, LfOfADiscardedCrIsDroppedWhenItArrivesLater) {
  FakeClock clock;
  ScriptedConsole console(clock);
  console.typeahead("x\r").type("\n7\r");
  console.discardpending();
  EXPECT_EQ(console.readline(20), "7");
}

TEST(Pending, EndOfInputDropsTheLine) {
  FakeClock clock;
  ScriptedConsole console(clock);
  console.type("a");
  EXPECT_EQ(console.readkey(), 'a');
  EXPECT_THROW(console.readkey(), LineDropped);
}

}  // namespace
}  // namespace grimstay
