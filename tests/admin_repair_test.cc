// gsadmin repair: what was whole is untouched, and new targets are drawn by
// the game's rule (each damage and its mends: admin_damage_test.cc).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "admin/check.h"
#include "admin/players.h"
#include "admin/repair.h"
#include "tests/admin_fixture.h"

namespace grimstay {
namespace {

TEST(Repair, MendsNothingInAWholeGame) {
  Tables t = smallgame();
  const Tables before = t;
  Random random;
  FakeClock clock;
  EXPECT_EQ(linesof(repairrecords(t, random, clock)), std::vector<std::string>{});
  EXPECT_EQ(playersimage(t), playersimage(before));
  EXPECT_EQ(objectsimage(t), objectsimage(before));
  EXPECT_EQ(squelsimage(t), squelsimage(before));
}

TEST(Repair, DrawsANewTargetByTheGamesRuleFromTheClock) {
  for (std::int64_t second : {1'000'000, 1'000'001, 1'000'002, 1'234'567}) {
    Tables t = smallgame();
    t.player[3].target = 3;
    Tables drawn = t;
    Random expected;
    FakeClock clock;
    clock.now = second;
    seedfromclock(expected, clock);
    const std::int16_t target = drawnewtarget(drawn, 3, expected);
    Random random;
    const std::vector<Problem> mends = repairrecords(t, random, clock);
    EXPECT_EQ(t.player[3].target, target) << second;
    ASSERT_EQ(mends.size(), 1u);
    EXPECT_EQ(mends[0].line(), "players[3].target: 3 to " + std::to_string(target) +
                                   " (drawn by the game's rule among the players in play)");
  }
}

TEST(Repair, GivesAHunterWithNobodyToDrawTheSlotTheNextPlayerRegistersIn) {
  Tables t = smallgame();
  for (int slot = 1; slot < 4; ++slot) t.player[slot] = PLAYER{};
  t.object[30].select = 0;
  t.player[0].target = 300;
  Random random;
  FakeClock clock;
  EXPECT_EQ(linesof(repairrecords(t, random, clock)),
            std::vector<std::string>{"players[0].target: 300 to 1 (no slot; nobody else can be drawn yet)"});
  EXPECT_EQ(linesof(checkrecords(t)), std::vector<std::string>{});
}

}  // namespace
}  // namespace grimstay
