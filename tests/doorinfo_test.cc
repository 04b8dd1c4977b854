/*
 * Checks how the text of a CHAIN.TXT-style drop file becomes the caller's alias, level and ANSI
 * flag. The number conversion is tested alone first, then the parser that picks lines by number,
 * then the line splitter at the edge of its buffer. The inputs are built in memory, so no disk is
 * involved.
 */
#include <gtest/gtest.h>

#include "dropfile/dropfile.h"
#include "tests/support/dropfiles.h"
#include "tests/support/names.h"

namespace grimstay {
namespace {

struct IntCase {
  const char* text;
  int expected;
};

class ToInt16 : public testing::TestWithParam<IntCase> {};

TEST_P(ToInt16, ConvertsLikeTheDoorFile) { EXPECT_EQ(toint16(GetParam().text), GetParam().expected); }

// A number keeps its low 16 bits, read as signed: 65535 becomes -1, 65536 becomes 0 and 32768
// becomes -32768. Leading white space is skipped and reading stops at the first non-digit, so "-
// 5" gives 0.
INSTANTIATE_TEST_SUITE_P(Cases, ToInt16,
                         testing::Values(IntCase{"254", 254}, IntCase{"  253", 253}, IntCase{"\t\v\f\r\n7", 7},
                                         IntCase{"+12", 12}, IntCase{"-1", -1}, IntCase{"65535", -1},
                                         IntCase{"65536", 0}, IntCase{"32768", -32768}, IntCase{"12abc", 12},
                                         IntCase{"abc", 0}, IntCase{"", 0}, IntCase{"- 5", 0},
                                         IntCase{"4294967297", 1} /* 2^32 + 1 wraps in 32 bits */,
                                         IntCase{"99999999999999999999", -1} /* 10^20 - 1: low 16 bits all ones */),
                         [](const testing::TestParamInfo<IntCase>& info) { return bytesname(info.param.text); });

// CHAIN.TXT-style: line 2 the alias, 11 the level, 14 the ANSI flag; every
// other line names itself, so that a reader taking the wrong one shows.
std::string chain(const std::string& end, const std::string& alias, const std::string& sl, const std::string& ansi) {
  return droplines(21, {{2, alias}, {11, sl}, {14, ansi}}, end, Filler::numbered);
}

TEST(ParseChain, ReadsAliasLevelAndAnsiFromCrLfFile) {
  DoorInfo info = parsechain(chain("\r\n", "Tester", "254", "1"));
  EXPECT_STREQ(info.alias, "Tester");
  EXPECT_EQ(info.sl, 254);
  EXPECT_EQ(info.ansi, 1);
}

TEST(ParseChain, LfAndCrAloneEndLinesToo) {
  for (const char* end : {"\n", "\r"}) {
    DoorInfo info = parsechain(chain(end, "TESTER", "  253", "-1"));
    EXPECT_STREQ(info.alias, "TESTER") << "line end " << int(end[0]);
    EXPECT_EQ(info.sl, 253);
    EXPECT_EQ(info.ansi, -1);
  }
}

TEST(ParseChain, ShortFileGivesEmptyFields) {
  DoorInfo info = parsechain("one\r\n");
  EXPECT_STREQ(info.alias, "");
  EXPECT_EQ(info.sl, 0);
  EXPECT_EQ(info.ansi, 0);
}

TEST(ParseChain, AliasIsCutTo80Characters) {
  DoorInfo info = parsechain(chain("\r\n", std::string(100, 'a'), "1", "1"));
  EXPECT_EQ(std::string(info.alias), std::string(80, 'a'));
}

TEST(DropFileLine, CrAtTheLastByteEndsItsLineAndTheNextIsEmpty) {
  // 3 + 1020 + 1 = 1024 bytes, so the final CR fills the last place and no byte follows it that
  // could be an LF.
  std::string bytes = "a\r\n" + std::string(1020, 'b') + "\r";
  ASSERT_EQ(bytes.size(), DOORBUFSIZE);
  EXPECT_EQ(dropfileline(bytes, 2), std::string(1020, 'b'));
  EXPECT_EQ(dropfileline(bytes, 3), "");
}

}  // namespace
}  // namespace grimstay
