// gsadmin scores: the bulletin of the ranking in its three forms, at most 79
// columns, 7-bit ASCII apart from the colours of the ansi form.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "admin/scores.h"
#include "platform/clock.h"
#include "tests/admin_fixture.h"

namespace grimstay {
namespace {

// Renders the ranking from small tables built in memory and compares the text with exact lines,
// then tries it with extreme names and kill counts. The ascii form is checked literally, the ansi
// form by stripping its colours and comparing it with the ascii one, and the json form by parsing
// it. A fixed time is passed to each rendering, so the date in the bulletin can be predicted.
constexpr std::int64_t kwhen = 1'800'000'000;

// The text must not be longer than width: the subtraction is unsigned and would wrap round to a
// huge count of spaces.
std::string padded(const std::string& text, std::size_t width) { return text + std::string(width - text.size(), ' '); }

// The bulletin's date as local time shows it: "2027-01-15 08:00".
std::string dateline() {
  // Characters 0 to 9 of the ISO time are the date and 11 to 15 the hour and minute; the separator
  // at 10 and the seconds are dropped.
  const std::string iso = isotime(kwhen);
  return iso.substr(0, 10) + " " + iso.substr(11, 5);
}

// Splits at CR LF and keeps empty lines as empty strings. A last line without its CR LF fails the
// test and is left out of the result.
std::vector<std::string> linesof(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = text.find("\r\n", at);
    EXPECT_NE(end, std::string::npos) << "every line ends in CR LF";
    if (end == std::string::npos) break;
    lines.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

// Removes only sequences that end in m, the colours. Another escape, such as one that clears the
// screen, stays in the text for the tests to find.
std::string withoutcolours(const std::string& text) { return std::regex_replace(text, std::regex("\x1b\\[[0-9;]*m"), ""); }

TEST(Scores, RanksThePlayersInPlayByKillsTiesInSlotOrderAndNamesTheTopKillers) {
  // The title is padded to 63 and the date adds 16, which makes the full 79 columns. In the rows
  // the number takes 6, the name 57 and the kills 8. Slots 0 and 2 tie at 3 kills, so slot 0 comes
  // first.
  const std::vector<std::string> expected = {
      padded("GRIMSTAY - Player Ranking", 63) + dateline(),
      "",
      " NO.  " + padded("PLAYER", 57) + "   KILLS  STATUS",
      "   0  " + padded("Big Bomber", 57) + "       3  ALIVE",
      "   2  " + padded("Alice", 57) + "       3  ALIVE",
      "   1  " + padded("Red Ryder", 57) + "       1  DEAD",
      "   3  " + padded("Bob", 57) + "       0  ALIVE",
      "",
      "The Top KILLER(S) are:",
      "  Big Bomber (3 kills)",
      "  Alice (3 kills)",
  };
  EXPECT_EQ(linesof(renderscores(smallgame(), ScoreFormat::ascii, std::nullopt, kwhen)), expected);
}

TEST(Scores, TopRanksOnlyTheFirstPlayersAndStillNamesTheTopKillers) {
  const std::vector<std::string> lines = linesof(renderscores(smallgame(), ScoreFormat::ascii, 3, kwhen));
  // Three lines of heading, three players, an empty line, the killers' title and two killers make
  // 10.
  ASSERT_EQ(lines.size(), 10u);
  EXPECT_TRUE(lines[5].starts_with("   1  Red Ryder")) << lines[5];
  EXPECT_EQ(lines[6], "");
  EXPECT_EQ(lines[9], "  Alice (3 kills)");
}

TEST(Scores, SaysSoWhenNobodyPlaysOrHasKilled) {
  Tables t = smallgame();
  // Location 0 takes the four out of play but leaves their kills in the records, so this also
  // shows that the top killers are sought only among players in play.
  for (int slot = 0; slot < 4; ++slot) t.player[slot].location = 0;
  const std::vector<std::string> lines = linesof(renderscores(t, ScoreFormat::ascii, std::nullopt, kwhen));
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 3, lines.end()),
            (std::vector<std::string>{" Nobody is in the hotel yet.", "", "The Top KILLER(S) are:", "  nobody has killed yet"}));
}

TEST(Scores, AnsiIsTheAsciiBulletinInColour) {
  const Tables t = smallgame();
  const std::string ansi = renderscores(t, ScoreFormat::ansi, std::nullopt, kwhen);
  EXPECT_NE(ansi, renderscores(t, ScoreFormat::ascii, std::nullopt, kwhen));
  EXPECT_EQ(withoutcolours(ansi), renderscores(t, ScoreFormat::ascii, std::nullopt, kwhen));
  EXPECT_NE(ansi.find("\x1b[0;32mALIVE\x1b[0m"), std::string::npos);
  EXPECT_NE(ansi.find("\x1b[0;31mDEAD\x1b[0m"), std::string::npos);
  // Every escape is a colour, and each line ends in the normal colour or none.
  EXPECT_EQ(withoutcolours(ansi).find('\x1b'), std::string::npos);
}

// Names that fill their arrays, bytes beyond ASCII and control bytes (from a
// damaged file), the most kills a record holds: each form stays within its bounds.
Tables widegame() {
  Tables t = smallgame();
  nameslot(t.player[0], std::string(80, 'M'));
  t.player[0].kills = 32767;
  nameslot(t.player[1], "Ren\xc3\xa9 \x1b[2J");
  t.player[1].kills = -32768;
  nameslot(t.player[2], "B\x94rje");
  // Adds 36 players to the first four, 40 in all. Each has his slot number as kills, and his 70
  // letters are too wide for the name column.
  for (int slot = 4; slot < 40; ++slot) addplayer(t, slot, std::string(70, static_cast<char>('a' + slot % 26)), 10, 0, slot);
  return t;
}

class EachForm : public testing::TestWithParam<ScoreFormat> {};

TEST_P(EachForm, StaysWithin79ColumnsAnd7BitASCII) {
  const std::string bulletin = renderscores(widegame(), GetParam(), std::nullopt, kwhen);
  const std::string visible = withoutcolours(bulletin);
  // A byte above 127 fails whether char is signed or not: it is either negative or not below 127.
  for (char c : visible) ASSERT_TRUE(c == '\r' || c == '\n' || (c >= 32 && c < 127)) << static_cast<int>(c);
  if (GetParam() == ScoreFormat::json) return;  // for programs: strings are not broken across lines
  const std::vector<std::string> lines = linesof(visible);
  // Three lines of heading, 40 players, then an empty line, the killers' title and a single top
  // killer, as nobody else has 32767 kills.
  EXPECT_EQ(lines.size(), 3u + 40u + 3u);
  for (const std::string& line : lines) EXPECT_LE(line.size(), kbulletinwidth) << line;
  for (const std::string& line : lines) EXPECT_FALSE(!line.empty() && line.back() == ' ') << '"' << line << '"';
}

INSTANTIATE_TEST_SUITE_P(Scores, EachForm, testing::Values(ScoreFormat::ascii, ScoreFormat::ansi, ScoreFormat::json));

TEST(Scores, ShowsNamesTooWideOrBeyondASCIISafely) {
  const std::vector<std::string> lines = linesof(renderscores(widegame(), ScoreFormat::ascii, 3, kwhen));
  // 54 letters and three dots fill the 57 columns of a name. The killers' line below has more
  // room: 2 spaces, 60 letters, the dots and the 14 characters of " (32767 kills)" come to 79.
  EXPECT_EQ(lines[3], "   0  " + std::string(54, 'M') + "...   32767  ALIVE");
  // Slot 39 ranks second with 39 kills, and 39 % 26 is 13, which makes his letter n.
  EXPECT_EQ(lines[4], "  39  " + padded(std::string(54, 'n') + "...", 57) + "      39  ALIVE");
  EXPECT_EQ(lines.back(), "  " + std::string(60, 'M') + "... (32767 kills)");
  const std::string all = renderscores(widegame(), ScoreFormat::ascii, std::nullopt, kwhen);
  EXPECT_NE(all.find("   2  B?rje "), std::string::npos);
  // Replacement goes byte by byte: the two UTF-8 bytes of the accented letter give two question
  // marks, and the escape byte gives one more.
  EXPECT_NE(all.find("   1  Ren?? ?[2J "), std::string::npos);
  EXPECT_NE(all.find("  -32768  DEAD"), std::string::npos);
}

TEST(Scores, JsonGivesTheSameRankingForPrograms) {
  // Parsed before it is compared, so spacing and the order of keys do not matter. The limit of 2
  // leaves just the two tied players in the ranking.
  const nlohmann::json bulletin = nlohmann::json::parse(renderscores(smallgame(), ScoreFormat::json, 2, kwhen));
  EXPECT_EQ(bulletin["generated"], isotime(kwhen));
  EXPECT_EQ(bulletin["ranking"], nlohmann::json::parse(R"([
      {"slot": 0, "name": "Big Bomber", "kills": 3, "status": "ALIVE"},
      {"slot": 2, "name": "Alice", "kills": 3, "status": "ALIVE"}])"));
  EXPECT_EQ(bulletin["topkillers"], nlohmann::json::parse(R"([
      {"slot": 0, "name": "Big Bomber", "kills": 3}, {"slot": 2, "name": "Alice", "kills": 3}])"));
}

}  // namespace
}  // namespace grimstay
