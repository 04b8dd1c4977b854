/*
 * Plays a caller's whole first visit against the built program and then compares the saved files
 * byte for byte. The steps share one process and one game directory, so their order matters: the
 * squeals need the registration before them, and the saved files are read once the door has
 * exited. The target and the day cannot be known beforehand, so they are taken from the saved
 * record and checked against the values allowed.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <string>

#include "common/records.h"
#include "tests/support/dropfiles.h"
#include "tests/support/images.h"
#include "tests/support/process.h"
#include "tests/support/steps.h"
#include "tests/support/tempdir.h"

namespace grimstay {
namespace {

int localday() {
  const std::time_t now = std::time(nullptr);
  // std::localtime, which every host has: the tests run on one thread.
  return std::localtime(&now)->tm_mday;
}

// A fresh game from initgs; a new caller registers, reads the squeals,
// squeals three times and leaves, and the saved files hold it all.
TEST(RegistrationEndToEnd, ANewCallerRegistersSquealsAndIsSaved) {
  TempDir dir;
  // A fatal failure inside a helper only leaves that helper; the macro makes it end this test as
  // well.
  ASSERT_NO_FATAL_FAILURE(makefreshgame(dir.path()));
  const std::string datadir = (dir.path() / "grimdir").string() + "/";
  const std::string fresh = readbytes(datadir + "players.gs");
  ASSERT_EQ(fresh.size(), 41 * kplayersize);
  // The rooms are read from the fresh file, so what is typed and expected later follows whatever
  // was put there.
  const int bomberroom = playerat(fresh, 0).location;
  const int ryderroom = playerat(fresh, 1).location;
  // A room from 1 to 99 other than Red Ryder's: 55 gives 56, and 99 wraps round to 1.
  const int wrongroom = ryderroom % 99 + 1;

  writebytes(dir.file("door.txt"), chaindropfile("Newbie", 10, 0));
  // The day is taken before and after the visit, since midnight may pass in between.
  const int daybefore = localday();
  Process door({GRIMSTAY_BINARY, dir.file("door.txt")}, dir.path().string());
  answer(door, "Hit return to continue>>>>>>>>>", "\r");
  answer(door, "Your Choice>>>", "3");
  answer(door, "Would You like to Register???", "y");
  see(door, "Found an open slot, Your number is 2\r\nYour target is ");
  answer(door, "Enjoy your Stay........\r\nHit Enter to Continue", "\r");
  answer(door, "Your Choice>>>", "5");

  answer(door, "3. Return to main menu\r\n", "1");
  see(door, "2 of these were true when they were written\r\n");
  answer(door, "That cost you 2 moves\r\n\r\n", "\r");

  // The default squeals already hold the true one about Red Ryder.
  answer(door, "3. Return to main menu\r\n", "2");
  answer(door, "Would You like to Squeal on someone?", "y");
  answer(door, "(L for list)?", "l\r");
  see(door, " 0  Big Bomber \r\n 1  Red Ryder \r\n 2  Newbie \r\n");
  answer(door, "(L for list)?", "1\r");
  answer(door, "(0 for list)\r\n", std::to_string(ryderroom) + "\r");
  answer(door, " This is a true statement\r\n\r\nThat has already been entered....sorry\r\n\r\n\r\n", "\r");

  answer(door, "3. Return to main menu\r\n", "2");
  answer(door, "Would You like to Squeal on someone?", "y");
  answer(door, "(L for list)?", "1\r");
  answer(door, "(0 for list)\r\n", std::to_string(wrongroom) + "\r");
  answer(door, " This information is false!! You sneaky Devil!!\r\n", "\r");

  answer(door, "3. Return to main menu\r\n", "2");
  answer(door, "Would You like to Squeal on someone?", "y");
  answer(door, "(L for list)?", "2\r");
  // Newbie still stands in room 10, where registration put him, so this squeal is true.
  answer(door, "(0 for list)\r\n", "10\r");
  answer(door, " This is a true statement\r\nThat was worth 2 moves!!!\r\n\r\n", "\r");

  answer(door, "3. Return to main menu\r\n", "3");
  answer(door, "Your Choice>>>", "8");
  ASSERT_EQ(door.wait(), 0) << door.errors();
  const int dayafter = localday();

  const std::string players = readbytes(datadir + "players.gs");
  ASSERT_EQ(players.size(), 41 * kplayersize);
  EXPECT_EQ(players.substr(0, 2 * kplayersize), fresh.substr(0, 2 * kplayersize));
  PLAYER newbie = playerat(players, 2);
  ASSERT_TRUE(newbie.day == daybefore || newbie.day == dayafter) << newbie.day;
  ASSERT_TRUE(newbie.target == 0 || newbie.target == 1) << newbie.target;
  const char* targetname = newbie.target == 0 ? "Big Bomber" : "Red Ryder";
  EXPECT_NE(door.output().find(std::string("Your target is ") + targetname + "\r\n"), std::string::npos);

  PLAYER expected{};
  expected.location = 10;
  expected.target = newbie.target;
  expected.status = 1;
  // 50 granted at registration, 2 spent on reading the squeals, 1 more lost, 2 won by the true
  // squeal: 49 are left.
  expected.moves = 50 - 2 - 1 + 2;
  expected.day = newbie.day;
  expected.stop = 2;  // the refused repeat counts too
  expected.used = 1;
  std::strcpy(expected.playername, "Newbie");
  EXPECT_EQ(players.substr(2 * kplayersize, kplayersize), imageof(expected));
  // Slots 3 to 39, which makes 37 records, are still all zero.
  EXPECT_EQ(players.substr(3 * kplayersize, 37 * kplayersize), std::string(37 * kplayersize, '\0'));

  // The visit began without a slot: slot 40 had the day's grant.
  PLAYER forty{};
  forty.moves = 50;
  forty.day = newbie.day;
  EXPECT_EQ(players.substr(40 * kplayersize), imageof(forty));

  // Newest first: the two accepted squeals push the four default ones down, and the refused repeat
  // adds no entry.
  const SQUEL squeals[10] = {
      {1, 2, 10}, {0, 1, static_cast<std::int16_t>(wrongroom)}, {1, 0, static_cast<std::int16_t>(bomberroom)},
      {2, 1, 55}, {2, 0, 78}, {1, 1, static_cast<std::int16_t>(ryderroom)}, {}, {}, {}, {}};
  std::string squelfile;
  for (const SQUEL& q : squeals) squelfile += imageof(q);
  EXPECT_EQ(readbytes(datadir + "squel.gs"), squelfile);
}

}  // namespace
}  // namespace grimstay
