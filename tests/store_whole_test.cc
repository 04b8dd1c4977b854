// Store::transactwhole: a transaction that may write every data file whole,
// changed or not, as the operator's tool does to mend a file of the wrong
// size; otherwise it writes what changed, as transact does.
#include <gtest/gtest.h>

#include <string>

#include "common/store.h"
#include "tests/support/datafiles.h"
#include "tests/support/tempdir.h"

namespace grimstay {
namespace {

class Whole : public testing::Test {
 protected:
  void SetUp() override {
    game = sampletables(1);
    writedatafiles(dir.path().string(), game);
  }

  std::string bytesof(const char* name) const { return readbytes(dir.file(name)); }

  TempDir dir;
  SystemFileSystem disk;
  Store store{disk, dir.path().string()};
  Tables game;
};

TEST_F(Whole, WritesEveryFileWholeWhenAskedAlthoughNothingChanged) {
  // players.gs cut short in its last record, objects.gs with bytes past its end.
  writebytes(dir.file("players.gs"), playersimage(game).substr(0, 4100));
  writebytes(dir.file("objects.gs"), objectsimage(game) + "litter");
  Tables view;
  ASSERT_TRUE(store.transactwhole(view, [](Tables&) { return true; }).ok());

  // What the short file lacked reads as empty records, and is written so.
  Tables expected = game;
  const std::string image = playersimage(game);
  expected.player[40] = PLAYER{};
  decode(expected.player[40], reinterpret_cast<const unsigned char*>(image.data()) + 40 * kplayersize,
         4100 - 40 * kplayersize);
  EXPECT_EQ(bytesof("players.gs"), playersimage(expected));
  EXPECT_EQ(bytesof("objects.gs"), objectsimage(game));
  EXPECT_EQ(bytesof("squel.gs"), squelsimage(game));
  EXPECT_EQ(strayfiles(dir.path().string(), {"players.gs", "objects.gs", "squel.gs", klockfile}), "");
}

TEST_F(Whole, WritesOnlyWhatChangedWhenNotAsked) {
  const std::string shortplayers = playersimage(game).substr(0, 4100);
  writebytes(dir.file("players.gs"), shortplayers);
  Tables view;
  ASSERT_TRUE(store.transactwhole(view, [](Tables& t) {
                ++t.object[7].location;
                return false;
              }).ok());
  EXPECT_EQ(bytesof("players.gs"), shortplayers) << "an unchanged file stays as it was, short or not";
  Tables expected = game;
  ++expected.object[7].location;
  EXPECT_EQ(bytesof("objects.gs"), objectsimage(expected));
  EXPECT_EQ(bytesof("squel.gs"), squelsimage(game));
}

TEST_F(Whole, AppliesTheChangeToTheFilesAsAnotherProcessLeftThem) {
  Tables view;
  store.refresh(view).ignore();
  // Another process commits after this view was read.
  Store other(disk, dir.path().string());
  Tables later = sampletables(2);
  ASSERT_TRUE(commitrecords(other, later).ok());

  int killsseen = -1;
  ASSERT_TRUE(store.transactwhole(view, [&](Tables& t) {
                killsseen = t.player[3].kills;
                t.player[3].moves = 7;
                return true;
              }).ok());
  EXPECT_EQ(killsseen, later.player[3].kills);
  later.player[3].moves = 7;
  EXPECT_EQ(bytesof("players.gs"), playersimage(later));
  EXPECT_EQ(bytesof("objects.gs"), objectsimage(later));
  EXPECT_EQ(bytesof("squel.gs"), squelsimage(later));
}

}  // namespace
}  // namespace grimstay
