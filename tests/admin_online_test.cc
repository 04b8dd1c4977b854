// The visits running now, from the doors' marks in the data directory: a
// mark held by its door is a running visit; one that nobody holds belongs to
// a visit that ended and is removed.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "admin/online.h"
#include "common/visits.h"
#include "tests/admin_fixture.h"

namespace grimstay {
namespace {

class Marks : public testing::Test {
 protected:
  // A door's mark as the door makes it: held, with its line.
  std::unique_ptr<FileLock> mark(int pid, const VisitMark& visit) {
    auto held = disk.markfile(game.data(visitmarkname(pid)), FileMode{0644, std::nullopt});
    EXPECT_TRUE(held.ok());
    EXPECT_TRUE((*held)->setcontents(marktext(visit)).ok());
    return std::move(*held);
  }

  Visits visits() {
    auto found = findvisits(disk, game.datadir());
    EXPECT_TRUE(found.ok()) << found.status().message();
    return found.ok() ? *found : Visits{};
  }

  bool there(int pid) const { return std::filesystem::exists(game.data(visitmarkname(pid))); }

  GameOnDisk game;
  SystemFileSystem disk;
  Tables tables = smallgame();
};

TEST_F(Marks, NobodyPlaysWithoutMarks) {
  EXPECT_EQ(listvisits(tables, visits()), "nobody is playing now\n");
}

TEST_F(Marks, AHeldMarkIsARunningVisitShownByNodeWithTheRoomOfItsSlot) {
  auto second = mark(4242, {2, 3, 1'800'000'000, "Bob"});
  auto first = mark(777, {1, knoslot, 1'800'000'100, "New \x1b[2Jcomer"});
  const Visits found = visits();
  ASSERT_EQ(found.running.size(), 2u);
  EXPECT_TRUE(found.ended.empty());
  EXPECT_EQ(playingslots(found), (std::set<int>{3, knoslot}));
  const std::string since1 = isotime(1'800'000'100), since2 = isotime(1'800'000'000);
  EXPECT_EQ(listvisits(tables, found), "NODE   PID  SLOT  ALIAS             ROOM            SINCE\n"
                                       "   1   777    40  New \\x1b[2Jcomer  not registered  " + since1 + "\n"
                                       "   2  4242     3  Bob               10 Lobby        " + since2 + "\n");
  EXPECT_TRUE(there(777) && there(4242));
}

TEST_F(Marks, AMarkNobodyHoldsIsAVisitThatEndedAndIsRemoved) {
  auto running = mark(100, {1, 0, 1'800'000'000, "Big Bomber"});
  // A door killed: its lock ended with it, its mark stayed.
  mark(200, {2, 2, 1'800'000'000, "Alice"}).reset();
  // Files that are no marks are left alone.
  writebytes(game.data("grimstay.visit.x1"), "node=9 slot=9 since=0 alias=\"x\"\n");
  ASSERT_TRUE(there(200));
  const Visits found = visits();
  ASSERT_EQ(found.running.size(), 1u);
  EXPECT_EQ(found.running[0].pid, 100);
  ASSERT_EQ(found.ended.size(), 1u);
  EXPECT_EQ(found.ended[0].pid, 200);
  ASSERT_TRUE(found.ended[0].mark);
  EXPECT_EQ(found.ended[0].mark->alias, "Alice");
  EXPECT_FALSE(there(200));
  EXPECT_TRUE(there(100));
  EXPECT_TRUE(std::filesystem::exists(game.data("grimstay.visit.x1")));
  EXPECT_EQ(playingslots(found), std::set<int>{0});
}

TEST_F(Marks, AMarkItsDoorHasNotWrittenYetIsShownAsStarting) {
  auto held = disk.markfile(game.data(visitmarkname(55)), FileMode{0644, std::nullopt});
  ASSERT_TRUE(held.ok());
  const Visits found = visits();
  ASSERT_EQ(found.running.size(), 1u);
  EXPECT_FALSE(found.running[0].mark);
  EXPECT_TRUE(playingslots(found).empty());
  EXPECT_EQ(listvisits(tables, found), "NODE  PID  SLOT  ALIAS       ROOM  SINCE\n"
                                       "   ?   55     ?  (starting)  -     -\n");
}

}  // namespace
}  // namespace grimstay
