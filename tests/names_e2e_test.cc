#include <gtest/gtest.h>

#include <string>

#include "common/names.h"
#include "common/records.h"
#include "tests/support/dropfiles.h"
#include "tests/support/images.h"
#include "tests/support/process.h"
#include "tests/support/steps.h"
#include "tests/support/tempdir.h"

namespace grimstay {
namespace {

// A BBS user named ESC "[2J" "Evil" BEL registers; the next caller opens the
// ranking. Neither the files nor that caller's screen get a control byte of
// the name.
TEST(NamesEndToEnd, AnAliasWithControlBytesNeverReachesTheFilesOrAnotherCallersScreen) {
  TempDir dir;
  ASSERT_NO_FATAL_FAILURE(makefreshgame(dir.path()));
  const std::string datadir = (dir.path() / "grimdir").string() + "/";

  writebytes(dir.file("evil.txt"), chaindropfile("\x1b[2JEvil\x07", 10, 1));
  Process evil({GRIMSTAY_BINARY, dir.file("evil.txt")}, dir.path().string());
  see(evil, "Welcome, ?[2JEvil?, to");
  answer(evil, "Hit return to continue>>>>>>>>>", "\r");
  answer(evil, "Your Choice>>>", "3");
  answer(evil, "Would You like to Register???", "y");
  answer(evil, "Hit Enter to Continue", "\r");
  answer(evil, "Your Choice>>>", "8");
  ASSERT_EQ(evil.wait(), 0) << evil.errors();

  const std::string players = readbytes(datadir + "players.gs");
  ASSERT_EQ(players.size(), kslotcount * kplayersize);
  EXPECT_EQ(textof(playerat(players, 2).playername), "?[2JEvil?");
  for (int slot = 0; slot < kslotcount; ++slot) {
    EXPECT_FALSE(firstcontrol(textof(playerat(players, slot).playername))) << "slot " << slot;
  }
  const std::string log = readbytes(datadir + "grimstay.log");
  EXPECT_NE(log.find(" alias=\"?[2JEvil?\" alias cleaned from=\"\\x1b[2JEvil\\x07\""), std::string::npos) << log;

  writebytes(dir.file("bomber.txt"), chaindropfile("Big Bomber", 10, 0));
  Process bomber({GRIMSTAY_BINARY, dir.file("bomber.txt")}, dir.path().string());
  answer(bomber, "Hit return to continue>>>>>>>>>", "\r");
  answer(bomber, "Your Choice>>>", "4");
  see(bomber, "  2  " + std::string(11, ' ') + "?[2JEvil?         0      ALIVE\r\n");
  bomber.write("\r");
  answer(bomber, "Your Choice>>>", "8");
  ASSERT_EQ(bomber.wait(), 0) << bomber.errors();
  // A plain caller is sent no escape sequence but the cursor moves, and no bell.
  const std::string seen = bomber.output();
  EXPECT_EQ(seen.find('\x07'), std::string::npos) << seen;
  EXPECT_EQ(seen.find("\x1b[2J"), std::string::npos) << seen;
}

}  // namespace
}  // namespace grimstay
