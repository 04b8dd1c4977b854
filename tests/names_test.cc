/*
 * Checks what becomes of player and object names that hold control bytes, from the cleaning
 * functions up to whole visits and screens. The first tests call the cleaners directly.
 * MemoryVisit then runs a complete visit on an in-memory file system with a scripted caller, to
 * follow an alias from the drop file into the session, the player table and the log. DirtyGame
 * instead starts with dirty names already stored and draws single screens from them. In both, the
 * caller's keys are queued before the run, so a script has to answer the prompts in the order they
 * come.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "common/log.h"
#include "common/names.h"
#include "screens/screens.h"
#include "door/visit.h"
#include "tests/hotel_fixture.h"
#include "tests/support/dropfiles.h"
#include "tests/support/images.h"
#include "tests/support/names.h"

namespace grimstay {
namespace {

// The escape sequence clears an ANSI screen and the last byte rings the bell. Cleaning swaps byte
// for byte, so both forms are 9 bytes long and only the first and last differ.
const std::string kevil = "\x1b[2JEvil\x07";
const std::string kevilshown = "?[2JEvil?";

struct CleanCase {
  const char* name;
  // A std::string rather than a char pointer, so that a case can hold a NUL. The four-byte case
  // passes its length for the same reason: its first byte is NUL.
  std::string text;
  std::string clean;
};

class CleanName : public testing::TestWithParam<CleanCase> {};

TEST_P(CleanName, ReplacesEachControlByteAndNothingElse) {
  const CleanCase& c = GetParam();
  EXPECT_EQ(cleanname(c.text), c.clean);
  // firstcontrol has to agree with cleanname: it finds something exactly when cleaning changes the
  // text.
  EXPECT_EQ(firstcontrol(c.text).has_value(), c.text != c.clean);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CleanName,
    testing::Values(CleanCase{"escape_and_bell", kevil, kevilshown},
                    CleanCase{"every_control_byte", std::string("\x00\x01\x1f\x7f", 4), "????"},
                    CleanCase{"line_ends", "Red\r\nRyder", "Red??Ryder"},
                    CleanCase{"code_page_letters", "Ren\x82\x8e \x80\xff", "Ren\x82\x8e \x80\xff"},
                    CleanCase{"plain", "Big Bomber ~!", "Big Bomber ~!"}, CleanCase{"empty", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CleanField, CleansTheTextAndKeepsTheBytesAfterItsNul) {
  // The literal is split because a hex escape takes in every hex digit that follows, and b is one.
  // The field holds a, escape, b and then zeros, so index 3 ends the text and the bell put at
  // index 5 lies behind it.
  char field[12] = "a\x1b" "b";
  field[5] = '\x07';
  EXPECT_TRUE(cleanfield(field));
  EXPECT_EQ(std::string(field, sizeof field), std::string("a?b\0\0\x07\0\0\0\0\0\0", 12));
  // The second call has nothing left to change in the text, and the bell behind the NUL does not
  // count as a change.
  EXPECT_FALSE(cleanfield(field));
  char full[3] = {'\x1b', 'x', '\x07'};  // no NUL at all: a damaged file's array
  // Without a NUL the array's own length has to end the scan, and the bell in its very last byte
  // is still replaced.
  EXPECT_TRUE(cleanfield(full));
  EXPECT_EQ(std::string(full, 3), "?x?");
}

// A whole visit in memory: the drop file names the caller, path.gs the data
// directory, which holds the files of the given tables.
struct MemoryVisit {
  // The body runs after the session member is built, but before run(), so the files are in place
  // when the visit reads them. The last argument of chaindropfile, 0, leaves ANSI off.
  MemoryVisit(const std::string& alias, const Tables& t, int level = 10) {
    files.put("/bbs/door.txt", chaindropfile(alias, level, 0));
    files.put("/bbs/path.gs", "/bbs/grimdir");
    files.put(kdir + "players.gs", playersimage(t));
    files.put(kdir + "objects.gs", objectsimage(t));
    files.put(kdir + "squel.gs", squelsimage(t));
    // The door looks for path.gs in its start directory, so the visit has to begin in the one that
    // holds it.
    files.changedirectory("/bbs").ignore();
  }
  int run() { return runchainvisit(session, "/bbs/door.txt"); }
  // A file that was not written reads as empty, so loglines gives 0 when there is no log.
  std::string file(const char* name) const { return files.get(kdir + name).value_or(""); }
  int loglines(const std::string& text) const {
    int count = 0;
    const std::string log = file("grimstay.log");
    // This counts occurrences of the text, which equals the number of lines as long as the text
    // stands once in a line.
    for (std::size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++count;
    return count;
  }

  const std::string kdir = "/bbs/grimdir/";
  MemoryFileSystem files;
  FakeClock clock;
  ScriptedConsole console{clock};
  Random random;
  StringOut errors;
  // Declared last because its initialiser uses the five members above: members are built in order
  // of declaration and destroyed in reverse, so the session goes first.
  Session session{console, clock, random, files, errors};
};

// Two built-in players, as a fresh game has them.
Tables freshgame() {
  Tables t;
  const char* names[] = {"Big Bomber", "Red Ryder"};
  for (int slot : {0, 1}) {
    PLAYER& p = t.player[slot];
    std::strcpy(p.playername, names[slot]);
    p.location = static_cast<std::int16_t>(20 + slot);
    // Makes the two each other's target: slot 0 gets 1 and slot 1 gets 0.
    p.target = static_cast<std::int16_t>(1 - slot);
    p.status = p.used = 1;
  }
  return t;
}

struct AliasCase {
  const char* name;
  std::string alias;
  std::string played;  // the alias the visit plays, stores and logs
};

class DropFileAlias : public testing::TestWithParam<AliasCase> {};

TEST_P(DropFileAlias, IsCleanedOnceWithOneLogLineAndStoredCleanedAtRegistration) {
  const AliasCase& c = GetParam();
  MemoryVisit visit(c.alias, freshgame());
  // Passes the title, chooses registration, agrees, leaves the welcome text and quits from the
  // menu. Nobody in the fresh game has a kill, so no top killers' prompt comes in between.
  visit.console.type("\r").type("3").type("y").type("\r").type("8");
  ASSERT_EQ(visit.run(), 0) << visit.errors.str();

  EXPECT_EQ(textof(visit.session.door.alias), c.played);
  EXPECT_NE(visit.console.output().find("Welcome, " + c.played + ", to"), std::string::npos);
  // Slots 0 and 1 are taken by the built-in players, so the newcomer is stored in slot 2.
  EXPECT_EQ(textof(playerat(visit.file("players.gs"), 2).playername), c.played);
  EXPECT_EQ(visit.session.me, 2);
  const bool cleaned = c.alias != c.played;
  // The log keeps the raw alias in quoted form. The namespace is spelled out because the argument
  // is a std::string, for which an unqualified call could also find std::quoted.
  EXPECT_EQ(visit.loglines(" alias cleaned from=" + grimstay::quoted(c.alias) + " "), cleaned ? 1 : 0) << visit.file("grimstay.log");
  // Leaving the alias out of the search also catches a second cleaning line that gives some other
  // name.
  EXPECT_EQ(visit.loglines(" alias cleaned "), cleaned ? 1 : 0);
  EXPECT_EQ(visit.loglines(" alias=" + grimstay::quoted(c.played) + " register slot=2 "), 1) << visit.file("grimstay.log");
}

INSTANTIATE_TEST_SUITE_P(Cases, DropFileAlias,
                         testing::Values(AliasCase{"escape_and_bell", kevil, kevilshown},
                                         AliasCase{"delete_byte", "Dead\x7f", "Dead?"},
                                         AliasCase{"code_page_letters", "Ren\x82\x8e", "Ren\x82\x8e"},
                                         AliasCase{"plain", "Newbie", "Newbie"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The cleaned alias finds its player whether his name was stored cleaned
// or, before names were cleaned, with the control bytes themselves: stored
// names are compared as cleaned too.
TEST(DropFileAlias, FindsThePlayerStoredCleanedOrWithTheControlBytesOfHisAlias) {
  for (const std::string& stored : {kevilshown, kevil}) {
    SCOPED_TRACE(stored);
    Tables t = freshgame();
    std::strcpy(t.player[1].playername, stored.c_str());
    MemoryVisit visit(kevil, t);
    // No registration keys are needed: the caller must be recognised as the player in slot 1.
    visit.console.type("\r").type("8");
    ASSERT_EQ(visit.run(), 0);
    EXPECT_EQ(visit.session.me, 1);
  }
}

// A game whose files already hold names with control bytes: every name the
// caller can be shown, and two objects'.
struct DirtyGame : HotelGame {
  // Slot 2 is the caller, sharing room 20 with the two dirty names. He carries object 6, object 30
  // lies in the room, and the squeal truly reports slot 1 there. The kills put slot 1 on the
  // killers and ranking screens, and the operator level opens the operator's list.
  DirtyGame() {
    game.addplayer(0, "Big\x07" "Bomber", 20).target = 1;
    game.addplayer(1, kevil.c_str(), 20).target = 0;
    slot(1).kills = 3;
    game.addplayer(2, "Caller", 20).target = 1;
    game.playas(2);
    game.session.door.sl = SYSOPLEVEL;
    putobject(game, 6, "pis\x1b[5mtol", 0, 2, 1);
    me().weop = 1;
    putobject(game, 30, "flame\x07thrower", 0, 20);
    game.session.tables.nark[1] = SQUEL{1, 1, 20};
  }
};

struct ScreenCase {
  const char* name;
  Screen screen;
  std::vector<std::string> keys;
  std::vector<std::string> shown;  // what the output holds
  // Runs on the finished DirtyGame before the screen is shown; a case that leaves it out uses the
  // game as built.
  std::function<void(DirtyGame&)> setup = nullptr;
};

// The shown name has 9 characters, so 11 spaces go in front. The subtraction is unsigned and needs
// a name of at most 20.
const std::string kpadded = std::string(20 - kevilshown.size(), ' ') + kevilshown;  // "%20s"

class DirtyNames : public testing::TestWithParam<ScreenCase> {};

TEST_P(DirtyNames, AreShownWithTheirControlBytesReplaced) {
  const ScreenCase& c = GetParam();
  DirtyGame dirty;
  if (c.setup) c.setup(dirty);
  for (const std::string& key : c.keys) dirty.console.type(key);
  show(dirty.s, c.screen);
  const std::string out = dirty.console.output();
  // The cases write line ends as a bare newline, while the screen sends a carriage return before
  // it, so crlf converts the text first.
  for (const std::string& text : c.shown) EXPECT_NE(out.find(crlf(text)), std::string::npos) << text << "\nin:\n" << out;
  // A plain caller's output holds no escape sequence but the cursor moves,
  // and never a bell.
  EXPECT_EQ(out.find('\x07'), std::string::npos) << out;
  // This sequence and the next are the ones planted in the names of slot 1 and object 6, so
  // finding either means a name went out raw.
  EXPECT_EQ(out.find("\x1b[2J"), std::string::npos) << out;
  EXPECT_EQ(out.find("\x1b[5m"), std::string::npos) << out;
}

// Each key list ends with what leaves the screen, such as q in the hotel. The attack case also
// sets the clock, from which the door seeds its draws, so that the new target is known beforehand.
INSTANTIATE_TEST_SUITE_P(
    Screens, DirtyNames,
    testing::Values(
        ScreenCase{"title_greeting", Screen::title, {"\r"}, {"Welcome, " + kevilshown + ", to"},
                   [](DirtyGame& g) { setalias(g.s.door, kevil); }},
        ScreenCase{"top_killers", Screen::topkillers, {"\r"}, {kpadded + "\n"}},
        ScreenCase{"ranking", Screen::ranking, {"\r"}, {"  1  " + kpadded + "         3      ALIVE\n", "Big?Bomber"}},
        ScreenCase{"operator_list", Screen::mainmenu, {"]", "\r"}, {" " + kpadded + "....", "Big?Bomber"}},
        ScreenCase{"squeal_file", Screen::squealmenu, {"1", "\r"}, {kevilshown + " is in "}},
        ScreenCase{"squeal_written",
                   Screen::squealmenu,
                   {"2", "y", "l\r", "1\r", "20\r", "\r"},
                   {" 0  Big?Bomber \n", " 1  " + kevilshown + " \n", "You are squealing on " + kevilshown,
                    "The location of " + kevilshown + " is "}},
        ScreenCase{"room_screen", Screen::hotel, {"q"},
                   {"flame?thrower #30 \n", kevilshown + " is here!!!! \n", "Big?Bomber is here!!!! \n"}},
        ScreenCase{"info", Screen::hotel, {"i", "\r", "q"}, {"pis?[5mtol #6 \n", "An Urge to Kill " + kevilshown + "\n"}},
        ScreenCase{"leave", Screen::hotel, {"l", "n", "\r", "q"}, {"would you like to leave pis?[5mtol #6 \n"}},
        ScreenCase{"attack_and_new_target",
                   Screen::hotel,
                   {"k", "1", "1\r", "\r", "\r", "q"},
                   {"You are attacking " + kevilshown + " with 1\n", "Your new target is Big?Bomber\n"},
                   [](DirtyGame& g) { g.game.clock.now = clockfor(3, 0); }},
        ScreenCase{"registration_target", Screen::registration, {"y", "\r"}, {"Your target is " + kevilshown + "\n"},
                   [](DirtyGame& g) {
                     // Only slot 0 is in play: the new player's target is drawn among it alone.
                     g.game.addplayer(0, kevil.c_str(), 20);
                     // With slots 1 and 2 empty the newcomer gets slot 1. His target is drawn
                     // modulo his slot number, and anything modulo 1 is 0.
                     for (int slot : {1, 2}) g.slot(slot) = PLAYER{};
                     setalias(g.s.door, "Newbie");
                     // Marks the caller as not yet registered; otherwise he would still be playing
                     // slot 2, which was just emptied.
                     g.s.me = knoslot;
                   }}),
    [](const auto& info) { return std::string(info.param.name); });

// Names without control bytes, the code page's letters included, reach the
// screen and the files byte for byte.
TEST(CleanNames, AreShownAndKeptByteForByte) {
  HotelGame hotel;
  const std::string name = "Ren\x82\x8e \x80\xff";
  hotel.game.addplayer(1, name.c_str(), 33).kills = 2;
  // Taken before the screen is drawn, so the comparison at the end shows whether displaying a name
  // altered the stored tables.
  const std::string before = playersimage(hotel.s.tables);
  hotel.console.type("\r");
  show(hotel.s, Screen::ranking);
  // The padding counts bytes: this name has 8, so 12 spaces precede it.
  EXPECT_NE(hotel.console.output().find("  1  " + std::string(20 - name.size(), ' ') + name + "         2      ALIVE\r\n"),
            std::string::npos)
      << hotel.console.output();
  EXPECT_EQ(playersimage(hotel.s.tables), before);
}

}  // namespace
}  // namespace grimstay
