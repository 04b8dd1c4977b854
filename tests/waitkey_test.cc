/*
 * Pins down the wait for a key: 100 idle seconds or a dropped line end it with an exception.
 * waitforkey hands the key back, while waitkey leaves it for the next read.
 */
#include <gtest/gtest.h>

#include "session/prompts.h"
#include "tests/support/game.h"

namespace grimstay {
namespace {

TEST(Waitkey, KeyAfter99SecondsLetsTheScreenGoOn) {
  TestGame game;
  game.console.idle(99).type("x");
  EXPECT_EQ(waitforkey(game.session), 'x');
}

TEST(Waitkey, OneHundredSecondsWithoutAKeyEndTheVisit) {
  TestGame game;
  // The two idle spells add up, 60 + 40 = 100, which just reaches the limit.
  game.console.idle(60).idle(40).type("x");
  EXPECT_THROW(waitkey(game.session), IdleTimeout);
}

TEST(Waitkey, TheWaitRunsFromThePromptNotFromTheLastKey) {
  TestGame game;
  // Together 180 seconds pass, but each wait sees only its own 90.
  game.console.idle(90).type("a").idle(90).type("b");
  EXPECT_EQ(waitforkey(game.session), 'a');
  EXPECT_EQ(waitforkey(game.session), 'b');
}

TEST(Waitkey, ClockSetBackDoesNotEndTheWait) {
  TestGame game;
  game.console.idle(-3600).type("x");
  EXPECT_EQ(waitforkey(game.session), 'x');
}

TEST(Waitkey, WaitingLeavesTheKeyUnread) {
  TestGame game;
  game.console.type("q");
  waitkey(game.session);
  EXPECT_EQ(game.console.output(), "");
  EXPECT_EQ(game.console.readkeyecho(), 'q');
}

TEST(Waitkey, HangUpWhileWaitingDropsTheLine) {
  TestGame game;
  EXPECT_THROW(waitkey(game.session), LineDropped);
}

}  // namespace
}  // namespace grimstay
