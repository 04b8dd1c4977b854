/*
 * Drives the screens around the hotel with scripted keys and checks the exact bytes they print and
 * the Screen they lead to. Each test builds a TestGame, fills the tables it needs, queues the keys
 * and only then calls the screen, which reads them as it runs. titletext and menutext build the
 * expected text from the session's own Colours, so one expectation serves ANSI and plain callers
 * alike. Tests of a single key or answer cut the menu off the front of the output by the length of
 * menutext.
 */
#include <gtest/gtest.h>

#include <string>

#include "screens/credits.h"
#include "dropfile/dropfile.h"
#include "screens/screens.h"
#include "door/visit.h"
#include "tests/support/game.h"
#include "tests/support/names.h"

namespace grimstay {
namespace {

const std::string esc = "\x1b";

// operator+ does not join a std::string and a string_view before C++26, so the credit lines are
// copied into strings first.
std::string credits(std::string_view line) { return std::string(line); }

std::string titletext(const Colours& c, const std::string& alias) {
  return crlf(c.cls + c.bold + "\n\n\n\nWelcome, " + alias + ", to" + c.blinkred + " GRIMSTAY!!!\n\n" + c.normal +
              c.reverse + credits(creditline1) + "\n" + credits(creditline2) + "\n" + "\n\nVersion 1.4\n" +
              c.normal + credits(creditline3) + "\n\n" + "\n\n" + c.lightblue + credits(creditline4) + "\n" +
              c.normal + " Hit return to continue>>>>>>>>>");
}

std::string menutext(const Colours& c) {
  // ESC[8C moves the cursor eight columns right. It is no part of Colours, so it is expected in a
  // plain caller's menu too.
  const std::string fwd = esc + "[8C";
  return crlf(c.cls + c.lightred + "\n\n             Main Menu\n" + fwd + c.lightgreen + "[1] Instructions\n" + fwd +
              c.yellow + "[2] View hotel maps\n" + fwd + c.lightcyan + "[3] Register at the Hotel\n" + fwd +
              c.lightmagenta + "[4] Player Ranking\n" + fwd + c.lightblue + "[5] Squealers\n" + fwd + c.lightgreen +
              "[6] Check your Status\n" + fwd + c.blinkred + "[7] Enter GRIMSTAY\n" + fwd + c.normal + c.bold +
              "[8] Return to BBS\n" + "Your Choice>>>" + c.normal);
}

class Screens : public testing::TestWithParam<bool> {};

TEST_P(Screens, TitleIsExactAndLeadsToTheTopKillers) {
  TestGame game(GetParam());
  setalias(game.session.door, "Tester");
  // The Enter ends the wait on the title and is echoed as CR LF, the tail of the expected output.
  game.console.type("\r");
  EXPECT_EQ(show(game.session, Screen::title), Screen::topkillers);
  EXPECT_EQ(game.console.output(), titletext(game.session.colour, "Tester") + "\r\n");
}

TEST_P(Screens, MainMenuIsExactWithTheCursorForwardForEveryCaller) {
  TestGame game(GetParam());
  game.console.type("4");
  EXPECT_EQ(show(game.session, Screen::mainmenu), Screen::ranking);
  EXPECT_EQ(game.console.output(), menutext(game.session.colour) + "4");
}

INSTANTIATE_TEST_SUITE_P(AnsiAndPlain, Screens, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "ansi" : "plain"; });

// The whole main menu as an ANSI caller receives it, written out byte for
// byte (the colour slots themselves are pinned in colours_test.cc).
TEST(MainMenu, WithAnsiIsExactlyTheseBytes) {
  TestGame game(true);
  game.console.type("4");
  EXPECT_EQ(show(game.session, Screen::mainmenu), Screen::ranking);
  // menutext takes its codes from the session and would follow a changed colour; these literals
  // would not. The final 4 is the key's echo.
  EXPECT_EQ(game.console.output(),
            "\x1b[2J\x1b[H\x1b[1;31m\r\n\r\n             Main Menu\r\n"
            "\x1b[8C\x1b[1;32m[1] Instructions\r\n"
            "\x1b[8C\x1b[1;33m[2] View hotel maps\r\n"
            "\x1b[8C\x1b[1;36m[3] Register at the Hotel\r\n"
            "\x1b[8C\x1b[1;35m[4] Player Ranking\r\n"
            "\x1b[8C\x1b[1;34m[5] Squealers\r\n"
            "\x1b[8C\x1b[1;32m[6] Check your Status\r\n"
            "\x1b[8C\x1b[5;31m[7] Enter GRIMSTAY\r\n"
            "\x1b[8C\x1b[0m\x1b[1m[8] Return to BBS\r\n"
            "Your Choice>>>\x1b[0m"
            "4");
}

TEST(TopKillers, NobodyWithAKillGoesStraightToTheMenu) {
  TestGame game(false);
  game.addplayer(0, "Big Bomber", 5);
  // No key is queued: with a highest count of 0 the screen prints its heading and returns without
  // a wait.
  EXPECT_EQ(show(game.session, Screen::topkillers), Screen::mainmenu);
  EXPECT_EQ(game.console.output(), crlf(" \n\n\n\n\n\n\n The Top KILLER(S) are:\n "));
}

TEST(TopKillers, ListsEveryPlayerTiedAtTheTopInSlotOrder) {
  TestGame game(false);
  game.addplayer(0, "Three", 5).kills = 3;
  game.addplayer(1, "FiveA", 5).kills = 5;
  game.addplayer(2, "FiveB", 5).kills = 5;
  // Status 0 means dead. FiveB is listed all the same, since only the kills count: the top is 5,
  // so Three with 3 drops out.
  game.session.tables.player[2].status = 0;
  game.console.type("x");
  EXPECT_EQ(show(game.session, Screen::topkillers), Screen::mainmenu);
  EXPECT_EQ(game.console.output(), crlf(" \n\n\n\n\n\n\n The Top KILLER(S) are:\n                FiveA\n"
                                        "               FiveB\n \n\n\n\nHit Enter>>>x"));
}

struct KeyCase {
  std::int16_t sl;
  char key;
  Screen next;
  const char* shown;  // what the screen prints after the menu and the key's echo
};

class MenuKeys : public testing::TestWithParam<KeyCase> {};

TEST_P(MenuKeys, LeadWhereTheyShould) {
  const KeyCase& c = GetParam();
  TestGame game(false);
  game.addplayer(0, "Big Bomber", 31);
  game.addplayer(1, "Red Ryder", 48).status = 0;
  game.session.door.sl = c.sl;
  // The Enter answers the wait behind the invalid-key text and the player list. Keys that lead to
  // another screen leave it unread, which is why their expected text is empty.
  game.console.type(std::string(1, c.key)).type("\r");
  EXPECT_EQ(show(game.session, Screen::mainmenu), c.next);
  std::string out = game.console.output();
  EXPECT_EQ(out.substr(menutext(game.session.colour).size() + 1), crlf(c.shown));
}

const char* const kinvalid = "You must chose a number\nbetween 1 and 8\nPress Enter to continue>\n";
const char* const klist = "           Big Bomber....           Courtyard...31\n"
                          "            Red Ryder....       The Dogs Cage...48\n\n";

// Level 254 opens the player list and 253 does not, and -1 must not pass as a large unsigned
// number. Key 4 has its own tests above, and [ at level 254 is tried in MovesSetting.
INSTANTIATE_TEST_SUITE_P(Table, MenuKeys,
                         testing::Values(KeyCase{10, '1', Screen::instructions, ""},
                                         KeyCase{10, '2', Screen::maps, ""},
                                         KeyCase{10, '3', Screen::registration, ""},
                                         KeyCase{10, '5', Screen::squealmenu, ""},
                                         KeyCase{10, '6', Screen::checkstatus, ""},
                                         KeyCase{10, '7', Screen::enterhotel, ""},
                                         KeyCase{10, '8', Screen::farewell, ""},
                                         KeyCase{10, '9', Screen::mainmenu, kinvalid},
                                         KeyCase{10, '0', Screen::mainmenu, kinvalid},
                                         KeyCase{10, 'a', Screen::mainmenu, kinvalid},
                                         KeyCase{253, ']', Screen::mainmenu, kinvalid},
                                         KeyCase{253, '[', Screen::mainmenu, kinvalid},
                                         KeyCase{254, ']', Screen::mainmenu, klist},
                                         KeyCase{-1, ']', Screen::mainmenu, kinvalid}),
                         [](const testing::TestParamInfo<KeyCase>& info) {
                           return "level_" + bytesname(std::to_string(info.param.sl)) + "_key_" +
                                  bytesname(std::string(1, info.param.key));
                         });

TEST(PlayerList, ARoomOffTheMapShowsAsRoomZeroWithTheNumberItHolds) {
  TestGame game(false);
  game.addplayer(0, "Far Out", 150);
  // Slot 1 stays empty between the two, so the list has to pass over a gap instead of ending
  // there.
  game.addplayer(2, "Below", -4);
  game.session.door.sl = 254;
  game.console.type("]").type("\r");
  EXPECT_EQ(show(game.session, Screen::mainmenu), Screen::mainmenu);
  // 150 and -4 name no room: both lines show the name none but keep the stored number.
  EXPECT_EQ(game.console.output().substr(menutext(game.session.colour).size()),
            "]" + crlf("              Far Out....                none...150\n"
                       "                Below....                none...-4\n\n"));
}

struct MovesCase {
  const char* typed;
  std::int16_t moves;
  const char* echoed;  // what the line read writes back: the characters kept, then CR LF
};

class MovesSetting : public testing::TestWithParam<MovesCase> {};

// Key [ at level 254 asks for a number and writes it into the caller's own record, here slot 3,
// with no range check.
TEST_P(MovesSetting, StoresTheTypedNumberUnchecked) {
  TestGame game(false);
  game.addplayer(3, "Sysop", 10);
  game.playas(3);
  game.session.door.sl = 254;
  // Each typed text brings its own Enter; the x then answers the closing wait.
  game.console.type("[").type(GetParam().typed).type("x");
  EXPECT_EQ(show(game.session, Screen::mainmenu), Screen::mainmenu);
  EXPECT_EQ(game.session.tables.player[3].moves, GetParam().moves);
  // The closing wait for a key prints no prompt of its own.
  EXPECT_EQ(game.console.output().substr(menutext(game.session.colour).size()),
            "[" + crlf("\n How many moves do you want?") + GetParam().echoed + "\r\nx");
}

// The line keeps seven characters and the number is cut to 16 signed bits: 65535 becomes -1, and
// 1234567 - 18 * 65536 = 54919 becomes 54919 - 65536 = -10617. Leading blanks are skipped, reading
// stops at the first character behind the digits, and a line without digits gives 0.
INSTANTIATE_TEST_SUITE_P(Table, MovesSetting,
                         testing::Values(MovesCase{"500\r", 500, "500"}, MovesCase{"\r", 0, ""},
                                         MovesCase{"-3\r", -3, "-3"}, MovesCase{"abc\r", 0, "abc"},
                                         MovesCase{"65535\r", -1, "65535"},
                                         MovesCase{"12345678\r", -10617, "1234567"} /* 1234567, low 16 bits */,
                                         MovesCase{"  7x\r", 7, "  7x"}),
                         [](const testing::TestParamInfo<MovesCase>& info) { return bytesname(info.param.typed); });

// Zero kills still earn a line here, unlike on the top killers screen. The first column holds the
// slot number, not the rank, so the order reads 2, 0, 1 for 4, 1 and 0 kills.
TEST(Ranking, ListsLocatedSlotsByKillsThenSlot) {
  TestGame game(false);
  game.addplayer(0, "Big Bomber", 5).kills = 1;
  game.addplayer(1, "Red Ryder", 6);
  game.addplayer(2, "Killer", 7).kills = 4;
  game.session.tables.player[2].status = 0;
  game.addplayer(3, "Nowhere", 0).kills = 9;  // never placed: not listed
  game.console.type("\r");
  EXPECT_EQ(show(game.session, Screen::ranking), Screen::mainmenu);
  EXPECT_EQ(game.console.output(),
            crlf("  \n NO.>           PLAYER         KILLS     STATUS\n "
                 "  2                Killer         4       DEAD\n"
                 "  0            Big Bomber         1      ALIVE\n"
                 "  1             Red Ryder         0      ALIVE\n\n"));
}

TEST(CheckStatus, AliveOrDead) {
  TestGame game(false);
  game.addplayer(0, "Big Bomber", 5);
  game.playas(0);
  game.console.type("\r");
  checkstatus(game.session);
  EXPECT_EQ(game.console.takeoutput(), crlf(" \n\n\n\nYou are Alive!!!\n Press Enter to continue\n"));
  // A caller without a slot is reported as dead. takeoutput above has emptied the buffer, so the
  // second comparison sees only the second screen.
  game.session.me = knoslot;
  game.console.type("\r");
  EXPECT_EQ(show(game.session, Screen::checkstatus), Screen::mainmenu);
  EXPECT_EQ(game.console.takeoutput(), crlf(" \n\n\n\nYou are dead!!!\n Press enter\n"));
}

}  // namespace
}  // namespace grimstay
