/*
 * Drives the squeal menu and the reading and writing of squeals through a scripted console, on
 * tables held in memory. A test queues the keys first, calls the screen, then compares the output
 * and the tables. Writing judges the named room against the player's location, books the result to
 * the caller's moves and stop, and stores the squeal in the list that reading later prints. The
 * list runs from entry 1, the newest, to entry 10.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "session/prompts.h"
#include "screens/screens.h"
#include "door/visit.h"
#include "tests/support/game.h"

namespace grimstay {
namespace {

// Matches may overlap, because the search goes on one character after the last hit: "aa" occurs
// twice in "aaa".
int count(const std::string& text, const std::string& part) {
  int n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

const std::string kmenu =
    "  \n        Squeal Menu\n        ----------\n       1. Read Squeal(costs 2 moves)\n"
    "       2. Write Squeal(+2 moves for a true one,-1 for a false)\n       3. Return to main menu\n";
const std::string kwho = "\nWhat player would you like to tell on(L for list)?";
const std::string kwhere = "\n\nWhat room are they in?(0 for list)\n";

// Three players and the caller in slot 2, with an empty squeal file.
struct Squeals : testing::Test {
  // The third argument is the player's room, against which a squeal is judged. The caller begins
  // with 50 moves, the base of the totals expected below.
  Squeals() {
    game.addplayer(0, "Big Bomber", 20);
    game.addplayer(1, "Red Ryder", 55);
    game.addplayer(2, "Tester", 10);
    game.playas(2);
  }

  // The squeals a missing squel.gs is created with.
  void defaults() {
    // The fields are decision, player slot and room. Reading counts decision 1 as true; 2 marks a
    // default entry that does not count, and a squeal written as false gets 0.
    nark()[1] = {1, 0, 20};
    nark()[2] = {2, 1, 55};
    nark()[3] = {2, 0, 78};
    nark()[4] = {1, 1, 55};
  }

  // Writes one squeal: y, the player's line, the room's line, a closing key.
  void squeal(const std::string& playerline, const std::string& roomline) {
    // All answers are queued before writesqueal runs. A key it left unread would become the first
    // answer of the next squeal.
    game.console.type("y").type(playerline + "\r").type(roomline + "\r").type("\r");
    writesqueal(game.session);
  }

  SQUEL* nark() { return game.session.tables.nark; }
  PLAYER& me() { return game.session.self(); }
  // Taking the output empties it, so a comparison sees what was written since the last call; a
  // bare output() discards earlier text.
  std::string output() { return game.console.takeoutput(); }

  TestGame game;
};

void expectsquel(const SQUEL& q, int decision, int player, int location) {
  EXPECT_EQ(q.decision, decision);
  EXPECT_EQ(q.player, player);
  EXPECT_EQ(q.location, location);
}

TEST_F(Squeals, MenuLeadsToItsOptionsAndBackToTheMainMenu) {
  game.console.type("3");
  EXPECT_EQ(show(game.session, Screen::squealmenu), Screen::mainmenu);
  EXPECT_EQ(output(), crlf(kmenu) + "3");

  game.console.type("1").type("\r");
  EXPECT_EQ(show(game.session, Screen::squealmenu), Screen::squealmenu);
  EXPECT_EQ(output().find(crlf(kmenu) + "1 \r\nThis is the Squeal File"), 0u);

  game.console.type("2").type("n");
  EXPECT_EQ(show(game.session, Screen::squealmenu), Screen::squealmenu);
  EXPECT_EQ(output(), crlf(kmenu) + "2" + crlf(" \nWould You like to Squeal on someone?") + "n");
}

TEST_F(Squeals, AnyOtherMenuKeyIsRefusedWithoutAWait) {
  game.console.type("9");
  EXPECT_EQ(show(game.session, Screen::squealmenu), Screen::squealmenu);
  EXPECT_EQ(output(), crlf(kmenu) + "9" + crlf(" \nYou must pick 1-3!!"));
}

TEST_F(Squeals, AnsiMenuIsClearedAndBold) {
  TestGame ansi(true);
  ansi.console.type("3");
  squealmenu(ansi.session);
  EXPECT_EQ(ansi.console.output().substr(0, ansi.session.colour.cls.size() + ansi.session.colour.bold.size()),
            ansi.session.colour.cls + ansi.session.colour.bold);
}

TEST_F(Squeals, ReadingAnEmptyFileShowsNothingAndStillCostsTwo) {
  game.console.type("\r");
  readsqueals(game.session);
  EXPECT_EQ(output(), crlf(" \nThis is the Squeal File\n\n\n"
                           "\n\n0 of these were true when they were written\n They could have changed since then!!!\n"
                           "That cost you 2 moves\n\n\n"));
  EXPECT_EQ(me().moves, 48);
}

TEST_F(Squeals, ReadingTheDefaultSquealsShowsFourOfWhichTwoWereTrue) {
  defaults();
  game.console.type("\r");
  readsqueals(game.session);
  EXPECT_EQ(output(), crlf(" \nThis is the Squeal File\n\n\n"
                           "Big Bomber is in " + std::string(game.session.roomname(20)) + "\n" +
                           "Red Ryder is in " + game.session.roomname(55) + "\n" +
                           "Big Bomber is in " + game.session.roomname(78) + "\n" +
                           "Red Ryder is in " + game.session.roomname(55) + "\n" +
                           "\n\n2 of these were true when they were written\n They could have changed since then!!!\n"
                           "That cost you 2 moves\n\n\n"));
}

// Room 0 marks an entry as empty, so no line is printed for it, yet its decision 1 goes into the
// sum.
TEST_F(Squeals, TrueEntriesAreCountedEvenWhenNotShown) {
  nark()[7] = {1, 0, 0};
  game.console.type("\r");
  readsqueals(game.session);
  EXPECT_NE(output().find("\r\n1 of these were true"), std::string::npos);
}

// The numbers in an entry may lie outside the tables. Slots 41 and -3 are beyond 0 to 40 and give
// an empty name; rooms 150 and -7 give "none". The decision is counted regardless, hence the 1.
TEST_F(Squeals, DamagedEntriesNameNobodyAndNoRoomOutsideTheTables) {
  nark()[1] = {1, 41, 20};
  nark()[2] = {0, -3, 20};
  nark()[3] = {0, 1, 150};
  nark()[4] = {0, 1, -7};
  game.console.type("\r");
  readsqueals(game.session);
  const std::string lobby = game.session.roomname(20);
  EXPECT_EQ(output(), crlf(" \nThis is the Squeal File\n\n\n is in " + lobby + "\n is in " + lobby +
                           "\nRed Ryder is in none\nRed Ryder is in none\n"
                           "\n\n1 of these were true when they were written\n They could have changed since then!!!\n"
                           "That cost you 2 moves\n\n\n"));
}

// Moves are 16 bits wide. From -32767 the charge of 2 would give -32769, so it stops at -32768;
// wrapping would hand the caller 32767 moves.
TEST_F(Squeals, ReadingHasNoLowerBoundButNeverWrapsRound) {
  for (auto [before, after] : std::vector<std::pair<int, int>>{{0, -2}, {1, -1}, {-32767, -32768}, {-32768, -32768}}) {
    me().moves = static_cast<std::int16_t>(before);
    game.console.type("\r");
    readsqueals(game.session);
    EXPECT_EQ(me().moves, after) << "from " << before;
  }
}

// A new squeal goes to entry 1 and the others move down one, empty ones included: the old entry 1
// is found in 2, the old 4 in 5, and 3 has become the empty one that was 2.
TEST_F(Squeals, ATrueSquealIsPaidAndStoredFirst) {
  nark()[1] = {1, 0, 20};
  nark()[4] = {2, 1, 55};
  squeal("1", "55");
  EXPECT_EQ(output(), crlf(" \nWould You like to Squeal on someone?y" + kwho + "1\nYou are squealing on Red Ryder" +
                           kwhere + "55\nThe location of Red Ryder is " + game.session.roomname(55) + "\n" +
                           " This is a true statement\n" + "That was worth 2 moves!!!\n\n" + "\n"));
  EXPECT_EQ(me().moves, 52);
  EXPECT_EQ(me().stop, 1);
  expectsquel(nark()[1], 1, 1, 55);
  expectsquel(nark()[2], 1, 0, 20);
  expectsquel(nark()[3], 0, 0, 0);
  expectsquel(nark()[5], 2, 1, 55);
  expectsquel(nark()[6], 0, 0, 0);
}

// A false squeal leaves stop alone: that counter follows true squeals, whether paid or refused.
TEST_F(Squeals, AFalseSquealCostsOneAndIsStored) {
  squeal("1", "54");
  EXPECT_EQ(output(), crlf(" \nWould You like to Squeal on someone?y" + kwho + "1\nYou are squealing on Red Ryder" +
                           kwhere + "54\nThe location of Red Ryder is " + game.session.roomname(54) + "\n" +
                           " This information is false!! You sneaky Devil!!\n" + "\n"));
  EXPECT_EQ(me().moves, 49);
  EXPECT_EQ(me().stop, 0);
  expectsquel(nark()[1], 0, 1, 54);
}

TEST_F(Squeals, AnyAnswerButYesGoesBackToTheMenu) {
  for (const char* key : {"n", "\r", "1"}) {
    game.console.type(key);
    writesqueal(game.session);
  }
  game.console.type("Y").type("1\r").type("55\r").type("\r");
  writesqueal(game.session);
  EXPECT_EQ(me().moves, 52) << "only the capital Y squealed";
  expectsquel(nark()[2], 0, 0, 0);
}

// With stop at 2 the next true squeal is neither paid nor stored, but still raises stop to 3. A
// false one is charged and stored as before, 54 to 53.
TEST_F(Squeals, TheThirdTrueSquealOfTheDayIsRefusedButFalseOnesGoOn) {
  squeal("1", "55");
  squeal("2", "10");
  EXPECT_EQ(me().stop, 2);
  EXPECT_EQ(me().moves, 54);
  output();

  // A new player makes the third true squeal differ from the two already stored; otherwise it
  // could be refused as a repeat instead.
  game.addplayer(5, "Fifth", 77);
  squeal("5", "77");
  EXPECT_NE(output().find(crlf(" This is a true statement\n\nYou have squealed too many times\n") + "\r\n"),
            std::string::npos);
  EXPECT_EQ(me().moves, 54);
  EXPECT_EQ(me().stop, 3);
  expectsquel(nark()[1], 1, 2, 10);

  squeal("5", "76");
  EXPECT_EQ(me().moves, 53);
  expectsquel(nark()[1], 0, 5, 76);
}

// The repeat earns nothing and is not stored, but it uses up one of the day's true squeals: stop
// goes from 1 to 2.
TEST_F(Squeals, ARepeatOfAStoredTrueSquealIsRefusedAndCounts) {
  squeal("1", "55");
  output();
  squeal("1", "55");
  EXPECT_NE(output().find(crlf(" This is a true statement\n\nThat has already been entered....sorry\n\n\n") + "\r\n"),
            std::string::npos);
  EXPECT_EQ(me().moves, 52);
  EXPECT_EQ(me().stop, 2);
  expectsquel(nark()[1], 1, 1, 55);
  expectsquel(nark()[2], 0, 0, 0);
}

// Entry 4 of the defaults has decision 1 for slot 1 in room 55, the very squeal made here, so it
// blocks although no player wrote it.
TEST_F(Squeals, ATrueDefaultSquealBlocksItsRepeat) {
  defaults();
  squeal("1", "55");
  EXPECT_EQ(me().moves, 50);
  EXPECT_EQ(me().stop, 1);
  expectsquel(nark()[1], 1, 0, 20);
}

// Both entries name the same player and room, but with decisions 0 and 2; a repeat is one that
// matches an entry with decision 1.
TEST_F(Squeals, AStoredFalseSquealDoesNotBlockATrueOne) {
  nark()[1] = {0, 1, 55};
  nark()[2] = {2, 1, 55};
  squeal("1", "55");
  EXPECT_EQ(me().moves, 52);
  expectsquel(nark()[1], 1, 1, 55);
  expectsquel(nark()[2], 0, 1, 55);
}

// Entry n ends up with room 71 - n: 70 in entry 1 and 61 in entry 10, while room 60 has dropped
// off the end. Entry 0 is not part of the list and must stay untouched. Eleven false squeals take
// 50 moves to 39.
TEST_F(Squeals, ElevenSquealsKeepTheLatestTen) {
  for (int room = 60; room < 71; ++room) squeal("1", std::to_string(room));
  for (int entry = 1; entry <= 10; ++entry) expectsquel(nark()[entry], 0, 1, 71 - entry);
  expectsquel(nark()[0], 0, 0, 0);
  EXPECT_EQ(me().moves, 39);
}

TEST_F(Squeals, ASquealAboutOneselfIsPaidLikeAnyOther) {
  squeal("2", "10");
  EXPECT_EQ(me().moves, 52);
  expectsquel(nark()[1], 1, 2, 10);
}

TEST_F(Squeals, ASlotNobodyHoldsIsInNoRoom) {
  squeal("7", "10");
  EXPECT_EQ(me().moves, 49);
  expectsquel(nark()[1], 0, 7, 10);
}

// Judging compares rooms and pays no heed to status.
TEST_F(Squeals, ASquealOnADeadPlayerWhereHeLiesIsTrue) {
  game.session.tables.player[1].status = 0;
  squeal("1", "55");
  EXPECT_EQ(me().moves, 52);
}

TEST_F(Squeals, ATrueSquealAtNoMovesBringsTheCallerBack) {
  me().moves = 0;
  squeal("1", "55");
  EXPECT_EQ(me().moves, 2);
  me().moves = 0;
  squeal("1", "54");
  EXPECT_EQ(me().moves, -1);
}

// With stop already at 2 the true squeal is refused, which shows that the limit is kept in slot 40
// as well. Slot 2, where the fixture put the caller, must stay as it was.
TEST_F(Squeals, ACallerWithoutASlotBooksEverythingToSlotForty) {
  game.session.me = knoslot;
  PLAYER& forty = game.session.tables.player[knoslot];
  forty.stop = 2;
  forty.moves = 50;
  squeal("1", "55");
  EXPECT_EQ(forty.stop, 3);
  EXPECT_EQ(forty.moves, 50);
  squeal("1", "54");
  EXPECT_EQ(forty.moves, 49);
  EXPECT_EQ(game.session.tables.player[2].moves, 50);
  EXPECT_EQ(game.session.tables.player[2].stop, 0);
}

// A lone "l" or "L" brings the list; with a blank or a second letter it is a bad number. 0 is
// refused too, although slot 0 is held and listed, so Big Bomber cannot be named at this prompt.
TEST_F(Squeals, ThePlayerPromptListsOnlyForALoneLAndAsksAgainForNoSlot) {
  game.session.tables.player[40].location = 3;  // an unregistered caller's slot in play is listed
  const std::string list = "\n\n 0  Big Bomber \n 1  Red Ryder \n 2  Tester \n 40   \n";
  game.console.type("y");
  for (const char* line : {"l", "L", " L", "L ", "ll", "0", "abc", "41", "-3", "99999", ""}) {
    game.console.type(std::string(line) + "\r");
  }
  game.console.type("1\r").type("55\r").type("\r");
  writesqueal(game.session);
  const std::string out = output();
  std::string expected = " \nWould You like to Squeal on someone?y";
  expected += kwho + "l\n" + list + kwho + "L\n" + list;
  for (const char* line : {" L", "L ", "ll", "0", "abc", "41", "-3", "99999", ""}) {
    expected += kwho + line + "\n";
  }
  expected += kwho + "1\nYou are squealing on Red Ryder";
  EXPECT_EQ(out.substr(0, crlf(expected).size()), crlf(expected));
  EXPECT_EQ(count(out, "You are squealing on"), 1);
  EXPECT_EQ(me().moves, 52);
}

// Rooms 1 to 99 are accepted. Six answers outside them each print the whole list and ask again, so
// the expected text repeats prompt, answer and list before 99 is taken.
TEST_F(Squeals, TheRoomPromptListsTheRoomsForAnyAnswerOutsideTheHotel) {
  std::string rooms = "\n\n";
  for (int room = 1; room <= 99; ++room) {
    char line[300];
    std::snprintf(line, sizeof line, "%5d  -  %s\n", room, game.session.roomname(room));
    rooms += line;
  }
  game.console.type("y").type("1\r");
  for (const char* line : {"0", "", "x", "100", "-5", "32768"}) game.console.type(std::string(line) + "\r");
  game.console.type("99\r").type("\r");
  writesqueal(game.session);
  std::string expected = " \nWould You like to Squeal on someone?y" + kwho + "1\nYou are squealing on Red Ryder";
  for (const char* line : {"0", "", "x", "100", "-5", "32768"}) expected += kwhere + line + "\n" + rooms;
  expected += kwhere + "99\nThe location of Red Ryder is " + game.session.roomname(99) + "\n";
  EXPECT_EQ(output().substr(0, crlf(expected).size()), crlf(expected));
  expectsquel(nark()[1], 0, 1, 99);
}

// The number is read from the whole line: blanks before it cut nothing,
// however many; text behind it changes nothing.
TEST_F(Squeals, TheNumbersAreReadFromTheWholeLineHoweverManyBlanksComeFirst) {
  // Nineteen characters stand before 76. A line cut after twenty would read as 7, a slot the
  // prompt takes, and the player prompt would then appear once, not twice.
  const std::string tabandblanks = "\t" + std::string(18, ' ');
  game.console.type("y").type(tabandblanks + "76\r");  // no slot: asked again
  game.console.type(std::string(300, ' ') + "1 and more\r");
  game.console.type(std::string(25, ' ') + "40\r").type("\r");
  writesqueal(game.session);
  expectsquel(nark()[1], 0, 1, 40);
  EXPECT_EQ(count(game.console.output(), "What player would you like"), 2);
  EXPECT_EQ(count(game.console.output(), "What room are they in?"), 1) << "room 40 was judged, not listed";
  EXPECT_EQ(count(game.console.output(), "  -  "), 0);
}

TEST_F(Squeals, BlanksThenLIsNoListRequestAndBlanksCanBeErased) {
  game.console.type("y").type(" l\r");  // neither the list nor a number: asked again
  // Three backspaces take away the three blanks and leave a lone l.
  game.console.type(std::string(3, ' ') + "\b\b\b" + "l\r");  // erased blanks: the list
  game.console.type("1\r").type("55\r").type("\r");
  writesqueal(game.session);
  // The prompt appears at first, again after " l", and again after the list.
  EXPECT_EQ(count(game.console.output(), "What player would you like"), 3);
  EXPECT_EQ(count(game.console.output(), " 0  Big Bomber \r\n"), 1) << "listed once";
  expectsquel(nark()[1], 1, 1, 55);
}

// No answer comes after the y, and the exception has to pass through writesqueal uncaught.
TEST_F(Squeals, AnIdleCallerAtAPromptEndsTheVisit) {
  game.console.type("y").idle(100);
  EXPECT_THROW(writesqueal(game.session), IdleTimeout);
}

}  // namespace
}  // namespace grimstay
