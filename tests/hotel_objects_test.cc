/*
 * Drives the taking, leaving and listing of objects through a scripted console and checks the
 * echoed screens together with the tables behind them. A shared fixture sets out objects lying in
 * the caller's room and elsewhere or carried by players. The tests queue keys first, then call a
 * single step such as takeobject, or the whole hotel loop with "q" as its last key. An object's
 * place and the caller's counts weop and defs are stored apart, so most tests check both.
 */
#include <gtest/gtest.h>

#include <string>

#include "common/store.h"
#include "hotel/hotel.h"
#include "hotel/objects.h"
#include "door/visit.h"
#include "tests/hotel_fixture.h"
#include "tests/support/names.h"

namespace grimstay {
namespace {

const std::string question = crlf("\n\n\nWhat is the number of the object to take?");
const std::string notehere = crlf("\n\nThat object is not here!!! \n Hit Enter to continue");

// The object lines of the first room screen drawn at or after `from`.
std::string thingsinroom(const std::string& out, std::size_t from) {
  // A `from` of npos, as from a failed search by the caller, finds nothing here and gives the
  // placeholder text.
  const std::size_t start = out.find("Things in this room:", from);
  if (start == std::string::npos) return "(no room screen)";
  // With no "Options" after the heading, the unsigned difference is still larger than what
  // remains, so substr returns everything to the end of the output.
  return out.substr(start, out.find("Options", start) - start);
}

// The caller in the Lobby (room 10) with objects lying there, in another
// room, and carried by players; his target stands in room 33.
class Objects : public HotelGame, public testing::Test {
 protected:
  // The last argument marks an object as carried, and the number before it is then a player slot
  // instead of a room. Object 7 has the same 10 as the objects in the Lobby, so only that mark
  // tells it apart from them.
  Objects() {
    putobject(game, 1, "pistol", 0, 10);
    putobject(game, 2, "pistol", 0, 10);
    putobject(game, 25, "flamethrower", 0, 10);
    putobject(game, 100, "shield", 1, 10);
    putobject(game, 125, "gas mask", 1, 10);
    putobject(game, 150, "asbestos suit", 1, 10);
    putobject(game, 4, "pistol", 0, 11);     // another room
    putobject(game, 5, "pistol", 0, 2, 1);   // carried by slot 2
    putobject(game, 6, "pistol", 0, 0, 1);   // carried by the caller in slot 0
    putobject(game, 7, "pistol", 0, 10, 1);  // carried by slot 10, the number of the caller's room
    putobject(game, 8, "odd thing", 5, 10);  // neither weapon nor defence
    // Matches pistol #6, which the caller already carries; the limit of two weapons is counted
    // from here.
    me().weop = 1;
  }
  // Answers the take question with a line, then the keys for what follows.
  std::string take(const std::string& line, const std::string& keys = "") {
    // All keys are queued before the call because takeobject reads them while it runs. The output
    // is taken away afterwards, so each call returns its own text alone.
    console.type(line + "\r");
    if (!keys.empty()) console.type(keys);
    takeobject(s);
    return console.takeoutput();
  }
};

// Both counts rise by one, weop from 1 to 2 and defs from 0 to 1, and moves stays at 50: taking
// costs no move.
TEST_F(Objects, TakingAWeaponOrADefenceMovesItToTheCallerWithoutAMessage) {
  EXPECT_EQ(take("1"), question + "1\r\n");
  EXPECT_TRUE(carriedby(object(1), 0));
  EXPECT_EQ(me().weop, 2);
  EXPECT_EQ(take("100"), question + "100\r\n");
  EXPECT_TRUE(carriedby(object(100), 0));
  EXPECT_EQ(me().defs, 1);
  EXPECT_EQ(me().moves, 50);
}

class NotHere : public Objects, public testing::WithParamInterface<const char*> {};

TEST_P(NotHere, NamesNoObjectLyingInTheRoom) {
  // The image covers the object table, so a change to an object other than the one named would
  // show too.
  const std::string before = objectsimage(s.tables);
  EXPECT_EQ(take(GetParam(), "\r"), question + GetParam() + "\r\n" + notehere + "\r\n");
  EXPECT_EQ(objectsimage(s.tables), before);
  EXPECT_EQ(me().weop, 1);
}

// The first seven answers give no usable number; 4 lies in room 11, and 5, 6 and 7 are carried by
// slots 2, 0 and 10.
INSTANTIATE_TEST_SUITE_P(Answers, NotHere,
                         testing::Values("0", "-1", "200", "70000", "abc", "+-1", "x1", "4", "5", "6", "7"), NamedByBytes());

// With pistol #6 in hand, pistol #1 makes two weapons and #2 is refused. Two defences can still be
// taken after that, and the third, #150, is refused. The extra "\r" answers the "Press enter" of
// each refusal.
TEST_F(Objects, TheTwoLimitsAreSeparate) {
  take("1");
  EXPECT_EQ(take("2", "\r"), question + "2\r\n" + crlf("You can only have two weapons\n Press enter") + "\r\n");
  EXPECT_TRUE(liesin(object(2), 10));
  EXPECT_EQ(me().weop, 2);
  take("100");
  take("125");
  EXPECT_EQ(take("150", "\r"), question + "150\r\n" + crlf("You can only have two defenses\n Press enter") + "\r\n");
  EXPECT_TRUE(liesin(object(150), 10));
  EXPECT_EQ(me().defs, 2);
}

// Object 8 does lie in the room, so the "not here" message does not appear either; the screen ends
// after the echoed answer.
TEST_F(Objects, AnObjectOfAnotherTypeIsNotTakenAndNothingIsSaid) {
  EXPECT_EQ(take("8"), question + "8\r\n");
  EXPECT_TRUE(liesin(object(8), 10));
  EXPECT_EQ(me().weop, 1);
  EXPECT_EQ(me().defs, 0);
}

TEST_F(Objects, TheNumberQuestionHasNoIdleTimeout) {
  console.idle(1000);
  EXPECT_EQ(take("1"), question + "1\r\n");
  EXPECT_TRUE(carriedby(object(1), 0));
}

// The blank lines are echoed but the question is not repeated. Had " and more" stayed in the
// input, the command prompt would have read its letters before the "q".
TEST_F(Objects, BlankLinesAreSkippedAndTheRestOfTheLineReachesNoLaterPrompt) {
  console.type("t").type("\r").type("   \r").type("\t \r").type("  +25 and more\r").type("q");
  EXPECT_EQ(show(s, Screen::hotel), Screen::mainmenu);
  EXPECT_TRUE(carriedby(object(25), 0));
  const std::string& out = console.output();
  EXPECT_NE(out.find(question + "\r\n   \r\n\t \r\n  +25 and more\r\n  \r\nYou are in  Lobby"), std::string::npos);
  EXPECT_EQ(out.find("That is not a command"), std::string::npos);
}

// The number comes from the whole line: blanks before it cut nothing,
// however many, and a long line costs no more than its first characters.
TEST_F(Objects, TheNumberIsReadAfterAnyNumberOfBlanks) {
  const std::string blanks = "\t" + std::string(5000, ' ');
  EXPECT_EQ(take(blanks + "25"), question + blanks + "25\r\n");
  EXPECT_TRUE(carriedby(object(25), 0));
}

TEST_F(Objects, ATakenObjectLeavesTheRoomListAndShowsInInfoWithItsNumber) {
  console.type("t").type("100\r").type("i").type("\r").type("q");
  hotel(s);
  const std::string& out = console.output();
  EXPECT_NE(thingsinroom(out, 0).find("shield #100 \r\n"), std::string::npos);
  // The first "100\r\n" is the echoed answer, since the room list puts a blank between the number
  // and the line end. Searching from there reaches the room screen drawn after the taking.
  EXPECT_EQ(thingsinroom(out, out.find("100\r\n")).find("shield #100"), std::string::npos);
  EXPECT_NE(out.find(crlf("You have-->\n pistol #6 \nshield #100 \n")), std::string::npos);
  EXPECT_EQ(me().defs, 1);
  EXPECT_EQ(me().moves, 50);
}

TEST_F(Objects, LeaveOffersEachCarriedObjectAndYDropsItHere) {
  putobject(game, 160, "asbestos suit", 1, 0, 1);
  putobject(game, 175, "flak jacket", 1, 0, 1);
  // Set by hand to agree with the two defences just placed in the caller's hands; dropping one
  // must bring it to 1.
  me().defs = 2;
  // y leaves the pistol, n keeps the asbestos suit, Y leaves the flak
  // jacket; then the key for the info screen.
  console.type("y").type("n").type("Y").type("\r");
  leaveobjects(s);
  showinfo(s);
  // The offers come in order of object number. Without colour each colour change prints as a
  // single blank, which accounts for the blanks before "You have" and the lines below it.
  EXPECT_EQ(console.output(), crlf("\n\n\n\nwould you like to leave pistol #6 \n") + "y" +
                                  crlf("\nwould you like to leave asbestos suit #160 \n") + "n" +
                                  crlf("\nwould you like to leave flak jacket #175 \n") + "Y" +
                                  crlf("\n\n\n You have-->\n asbestos suit #160 \n An Urge to Kill Red Ryder\n \nHit Enter to Continue") +
                                  "\r\n");
  EXPECT_TRUE(liesin(object(6), 10));
  EXPECT_TRUE(carriedby(object(160), 0));
  EXPECT_TRUE(liesin(object(175), 10));
  EXPECT_EQ(me().weop, 0);
  EXPECT_EQ(me().defs, 1);
}

TEST_F(Objects, ALeftObjectIsListedInTheRoomWithTheSameNumber) {
  console.type("l").type("Y").type("\r").type("q");
  hotel(s);
  const std::string& out = console.output();
  EXPECT_EQ(thingsinroom(out, 0).find("pistol #6"), std::string::npos);
  // The info screen's prompt separates the two room screens: the one before it lacks the carried
  // pistol, the one after it lists it.
  EXPECT_NE(thingsinroom(out, out.find("Hit Enter to Continue")).find("pistol #6 \r\n"), std::string::npos);
  // With everything left, the list is empty and the target's line follows.
  EXPECT_NE(out.find(crlf("\nwould you like to leave pistol #6 \n") + "Y" +
                     crlf("\n\n\n You have-->\n  An Urge to Kill Red Ryder\n \nHit Enter to Continue")),
            std::string::npos);
  EXPECT_TRUE(liesin(object(6), 10));
  EXPECT_EQ(me().weop, 0);
}

// The pistol stays carried after each refusal, so every pass is offered the same object again.
TEST_F(Objects, AnyKeyButYKeepsTheObject) {
  for (const char* key : {"n", "N", "x", "\r", " "}) {
    console.type(key);
    leaveobjects(s);
    EXPECT_TRUE(carriedby(object(6), 0)) << key;
    EXPECT_EQ(me().weop, 1);
  }
}

TEST_F(Objects, LeaveWithNothingCarriedGoesStraightToTheInfoScreen) {
  // Without the mark, object 6 lies in room 0, away from the Lobby, and is no longer the caller's;
  // weop follows by hand.
  object(6).select = 0;
  me().weop = 0;
  console.type("l").type("\r").type("q");
  hotel(s);
  // The six line ends are three from the leave step, which asks nothing, and three that open the
  // info screen.
  EXPECT_NE(console.output().find("Command>>l" + crlf("\n\n\n\n\n\n You have-->\n  An Urge to Kill Red Ryder\n \nHit Enter to Continue")),
            std::string::npos);
}

TEST_F(Objects, InfoListsWhatIsCarriedAndNamesTheTargetInAnotherRoom) {
  // A second game with colour switched on, apart from the fixture's, so the expected text can name
  // each colour change. The target's asbestos suit must not appear in the caller's list.
  HotelGame h(true);
  putobject(h.game, 6, "pistol", 0, 0, 1);
  putobject(h.game, 199, "flak jacket", 1, 0, 1);
  putobject(h.game, 150, "asbestos suit", 1, 1, 1);  // the target's
  h.console.type("\r");
  showinfo(h.s);
  const Colours& c = h.s.colour;
  EXPECT_EQ(h.console.output(), crlf("\n\n\n" + c.bold + "You have-->\n" + c.normal + "pistol #6 \n" + "flak jacket #199 \n" +
                                     c.blinkred + "An Urge to Kill Red Ryder\n" + c.normal + "\nHit Enter to Continue") +
                                    "\r\n");
}

}  // namespace
}  // namespace grimstay
