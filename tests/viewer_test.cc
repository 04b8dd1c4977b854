/*
 * Checks the file viewer and the map menu through the exact bytes the console receives. Tests put
 * files in the game, queue keys and compare the whole output, so a missing wait or a stray echo
 * fails them too. Keys from type() answer a prompt or wait, while those from typeahead() are there
 * during the copy and cut it short.
 */
#include <gtest/gtest.h>

#include "screens/screens.h"
#include "door/visit.h"
#include "tests/support/game.h"
#include "tests/support/names.h"

namespace grimstay {
namespace {

// Runs screens over a data directory holding the given files.
class Viewer : public testing::Test {
 protected:
  TestGame game{false};
};

TEST_F(Viewer, CopiesTheFileWithCrLfDropsCrAndStopsAtCtrlZThenWaits) {
  game.putfile("instruct.gs", "one\r\ntwo\n\x1aunseen");
  game.console.type("k");
  EXPECT_EQ(show(game.session, Screen::instructions), Screen::mainmenu);
  EXPECT_EQ(game.console.output(), " one\r\ntwo\r\nk");
}

TEST_F(Viewer, MissingFileSaysSoAndWaits) {
  game.console.type("\r");
  showfile(game.session, "map1.gs");
  EXPECT_EQ(game.console.output(), "File Doesn't existPress Return>\r\n");
}

TEST_F(Viewer, NulByteEndsTheCopyWithoutAWait) {
  // The explicit length 5 carries the NUL and cd into the file; the bare literal would end at ab
  // and prove nothing.
  game.putfile("map2.gs", std::string("ab\0cd", 5));
  showfile(game.session, "map2.gs");
  EXPECT_EQ(game.console.output(), "ab");
}

TEST_F(Viewer, KeyPressedDuringTheCopyStopsItAndChoosesNothing) {
  // One x goes out before the key is noticed; the key is then echoed and the other 4999 are
  // dropped.
  game.putfile("map3.gs", std::string(5000, 'x'));
  game.console.typeahead("1");
  showfile(game.session, "map3.gs");
  EXPECT_EQ(game.console.output(), "x1");
}

TEST_F(Viewer, AKeyAfterTheLastCharacterStopsTheCopyWithoutTheClosingWait) {
  game.putfile("map4.gs", "z");
  game.console.typeahead("q");
  showfile(game.session, "map4.gs");
  EXPECT_EQ(game.console.output(), "zq");
}

struct MapCase {
  char key;
  const char* file;
  const char* before;
};

class MapChooser : public Viewer, public testing::WithParamInterface<MapCase> {};

TEST_P(MapChooser, ShowsTheChosenMap) {
  // All four maps exist for each key, so 0 or m showing nothing can't come from a missing file.
  for (int i = 1; i <= 4; ++i) game.putfile("map" + std::to_string(i) + ".gs", "MAP" + std::to_string(i));
  game.console.type(std::string(1, GetParam().key)).type("\r");
  EXPECT_EQ(show(game.session, Screen::maps), Screen::mainmenu);
  // For key 4: the prompt, 4, three line ends, MAP4 and the echoed Return.
  std::string expected = std::string(" \r\n\r\n\r\n\r\n\r\nWhich map do you want to see(1-4,5 to quit)?") + GetParam().key +
                         GetParam().before + GetParam().file;
  if (*GetParam().file) expected += "\r\n";
  EXPECT_EQ(game.console.output(), expected);
}

INSTANTIATE_TEST_SUITE_P(Keys, MapChooser,
                         testing::Values(MapCase{'1', "MAP1", ""}, MapCase{'2', "MAP2", ""}, MapCase{'3', "MAP3", ""},
                                         MapCase{'4', "MAP4", "\r\n\r\n\r\n"}, MapCase{'5', "", ""},
                                         MapCase{'0', "", ""}, MapCase{'m', "", ""}),
                         [](const testing::TestParamInfo<MapCase>& info) {
                           return "key_" + bytesname(std::string(1, info.param.key));
                         });

}  // namespace
}  // namespace grimstay
