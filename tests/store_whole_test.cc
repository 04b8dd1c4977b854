// Store::rewrite (the farewell's save, the operator's repair and import)
// writes every data file whose bytes differ from the tables' image, changed
// or not: a file of the wrong size is written whole, and a file that holds
// its image already is left as it is. A plain transaction writes what it
// changed.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "common/store.h"
#include "tests/support/datafiles.h"
#include "tests/support/faulty_files.h"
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
  SystemFileSystem system;
  FaultyFileSystem disk{system};  // fails nothing: its log tells what was written
  Store store{disk, dir.path().string()};
  Tables game;
};

// Whether a commit put a new file in the place of the one named.
bool replaced(const FaultyFileSystem& files, const std::string& path) {
  return std::count(files.log().begin(), files.log().end(), "replace " + path) != 0;
}

TEST_F(Whole, WritesAFileOfTheWrongSizeWholeAlthoughNothingChanged) {
  // players.gs cut short in its last record, objects.gs with bytes past its end.
  writebytes(dir.file("players.gs"), playersimage(game).substr(0, 4100));
  writebytes(dir.file("objects.gs"), objectsimage(game) + "litter");
  Tables view;
  ASSERT_TRUE(store.save(view).ok());

  // What the short file lacked reads as empty records, and is written so.
  Tables expected = game;
  const std::string image = playersimage(game);
  expected.player[40] = PLAYER{};
  decode(expected.player[40], reinterpret_cast<const unsigned char*>(image.data()) + 40 * kplayersize,
         4100 - 40 * kplayersize);
  EXPECT_EQ(bytesof("players.gs"), playersimage(expected));
  EXPECT_EQ(bytesof("objects.gs"), objectsimage(game));
  EXPECT_EQ(bytesof("squel.gs"), squelsimage(game));
  EXPECT_TRUE(replaced(disk, dir.file("players.gs")));
  EXPECT_FALSE(replaced(disk, dir.file("squel.gs"))) << "a file that holds its image is not written again";
  EXPECT_EQ(strayfiles(dir.path().string(), {"players.gs", "objects.gs", "squel.gs", klockfile}), "");
}

TEST_F(Whole, ATransactionWritesWhatChangedAndLeavesTheRestAsItIsShortOrNot) {
  const std::string shortplayers = playersimage(game).substr(0, 4100);
  writebytes(dir.file("players.gs"), shortplayers);
  Tables view;
  ASSERT_TRUE(store.transact(view, [](Tables& t) { ++t.object[7].location; }).ok());
  EXPECT_TRUE(replaced(disk, dir.file("objects.gs")));
  EXPECT_FALSE(replaced(disk, dir.file("players.gs"))) << "an unchanged file stays as it was";
  Tables expected = game;
  ++expected.object[7].location;
  EXPECT_EQ(bytesof("objects.gs"), objectsimage(expected));
  EXPECT_EQ(bytesof("players.gs"), shortplayers);
  EXPECT_EQ(bytesof("squel.gs"), squelsimage(game));
}

TEST_F(Whole, AChangeThatFailsCommitsNothingNotEvenAFileOfTheWrongSize) {
  const std::string shortplayers = playersimage(game).substr(0, 4100);
  writebytes(dir.file("players.gs"), shortplayers);
  Tables view;
  const Status refused = store.rewrite(view, [](Tables& t) {
    ++t.object[7].location;
    return Status::error("the change", "refused");
  });
  EXPECT_EQ(refused.message(), "the change: refused");
  EXPECT_EQ(bytesof("players.gs"), shortplayers);
  EXPECT_EQ(bytesof("objects.gs"), objectsimage(game));
}

TEST_F(Whole, AppliesTheChangeToTheFilesAsAnotherProcessLeftThem) {
  Tables view;
  store.refresh(view).ignore();
  // Another process commits after this view was read.
  Store other(disk, dir.path().string());
  Tables later = sampletables(2);
  ASSERT_TRUE(commitrecords(other, later).ok());

  int killsseen = -1;
  ASSERT_TRUE(store.rewrite(view, [&](Tables& t) {
                killsseen = t.player[3].kills;
                t.player[3].moves = 7;
              }).ok());
  EXPECT_EQ(killsseen, later.player[3].kills);
  later.player[3].moves = 7;
  EXPECT_EQ(bytesof("players.gs"), playersimage(later));
  EXPECT_EQ(bytesof("objects.gs"), objectsimage(later));
  EXPECT_EQ(bytesof("squel.gs"), squelsimage(later));
}

}  // namespace
}  // namespace grimstay
