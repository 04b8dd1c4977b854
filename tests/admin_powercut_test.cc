// gsadmin's commits of a whole game, import and repair, with the power cut
// after each of their file calls in turn, and with each of their reads
// failing in turn: the next process finds the game before or after, whole.
#include <gtest/gtest.h>

#include <string>

#include "admin/gamejson.h"
#include "tests/admin_fixture.h"
#include "tests/powercut_harness.h"

namespace grimstay {
namespace {

// Three players of a game in progress, and an export of another game beside it.
Files importfiles() {
  Tables now;
  addplayer(now, 0, "Big Bomber", 20).target = 1;
  addplayer(now, 1, "Red Ryder", 55).target = 0;
  Files files = gamefiles(now);
  files["/bbs/game.json"] = exportgame(smallgame()).dump(2);
  return files;
}

// A game with problems to mend: players.gs cut short, a weapon count wrong,
// an object carried by a free slot.
Files damagedfiles() {
  Tables damaged = smallgame();
  damaged.player[2].weop = 1;
  damaged.object[50].select = 1;
  damaged.object[50].location = 30;
  Files files = gamefiles(damaged);
  files[ingame(kplayersfile)]->resize(4100);
  return files;
}

// gsadmin run on the BBS directory, whose path.gs names the data directory.
std::function<void(FileSystem&, const std::function<void()>&)> gsadmin(std::vector<std::string> args) {
  return [args](FileSystem& disk, const std::function<void()>& begin) {
    FakeClock clock;
    std::vector<std::string> line = {"--dir", "/bbs"};
    line.insert(line.end(), args.begin(), args.end());
    begin();
    rungsadmin(line, clock, disk);
  };
}

const CommitKind kimport{"import", importfiles, gsadmin({"import", "/bbs/game.json"})};
const CommitKind krepair{"repair", damagedfiles, gsadmin({"repair"})};

class AdminCommit : public testing::TestWithParam<CommitKind> {};

TEST_P(AdminCommit, PowerCutAfterAnyCallLeavesTheGameBeforeOrAfterItWhole) { sweeppowercuts(GetParam()); }

TEST_P(AdminCommit, AReadFailingAnywhereFailsClosedOrSucceeds) {
  sweepreadfaults(GetParam(), false);
  sweepreadfaults(GetParam(), true);
}

INSTANTIATE_TEST_SUITE_P(Commands, AdminCommit, testing::Values(kimport, krepair),
                         [](const testing::TestParamInfo<CommitKind>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace grimstay
