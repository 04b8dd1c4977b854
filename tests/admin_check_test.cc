// gsadmin check: a whole game found whole, the draw's own state no damage,
// and the files' sizes (the damaged records: admin_damage_test.cc).
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "admin/check.h"
#include "tests/admin_fixture.h"

namespace grimstay {
namespace {

const FileSizes kwhole{4141, 7562, 60};

TEST(Check, FindsNothingWrongInAWholeGame) {
  EXPECT_EQ(linesof(checkgame(smallgame(), kwhole)), std::vector<std::string>{});
}

TEST(Check, AMissingSquealFileIsNoProblem) {
  EXPECT_EQ(linesof(checkgame(smallgame(), FileSizes{4141, 7562, std::nullopt})), std::vector<std::string>{});
}

// The game's draw gives a new target among the slots in play below the
// first free one. A player for whom it has nobody keeps his old target until
// someone registers: that is the game's own state, not damage.
TEST(Check, AHunterWhomTheDrawHasNobodyToGiveKeepsAnyTarget) {
  Tables t = smallgame();
  for (int slot = 1; slot < 4; ++slot) t.player[slot] = PLAYER{};
  t.object[30].select = 0;
  EXPECT_EQ(linesof(checkrecords(t)), std::vector<std::string>{}) << "slot 0 alone, hunting free slot 1";
  t.player[0].target = 0;
  EXPECT_EQ(linesof(checkrecords(t)), std::vector<std::string>{}) << "slot 0 alone, hunting himself";
  // Slot 3 in play above the free slots 1 and 2 cannot be drawn for slot 0 either.
  addplayer(t, 3, "Bob", 10, 0, 0);
  EXPECT_EQ(linesof(checkrecords(t)), std::vector<std::string>{});
  t.player[0].target = 55;
  EXPECT_EQ(linesof(checkrecords(t)), std::vector<std::string>{"players[0].target: 55 is not a slot (0 to 40)"});
}

struct Sizes {
  FileSizes sizes;
  std::vector<std::string> found;
};

void PrintTo(const Sizes& c, std::ostream* out) {
  for (const auto& size : {c.sizes.players, c.sizes.objects, c.sizes.squels}) {
    *out << (size ? std::to_string(*size) : std::string("missing")) << ' ';
  }
}

class FileSize : public testing::TestWithParam<Sizes> {};

TEST_P(FileSize, IsCheckedAgainstTheRecordsItHolds) { EXPECT_EQ(linesof(checkfiles(GetParam().sizes)), GetParam().found); }

INSTANTIATE_TEST_SUITE_P(
    Files, FileSize,
    testing::Values(Sizes{{4141, 7562, 60}, {}}, Sizes{{4141, 7562, std::nullopt}, {}},
                    Sizes{{4040, 7562, 60}, {"players.gs: 4040 bytes, not 4141: the records it lacks read as empty"}},
                    Sizes{{4141, 7600, 60},
                          {"objects.gs: 7600 bytes, not 7562: the bytes past its last record are ignored"}},
                    Sizes{{4141, 7562, 0}, {"squel.gs: 0 bytes, not 60: the records it lacks read as empty"}},
                    Sizes{{std::nullopt, 0, 61},
                          {"players.gs: missing", "objects.gs: 0 bytes, not 7562: the records it lacks read as empty",
                           "squel.gs: 61 bytes, not 60: the bytes past its last record are ignored"}}));

}  // namespace
}  // namespace grimstay
