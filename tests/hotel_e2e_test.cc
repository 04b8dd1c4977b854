#include <gtest/gtest.h>

#include <string>

#include "common/records.h"
#include "tests/support/dropfiles.h"
#include "tests/support/images.h"
#include "tests/support/process.h"
#include "tests/support/steps.h"
#include "tests/support/tempdir.h"

namespace grimstay {
namespace {

// A fresh game with a known scene: Big Bomber in the Lobby (room 10), a
// pistol (object 1) in the South Main Hall (11) north of it, and his target
// Red Ryder in the Central Main Hall (12) beyond; every other object lies in
// room 0, out of play. Big Bomber walks, takes the pistol, kills Red Ryder,
// quits to the main menu and leaves; the saved files hold the visit.
TEST(HotelEndToEnd, ACallerWalksTakesAPistolKillsHisTargetAndIsSaved) {
  TempDir dir;
  ASSERT_NO_FATAL_FAILURE(makefreshgame(dir.path()));
  const std::string datadir = (dir.path() / "grimdir").string() + "/";
  std::string players = readbytes(datadir + "players.gs");
  std::string objects = readbytes(datadir + "objects.gs");
  ASSERT_EQ(players.size(), 41 * kplayersize);
  ASSERT_EQ(objects.size(), 199 * kobjectsize);
  PLAYER bomber = playerat(players, 0);
  PLAYER ryder = playerat(players, 1);
  ASSERT_STREQ(bomber.playername, "Big Bomber");
  ASSERT_EQ(bomber.target, 1);
  bomber.location = 10;
  ryder.location = 12;
  putplayer(players, 0, bomber);
  putplayer(players, 1, ryder);
  for (int i = 1; i < 200; ++i) {
    OBJECT o = objectat(objects, i);
    o.location = i == 1 ? 11 : 0;
    putobject(objects, i, o);
  }
  writebytes(datadir + "players.gs", players);
  writebytes(datadir + "objects.gs", objects);

  writebytes(dir.file("door.txt"), chaindropfile("Big Bomber", 10, 0));
  Process door({GRIMSTAY_BINARY, dir.file("door.txt")}, dir.path().string());
  answer(door, "Hit return to continue>>>>>>>>>", "\r");
  answer(door, "Your Choice>>>", "7");
  see(door, "You are in  Lobby\r\n");
  answer(door, "You have 50 moves left\r\n Command>>", "n");
  see(door, "You are in  South Main Hall\r\n");
  see(door, "Things in this room:\r\n pistol #1 \r\n");
  answer(door, "Command>>", "t");
  answer(door, "What is the number of the object to take?", "1\r");
  see(door, "Things in this room:\r\n \r\n\r\n Options");
  answer(door, "Command>>", "u");
  answer(door, "You can't go that way\r\n Press Enter", "\r");
  answer(door, "You have 49 moves left\r\n Command>>", "n");
  see(door, "You are in  Central Main Hall\r\n");
  see(door, " Red Ryder is here!!!! \r\n");
  answer(door, "You have 48 moves left\r\n Command>>", "k");
  answer(door, "1=Pistol,2=flamethrower,3=gas sprayer,4=knife??", "1");
  answer(door, "What player should I attack?(L for a list)", "1\r");
  see(door, "\r\nYou are attacking Red Ryder with 1\r\n");
  answer(door, "You killed them!!!!\r\n", "\r");
  // Two players: a draw on the caller's slot 0 gives slot 1, so Red Ryder
  // is the new target again, alive at once.
  answer(door, "\r\n Your new target is Red Ryder\r\n", "\r");
  answer(door, "Command>>", "i");
  see(door, "You have-->\r\n pistol #1 \r\n An Urge to Kill Red Ryder\r\n");
  answer(door, "Hit Enter to Continue", "\r");
  answer(door, "Command>>", "q");
  answer(door, "Your Choice>>>", "8");
  ASSERT_EQ(door.wait(), 0) << door.errors();

  const std::string saved = readbytes(datadir + "players.gs");
  ASSERT_EQ(saved.size(), 41 * kplayersize);
  const PLAYER savedbomber = playerat(saved, 0);
  PLAYER expected = bomber;
  expected.location = 12;
  expected.kills = 1;
  expected.weop = 1;
  expected.moves = 48;
  expected.day = savedbomber.day;  // the daily grant's day of the month
  EXPECT_GE(savedbomber.day, 1);
  EXPECT_LE(savedbomber.day, 31);
  putplayer(players, 0, expected);

  const PLAYER savedryder = playerat(saved, 1);
  EXPECT_GE(savedryder.location, 1);
  EXPECT_LE(savedryder.location, 97);
  PLAYER revived = ryder;
  revived.location = savedryder.location;  // the kill's random room
  revived.status = 1;
  putplayer(players, 1, revived);
  EXPECT_EQ(saved, players) << "only the two players' fields of the visit changed";

  OBJECT pistol = objectat(objects, 1);
  pistol.location = 0;  // carried by slot 0
  pistol.select = 1;
  putobject(objects, 1, pistol);
  EXPECT_EQ(readbytes(datadir + "objects.gs"), objects);
}

}  // namespace
}  // namespace grimstay
