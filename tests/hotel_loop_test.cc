/*
 * Walks a caller through the hotel: first the gate, which lets him in or sends him back to the
 * main menu, then the loop that draws his room, reads one key, acts on it and draws again. The
 * loop runs until he quits, is out of moves or stays idle too long, so a script for it ends in q,
 * in the Enter behind the no-moves message or in idle time. The tests look at the screen text, the
 * caller's record and s.here(), the session's own idea of the room, which has to agree with the
 * stored location.
 */
#include <gtest/gtest.h>

#include <string>

#include "session/prompts.h"
#include "common/store.h"
#include "screens/screens.h"
#include "door/visit.h"
#include "hotel/hotel.h"
#include "tests/hotel_fixture.h"
#include "tests/support/names.h"

namespace grimstay {
namespace {

// The hotel's closing text; the gate uses the same words without the two line breaks before them.
const std::string nomoves = crlf(" \n\nSorry You have no more moves left today\nPlease come back tommorrow\n Hit Enter to continue");

class Gate : public HotelGame, public testing::Test {};

struct GateCase {
  const char* name;
  int slot;  // the caller's slot: 40 has no location
  int moves;
  const char* message;  // after the cleared screen; empty when he gets in
};

class GateCases : public HotelGame, public testing::TestWithParam<GateCase> {};

TEST_P(GateCases, LetsInOnlyARegisteredCallerWithMoves) {
  const GateCase& c = GetParam();
  game.playas(c.slot);
  me().moves = static_cast<std::int16_t>(c.moves);
  // An empty message marks the case where he is let in; the gate does not wait for a key then, so
  // none is typed.
  const bool letin = std::string(c.message).empty();
  if (!letin) console.type("\r");
  const std::string before = playersimage(s.tables);
  EXPECT_EQ(show(s, Screen::enterhotel), letin ? Screen::hotel : Screen::mainmenu);
  EXPECT_EQ(console.output(), " " + crlf(c.message) + (letin ? "" : "\r\n"));
  EXPECT_EQ(playersimage(s.tables), before) << "the gate changes nothing";
}

// The line lies between 0 and 1 moves, and a negative count is refused like 0. The unregistered
// caller has 50 moves, so only his missing location can keep him out.
INSTANTIATE_TEST_SUITE_P(
    Cases, GateCases,
    testing::Values(
        GateCase{"unregistered", 40, 50, "\nYou need to register at the Nightrest.before you can play\nPress Enter to continue"},
        GateCase{"nomoves", 0, 0, " Sorry You have no more moves left today\nPlease come back tommorrow\n Hit Enter to continue"},
        GateCase{"fewerthannone", 0, -3, " Sorry You have no more moves left today\nPlease come back tommorrow\n Hit Enter to continue"},
        GateCase{"onemove", 0, 1, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Gate, MainMenuKey7OpensTheGateAndTheGateTheHotel) {
  console.type("7").type("q");
  Screen next = show(s, Screen::mainmenu);
  // ASSERT stops here on a wrong screen, before the next show() would run it and read the q.
  ASSERT_EQ(next, Screen::enterhotel);
  next = show(s, next);
  ASSERT_EQ(next, Screen::hotel);
  EXPECT_EQ(show(s, next), Screen::mainmenu);
  EXPECT_NE(console.output().find("You are in  Lobby"), std::string::npos);
}

class RoomScreen : public testing::Test {
 protected:
  // ANSI is on, since the colour codes are part of what is compared.
  HotelGame h{true};
};

// Objects come in number order, players in slot order. Slot 5 is left out for bearing the caller's
// name, so it is the name and not the slot number that excludes him.
TEST_F(RoomScreen, ShowsExitsObjectsLyingHereAndOtherLivingPlayers) {
  TestGame& game = h.game;
  putobject(game, 3, "pistol", 0, 10);
  putobject(game, 100, "shield", 1, 10);
  putobject(game, 4, "pistol", 0, 11);         // another room
  putobject(game, 150, "asbestos suit", 1, 10, 1);  // carried by slot 10, not lying in room 10
  putobject(game, 160, "asbestos suit", 1, 0, 1);   // carried by the caller
  game.addplayer(2, "Slick", 10);
  game.addplayer(3, "Ghost", 10).status = 0;  // dead
  game.addplayer(4, "big bomber", 10);        // names compare case and all
  game.addplayer(5, "Big Bomber", 10);        // the caller's name in another slot
  game.addplayer(6, "Odd", 10).status = 2;    // any status but 0 is alive
  game.addplayer(7, "Elsewhere", 11);
  game.addplayer(40, "Visitor", 10);          // slot 40 is never listed
  h.console.type("q");
  EXPECT_EQ(show(h.s, Screen::hotel), Screen::mainmenu);
  const Colours& c = h.s.colour;
  EXPECT_EQ(h.console.output(),
            crlf(c.cls + c.lightmagenta + "\nYou are in  Lobby\n" + c.lightcyan + "\n\nFrom Here You can go:\n" +
                 c.yellow + "North\nSouth\nEast\nWest\n" + c.bold + "Things in this room:\n" + c.normal +
                 "pistol #3 \n" + "shield #100 \n" + c.blinkred + "Slick is here!!!! \n" + c.normal + c.blinkred +
                 "big bomber is here!!!! \n" + c.normal + c.blinkred + "Odd is here!!!! \n" + c.normal + "\n\n" +
                 c.lightred + "Options\n\n" + c.lightblue + "[N]orth [S]outh [E]ast [W]est [I]nfo\n" +
                 "[U]p [D]own [T]ake [L]eave [K]ill [Q]uit\n" + c.lightmagenta + "You have 50 moves left\n" +
                 c.normal + "Command>>q"));
}

TEST_F(RoomScreen, ExitsComeInTheirFixedOrderAndARoomWithoutExitsListsNone) {
  ROOM& lobby = h.s.tables.rooms[10];
  // An exit of 0 means there is none. The new ones are set so that the listing order, West before
  // Up before Down, shows.
  lobby.north = lobby.south = lobby.east = lobby.west = 0;
  lobby.up = 2;
  lobby.down = 3;
  lobby.west = 4;
  h.console.type("q");
  hotel(h.s);
  const Colours& c = h.s.colour;
  EXPECT_NE(h.console.output().find(crlf("From Here You can go:\n" + c.yellow + "West\nUp\nDown\n" + c.bold)),
            std::string::npos);

  lobby.up = lobby.down = lobby.west = 0;
  // Drops the first screen, which the search below must not see.
  h.console.takeoutput();
  h.console.type("q");
  hotel(h.s);
  // Yellow is followed at once by bold: no exit means no text at all between the two.
  EXPECT_NE(h.console.output().find(crlf("From Here You can go:\n" + c.yellow + c.bold + "Things in this room:")),
            std::string::npos);
}

// A room screen as an ANSI caller receives it, written out byte for byte:
// Big Bomber in the Lobby (exits north, south, east and west) with a pistol
// lying there and another player standing there.
TEST_F(RoomScreen, WithAnsiIsExactlyTheseBytes) {
  putobject(h.game, 1, "pistol", 0, 10);
  h.game.addplayer(2, "Slick", 10);
  h.console.type("q");
  hotel(h.s);
  EXPECT_EQ(h.console.output(),
            "\x1b[2J\x1b[H\x1b[1;35m\r\nYou are in  Lobby\r\n"
            "\x1b[1;36m\r\n\r\nFrom Here You can go:\r\n"
            "\x1b[1;33mNorth\r\nSouth\r\nEast\r\nWest\r\n"
            "\x1b[1mThings in this room:\r\n\x1b[0m"
            "pistol #1 \r\n"
            "\x1b[5;31mSlick is here!!!! \r\n\x1b[0m"
            "\r\n\r\n\x1b[1;31mOptions\r\n\r\n"
            "\x1b[1;34m[N]orth [S]outh [E]ast [W]est [I]nfo\r\n"
            "[U]p [D]own [T]ake [L]eave [K]ill [Q]uit\r\n"
            "\x1b[1;35mYou have 50 moves left\r\n\x1b[0mCommand>>"
            "q");
}

class Loop : public HotelGame, public testing::Test {};

struct DirectionCase {
  char key;
  // A pointer to member lets one test body set and read whichever exit belongs to the key.
  std::int16_t ROOM::*exit;
};

class Directions : public HotelGame, public testing::TestWithParam<DirectionCase> {};

TEST_P(Directions, AMoveThroughAnExitCostsOneMove) {
  ROOM& lobby = s.tables.rooms[10];
  // Six different rooms, so that a key which took the wrong exit would end in the wrong place.
  lobby = ROOM{11, 33, 5, 29, 2, 3, "Lobby"};
  const std::int16_t to = lobby.*GetParam().exit;
  console.type(std::string(1, GetParam().key)).type("q");
  EXPECT_EQ(show(s, Screen::hotel), Screen::mainmenu);
  // The session's room and the stored location must move together.
  EXPECT_EQ(s.here(), to);
  EXPECT_EQ(me().location, to);
  EXPECT_EQ(me().moves, 49);
  EXPECT_NE(console.output().find("You are in  " + textof(s.tables.rooms[to].roomname)), std::string::npos);
}

TEST_P(Directions, ADirectionWithoutAnExitCostsNothing) {
  ROOM& lobby = s.tables.rooms[10];
  lobby.*GetParam().exit = 0;
  console.type(std::string(1, GetParam().key)).type("\r").type("q");
  EXPECT_EQ(show(s, Screen::hotel), Screen::mainmenu);
  EXPECT_EQ(s.here(), 10);
  EXPECT_EQ(me().location, 10);
  EXPECT_EQ(me().moves, 50);
  // The two blanks are what a plain caller gets for the clear-screen and colour codes of the next
  // room screen.
  EXPECT_NE(console.output().find(std::string("Command>>") + GetParam().key +
                                  crlf("\n\n\nYou can't go that way\n Press Enter\n") + "  " + crlf("\nYou are in  Lobby")),
            std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, Directions,
    testing::Values(DirectionCase{'n', &ROOM::north}, DirectionCase{'N', &ROOM::north},
                    DirectionCase{'s', &ROOM::south}, DirectionCase{'S', &ROOM::south},
                    DirectionCase{'e', &ROOM::east}, DirectionCase{'E', &ROOM::east}, DirectionCase{'w', &ROOM::west},
                    DirectionCase{'W', &ROOM::west}, DirectionCase{'u', &ROOM::up}, DirectionCase{'U', &ROOM::up},
                    DirectionCase{'d', &ROOM::down}, DirectionCase{'D', &ROOM::down}),
    [](const testing::TestParamInfo<DirectionCase>& info) { return bytesname(std::string(1, info.param.key)); });

TEST_F(Loop, TheLastMoveIsMadeAndThenTheNoMovesMessageEndsTheHotel) {
  me().moves = 1;
  console.type("n").type("\r");
  EXPECT_EQ(show(s, Screen::hotel), Screen::mainmenu);
  EXPECT_EQ(me().location, 11);
  EXPECT_EQ(s.here(), 11);
  EXPECT_EQ(me().moves, 0);
  const std::string& out = console.output();
  // Comparing from the first prompt to the end shows that room 11 is not drawn: the message
  // follows the move directly.
  EXPECT_EQ(out.substr(out.find("Command>>")), "Command>>n" + nomoves + "\r\n");
}

struct RevivalCase {
  int moves;
  const char* movesline;
};

class Revival : public HotelGame, public testing::TestWithParam<RevivalCase> {};

// Reviving takes two moves even when fewer are left, 1 - 2 = -1, and the room is still shown.
TEST_P(Revival, ADeadCallerIsRevivedForTwoMovesWithoutALowerBound) {
  me().status = 0;
  me().moves = static_cast<std::int16_t>(GetParam().moves);
  console.type("\r").type("q");
  EXPECT_EQ(show(s, Screen::hotel), Screen::mainmenu);
  EXPECT_EQ(me().status, 1);
  EXPECT_EQ(me().moves, GetParam().moves - 2);
  const std::string& out = console.output();
  EXPECT_EQ(out.find(crlf("\nI am reviving you now....it is costing you 2 moves\n") + "\r\n "), 0u);
  EXPECT_NE(out.find(GetParam().movesline), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Moves, Revival,
                         testing::Values(RevivalCase{5, "You have 3 moves left"}, RevivalCase{2, "You have 0 moves left"},
                                         RevivalCase{1, "You have -1 moves left"}),
                         [](const testing::TestParamInfo<RevivalCase>& info) {
                           return "moves_" + bytesname(std::to_string(info.param.moves));
                         });

// 1 - 2 = -1 after the revival, yet the n is carried out and costs one more, which gives -2. Only
// then does the no-moves message come, so no check for moves falls between revival and command.
TEST_F(Loop, ARevivedCallerWithMinusOneMayGiveOneMoreCommand) {
  me().status = 0;
  me().moves = 1;
  console.type("\r").type("n").type("\r");
  EXPECT_EQ(show(s, Screen::hotel), Screen::mainmenu);
  EXPECT_EQ(me().location, 11);
  EXPECT_EQ(me().moves, -2);
  const std::string& out = console.output();
  EXPECT_EQ(out.substr(out.find("Command>>")), "Command>>n" + nomoves + "\r\n");
}

TEST_F(Loop, TheTargetIsAliveFromTheFirstCycle) {
  // Red Ryder is the target; quitting at the first prompt is enough to find him alive.
  slot(1).status = 0;
  console.type("q");
  hotel(s);
  EXPECT_EQ(slot(1).status, 1);
}

TEST_F(Loop, DamagedTargetAndLocationNeverIndexOutsideTheTables) {
  // Neither number fits its table. Such a room reads as none and has no exits, so the n costs
  // nothing, and such a target has an empty name.
  me().target = 500;
  me().location = 777;
  console.type("n").type("\r").type("i").type("\r").type("q");
  EXPECT_EQ(show(s, Screen::hotel), Screen::mainmenu);
  const std::string& out = console.output();
  EXPECT_NE(out.find("You are in  none"), std::string::npos);
  EXPECT_NE(out.find("You can't go that way"), std::string::npos);
  EXPECT_NE(out.find("An Urge to Kill \r\n"), std::string::npos);
  EXPECT_EQ(me().moves, 50);
}

class NotACommand : public HotelGame, public testing::TestWithParam<std::string> {};

TEST_P(NotACommand, IsAnsweredAndChangesNothing) {
  const std::string key = GetParam();
  console.type(key).type("x").type("q");
  EXPECT_EQ(show(s, Screen::hotel), Screen::mainmenu);
  // Enter is echoed as a line break, the other keys as themselves.
  const std::string echo = key == "\r" ? "\r\n" : key;
  const std::string answer = crlf("\n\nThat is not a command\n Hit enter ");
  EXPECT_NE(console.output().find("Command>>" + echo + answer + "x "), std::string::npos);
  EXPECT_EQ(me().moves, 50);
  EXPECT_EQ(me().location, 10);
}

INSTANTIATE_TEST_SUITE_P(Keys, NotACommand, testing::Values("5", "7", " ", "\r", "z", "?"), NamedByBytes());

TEST_F(Loop, QuitMarksTheCallerAliveAndGoesToTheMainMenu) {
  // 7 is neither dead nor the usual alive, so the 1 afterwards must have been written during the
  // visit. It does not bring on the revival, whose wait this script would not answer.
  me().status = 7;
  console.type("Q");
  EXPECT_EQ(show(s, Screen::hotel), Screen::mainmenu);
  EXPECT_EQ(me().status, 1);
}

TEST_F(Loop, EveryKeyWaitOfTheLoopEndsAfterOneHundredIdleSeconds) {
  console.idle(100);
  EXPECT_THROW(hotel(s), IdleTimeout);
  // The Lobby has no way up, so this idle time falls on the wait behind the refusal rather than on
  // the command prompt.
  console.type("u").idle(100);
  EXPECT_THROW(hotel(s), IdleTimeout);
}

TEST_F(Loop, AKeyAfterNinetyNineSecondsStillCounts) {
  // One second below the limit of the test before.
  console.idle(99).type("q");
  EXPECT_EQ(show(s, Screen::hotel), Screen::mainmenu);
}

}  // namespace
}  // namespace grimstay
