#include <gtest/gtest.h>

#include <string>

#include "hotel/attack.h"
#include "tests/hotel_fixture.h"

namespace grimstay {
namespace {

// Registered players in slots 0 up to `count` - 1, all in room 5; the caller
// plays slot `me`, whose target is slot `target`.
class NewTarget : public testing::Test {
 protected:
  void registerplayers(int count) {
    for (int i = 0; i < count; ++i) game.addplayer(i, ("Player" + std::to_string(i)).c_str(), 5);
  }
  void play(int me, int target) {
    game.playas(me);
    game.session.self().target = static_cast<std::int16_t>(target);
  }
  int newtargetat(std::int64_t clock) {
    game.clock.now = clock;
    game.console.type("\r");
    newtarget(game.session);
    return game.session.self().target;
  }
  PLAYER& slot(int i) { return game.session.tables.player[i]; }

  TestGame game;
};

struct DrawCase {
  int me;
  int draw;      // where the draw over ten slots falls
  int expected;  // the new target
};

class Draws : public NewTarget, public testing::WithParamInterface<DrawCase> {};

TEST_P(Draws, NeverPickTheCaller) {
  registerplayers(10);
  play(GetParam().me, 9);
  EXPECT_EQ(newtargetat(clockfor(10, GetParam().draw)), GetParam().expected);
  EXPECT_EQ(game.console.output(), crlf("\n Your new target is Player" + std::to_string(GetParam().expected) + "\n") + "\r\n");
}

INSTANTIATE_TEST_SUITE_P(Slots, Draws,
                         testing::Values(DrawCase{7, 7, 5}, DrawCase{1, 1, 0}, DrawCase{0, 0, 1}, DrawCase{2, 2, 0},
                                         DrawCase{7, 4, 4}, DrawCase{0, 9, 9}, DrawCase{1, 0, 0}),
                         [](const testing::TestParamInfo<DrawCase>& info) {
                           return "caller_" + std::to_string(info.param.me) + "_draw_" + std::to_string(info.param.draw);
                         });

TEST_F(NewTarget, TheNewTargetIsAliveEvenIfItWasDead) {
  registerplayers(3);
  play(0, 1);
  slot(2).status = 0;
  EXPECT_EQ(newtargetat(clockfor(3, 2)), 2);
  EXPECT_EQ(slot(2).status, 1);
}

TEST_F(NewTarget, CountsTheSlotsBeforeTheFirstFreeOne) {
  registerplayers(10);
  slot(5) = PLAYER{};  // a gap: only slots 0 to 4 count
  play(7, 9);
  std::int64_t clock = 1'000'000;
  // A reading whose draw tells a count of 5 apart from 9 and 10.
  for (;; ++clock) {
    Random r;
    r.seed(static_cast<std::uint32_t>(clock & 0xffff));
    const int draw = r.next();
    if (draw % 5 != draw % 9 && draw % 5 != draw % 10) break;
  }
  Random r;
  r.seed(static_cast<std::uint32_t>(clock & 0xffff));
  EXPECT_EQ(newtargetat(clock), r.next() % 5);
}

TEST_F(NewTarget, WithEveryFreeSlotTakenTheDrawCoversAllForty) {
  registerplayers(40);
  play(0, 1);
  EXPECT_EQ(newtargetat(clockfor(40, 39)), 39);
}

TEST_F(NewTarget, OnlyTheLowSixteenBitsOfTheClockSeed) {
  registerplayers(40);
  play(0, 1);
  const std::int64_t clock = clockfor(40, 39);
  EXPECT_EQ(newtargetat(clock + 3 * 0x10000), 39);
}

// A damaged players.gs can leave the count without anybody but the caller:
// slot 0 without a location (a count of 0), or the caller alone in slot 0.
// He then keeps his target, made alive, and stays in the game.
struct DamagedCase {
  const char* name;
  int me;
  bool slot0free;
  bool slot1free;
};

class Damaged : public NewTarget, public testing::WithParamInterface<DamagedCase> {};

TEST_P(Damaged, KeepsTheTargetWhenTheCountHoldsNobodyElse) {
  registerplayers(6);
  if (GetParam().slot0free && GetParam().me != 0) slot(0).location = 0;
  if (GetParam().slot1free) slot(1).location = 0;
  play(GetParam().me, 4);
  slot(4).status = 0;
  for (std::int64_t clock : {std::int64_t{0}, std::int64_t{1'000'000}, clockfor(7, 3)}) {
    game.console.takeoutput();
    EXPECT_EQ(newtargetat(clock), 4);
    EXPECT_EQ(slot(4).status, 1);
    EXPECT_EQ(game.console.takeoutput(), crlf("\n Your new target is Player4\n") + "\r\n");
  }
}

INSTANTIATE_TEST_SUITE_P(Counts, Damaged,
                         testing::Values(DamagedCase{"CountOfZero", 3, true, false},
                                         DamagedCase{"CallerAloneInSlotZero", 0, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(NewTarget, ACountOfOneBesidesTheCallerDrawsThatOne) {
  registerplayers(6);
  slot(1).location = 0;
  play(3, 4);
  EXPECT_EQ(newtargetat(1'000'000), 0);
}

TEST_F(NewTarget, ADamagedTargetWithNobodyToDrawChangesNothing) {
  registerplayers(6);
  slot(0).location = 0;
  play(3, 500);
  newtarget(game.session);
  EXPECT_EQ(game.session.self().target, 500);
  EXPECT_EQ(game.console.output(), "");
}

}  // namespace
}  // namespace grimstay
