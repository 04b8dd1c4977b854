// gsadmin's checks, mends and JSON on data files damaged at random bytes,
// many times over with fixed seeds: repair always leaves a game that check
// finds whole, keeping the players in play; an export imports back exactly
// when check finds the records whole, and then to the same bytes.
#include <gtest/gtest.h>

#include <string>

#include "admin/check.h"
#include "admin/gamejson.h"
#include "admin/players.h"
#include "admin/repair.h"
#include "tests/admin_fixture.h"

namespace grimstay {
namespace {

// Rounds of each property: a JSON round trip costs far more than a repair.
constexpr int krepairrounds = 1000;
constexpr int kimportrounds = 250;

// A game whose file images have a few bytes overwritten at random, read as
// the store reads them.
Tables damaged(Random& random) {
  const Tables whole = smallgame();
  std::string images[3] = {playersimage(whole), objectsimage(whole), squelsimage(whole)};
  const int changes = 1 + random.next() % 12;
  for (int i = 0; i < changes; ++i) {
    std::string& image = images[random.next() % 3];
    const std::size_t at = static_cast<std::size_t>(random.next()) * 7919u % image.size();
    // Small numbers, as the fields' ranges are, or any byte at all.
    image[at] = static_cast<char>(random.next() % 2 ? random.next() % 5 : random.next() % 256);
  }
  Tables t;
  buildmap(t.rooms);
  const auto* players = reinterpret_cast<const unsigned char*>(images[0].data());
  for (int slot = 0; slot < kslotcount; ++slot) decode(t.player[slot], players + slot * kplayersize, kplayersize);
  const auto* objects = reinterpret_cast<const unsigned char*>(images[1].data());
  for (int n = 1; n < kobjectcount; ++n) decode(t.object[n], objects + (n - 1) * kobjectsize, kobjectsize);
  const auto* squels = reinterpret_cast<const unsigned char*>(images[2].data());
  for (int e = 1; e < knarkcount; ++e) decode(t.nark[e], squels + (e - 1) * ksquelsize, ksquelsize);
  return t;
}

TEST(Damage, RepairAlwaysLeavesAGameCheckFindsWholeAndKeepsThePlayersInPlay) {
  Random damage;
  damage.seed(2026);
  int mended = 0;
  for (int round = 0; round < krepairrounds; ++round) {
    Tables t = damaged(damage);
    bool wasinplay[ktakeableslots];
    for (int slot = 0; slot < ktakeableslots; ++slot) wasinplay[slot] = inplay(t, slot);
    const std::vector<Problem> found = checkrecords(t);
    Random random;
    FakeClock clock;
    clock.now = round;
    const std::vector<Problem> mends = repairrecords(t, random, clock);
    EXPECT_EQ(found.empty(), mends.empty()) << "round " << round;
    const std::vector<Problem> left = checkrecords(t);
    ASSERT_TRUE(left.empty()) << "round " << round << ": " << left.front().line();
    for (int slot = 0; slot < ktakeableslots; ++slot) {
      EXPECT_TRUE(!wasinplay[slot] || inplay(t, slot)) << "round " << round << ": slot " << slot;
    }
    // A second repair finds nothing left to mend.
    EXPECT_TRUE(repairrecords(t, random, clock).empty()) << "round " << round;
    if (!found.empty()) ++mended;
  }
  EXPECT_GT(mended, krepairrounds / 2) << "the damage is mostly of a kind check finds";
}

TEST(Damage, AnExportImportsBackExactlyWhenCheckFindsTheRecordsWhole) {
  Random damage;
  damage.seed(7);
  int imported = 0;
  for (int round = 0; round < kimportrounds; ++round) {
    const Tables t = damaged(damage);
    const Result<nlohmann::ordered_json> json = parsegame(exportgame(t).dump(2, ' ', true));
    ASSERT_TRUE(json.ok()) << "round " << round;
    Tables back = sampletables(1);
    const std::string other = playersimage(back) + objectsimage(back) + squelsimage(back);
    const Status problem = importgame(*json, back);
    const std::vector<Problem> found = checkrecords(t);
    if (found.empty()) {
      ASSERT_TRUE(problem.ok()) << "round " << round << ": " << problem.message();
      EXPECT_TRUE(samebytes(playersimage(back) + objectsimage(back) + squelsimage(back),
                            playersimage(t) + objectsimage(t) + squelsimage(t)))
          << "round " << round;
      ++imported;
    } else {
      ASSERT_FALSE(problem.ok()) << "round " << round;
      EXPECT_EQ(problem.message(), found.front().line()) << "round " << round;
      EXPECT_EQ(playersimage(back) + objectsimage(back) + squelsimage(back), other) << "round " << round;
    }
  }
  EXPECT_GT(imported, 0);
}

}  // namespace
}  // namespace grimstay
