// Each kind of commit of the door with the power cut after each of its file
// calls in turn: the next process finds the game before the commit or after
// it, whole, and settles what the commit left; a finished commit survives.
// Also each read of a commit failing in turn.
#include <gtest/gtest.h>

#include <string>

#include "door/farewell.h"
#include "screens/screens.h"
#include "door/screen.h"
#include "hotel/attack.h"
#include "hotel/hotel.h"
#include "hotel/objects.h"
#include "tests/powercut_harness.h"

namespace grimstay {
namespace {

// Big Bomber (slot 0, room 20) and Red Ryder (slot 1, room 55) hunting each
// other, and Tester (slot 2) in the Lobby, room 10, where flamethrower #30 lies.
Tables threeplayers() {
  Tables t;
  addplayer(t, 0, "Big Bomber", 20).target = 1;
  addplayer(t, 1, "Red Ryder", 55).target = 0;
  addplayer(t, 2, "Tester", 10).target = 0;
  putobject(t, 30, "flamethrower", 0, 10);
  return t;
}

Files threeplayersfiles() { return gamefiles(threeplayers()); }

// The key of the first exit out of the Lobby.
std::string lobbyexit() {
  Tables t;
  buildmap(t.rooms);
  const ROOM& lobby = t.rooms[10];
  const std::pair<std::int16_t, const char*> exits[] = {{lobby.north, "n"}, {lobby.south, "s"}, {lobby.east, "e"},
                                                          {lobby.west, "w"},  {lobby.up, "u"},    {lobby.down, "d"}};
  for (const auto& [to, key] : exits) {
    if (to != 0) return key;
  }
  return "";
}

// A clock reading at which a new target's draw over n slots falls on slot r.
std::int64_t clockfor(int n, int r) {
  for (std::int64_t t = 1'000'000;; ++t) {
    Random draw;
    draw.seed(static_cast<std::uint32_t>(t & 0xffff));
    if (draw.next() % n == r) return t;
  }
}

const CommitKind kmove{"move", threeplayersfiles, [](FileSystem& disk, const std::function<void()>& begin) {
                     Visit v(disk);
                     v.playas(2);
                     v.console.type(lobbyexit()).type("q");
                     begin();
                     v.run([&] { hotel(v.session); });
                   }};

const CommitKind ktake{"take", threeplayersfiles, [](FileSystem& disk, const std::function<void()>& begin) {
                     Visit v(disk);
                     v.playas(2);
                     v.console.type("30\r");
                     begin();
                     v.run([&] { takeobject(v.session); });
                   }};

// Red Ryder in the Lobby with a pistol kills his target Big Bomber there;
// Slick (slot 2) is drawn as his new target.
Files killfiles() {
  Tables t;
  addplayer(t, 0, "Big Bomber", 10).target = 1;
  addplayer(t, 1, "Red Ryder", 10).target = 0;
  addplayer(t, 2, "Slick", 10).target = 1;
  putobject(t, 3, "pistol", 0, 1, 1);
  t.player[1].weop = 1;
  return gamefiles(t);
}

const CommitKind kkill{"kill", killfiles, [](FileSystem& disk, const std::function<void()>& begin) {
                     Visit v(disk);
                     v.playas(1);
                     v.clock.now = clockfor(3, 2);
                     v.console.type("1").type("0\r").type("\r").type("\r");
                     begin();
                     v.run([&] { attack(v.session); });
                   }};

// A fresh game's two built-in players; the caller has no slot yet.
Files freshfiles() {
  Tables t;
  addplayer(t, 0, "Big Bomber", 20).target = 1;
  addplayer(t, 1, "Red Ryder", 33).target = 0;
  return gamefiles(t);
}

const CommitKind kregistration{"registration", freshfiles, [](FileSystem& disk, const std::function<void()>& begin) {
                             Visit v(disk);
                             setalias(v.session.door, "Newbie");
                             v.console.type("y").type("\r");
                             begin();
                             v.run([&] { show(v.session, Screen::registration); });
                           }};

const CommitKind ksqueal{"squeal", threeplayersfiles, [](FileSystem& disk, const std::function<void()>& begin) {
                       Visit v(disk);
                       v.playas(2);
                       v.console.type("y").type("1\r").type("55\r").type("\r");
                       begin();
                       v.run([&] { writesqueal(v.session); });
                     }};

// players.gs cut short and objects.gs with bytes past its last record: the
// farewell's save writes all three whole.
Files misshapenfiles() {
  Files files = threeplayersfiles();
  files[ingame(kplayersfile)]->resize(4100);
  *files[ingame(kobjectsfile)] += "tail";
  return files;
}

const CommitKind kfarewell{"farewell", misshapenfiles, [](FileSystem& disk, const std::function<void()>& begin) {
                         Visit v(disk);
                         v.playas(2);
                         begin();
                         v.run([&] { farewell(v.session, true); });
                       }};

Files withoutsquels() {
  Files files = threeplayersfiles();
  files[ingame(ksquelfile)] = std::nullopt;
  return files;
}

const CommitKind ksquelcreation{"squel.gs created at start-up", withoutsquels,
                            [](FileSystem& disk, const std::function<void()>& begin) {
                              begin();
                              Visit v(disk);
                            }};

// The game after Tester took #30 in the Lobby.
Tables taken() {
  Tables t = threeplayers();
  t.object[30].select = 1;
  t.object[30].location = 2;
  t.player[2].weop = 1;
  return t;
}

// Tester's take of #30 broken off once its journal was in place: players.gs
// and objects.gs are old, their new images wait beside them; pistol #31
// lies in the Lobby too.
Files brokentakefiles() {
  Tables before = threeplayers(), after = taken();
  putobject(before, 31, "pistol", 0, 10);
  putobject(after, 31, "pistol", 0, 10);
  Files files = gamefiles(before);
  files[ingame("players.gs.BROKEN")] = playersimage(after);
  files[ingame("objects.gs.BROKEN")] = objectsimage(after);
  files[ingame(kjournalfile)] =
      journaltext({{"players.gs.BROKEN", kplayersfile}, {"objects.gs.BROKEN", kobjectsfile}});
  return files;
}

// The next visit after it takes #31.
const CommitKind ktakeafterbrokentake{"take after a broken take", brokentakefiles,
                                  [](FileSystem& disk, const std::function<void()>& begin) {
                                    begin();
                                    Visit v(disk);
                                    v.playas(2);
                                    v.console.type("31\r");
                                    v.run([&] { takeobject(v.session); });
                                  }};

const CommitKind kcommits[] = {kmove,   ktake,     kkill,          kregistration,
                           ksqueal, kfarewell, ksquelcreation, ktakeafterbrokentake};

class EachCommit : public testing::TestWithParam<CommitKind> {};

TEST_P(EachCommit, PowerCutAfterAnyCallLeavesTheGameBeforeOrAfterItWhole) { sweeppowercuts(GetParam()); }

TEST_P(EachCommit, AReadFailingAnywhereFailsClosedOrSucceeds) { sweepreadfaults(GetParam(), false); }

TEST_P(EachCommit, AFileThatCannotBeReadFromSomeReadOnFailsClosedOrSucceeds) { sweepreadfaults(GetParam(), true); }

INSTANTIATE_TEST_SUITE_P(Kinds, EachCommit, testing::ValuesIn(kcommits), [](const testing::TestParamInfo<CommitKind>& info) {
  std::string name;
  for (const char* c = info.param.name; *c; ++c) {
    if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
  }
  return name;
});

// Fails, with an I/O error, the replace onto one path, or every read of one.
class FailingPath : public ForwardingFileSystem {
 public:
  FailingPath(FileSystem& inner, std::string replaced, std::string read)
      : ForwardingFileSystem(inner), replaced_(std::move(replaced)), read_(std::move(read)) {}
  Status replacefile(const std::string& from, const std::string& to) override {
    return to == replaced_ ? Status::error(to, "Input/output error") : inner_.replacefile(from, to);
  }
  Result<std::string> readraw(const std::string& path, std::size_t max) override {
    return path == read_ ? Status::error(path, "Input/output error") : inner_.readraw(path, max);
  }

 private:
  std::string replaced_, read_;
};

// Tester's take of #30, whose rename onto objects.gs fails; then a visit that
// cannot read the journal and saves at its farewell; then a plain visit.
TEST(TwoFaults, ATakeWhoseSecondRenameFailsThenAVisitThatCannotReadTheJournalLeaveOneGame) {
  PowercutFileSystem fs;
  install(fs, threeplayersfiles());
  {
    FailingPath renamefails(fs, ingame(kobjectsfile), "");
    Visit v(renamefails);
    v.playas(2);
    v.console.type("30\r");
    v.run([&] { takeobject(v.session); });
  }
  ASSERT_TRUE(fs.get(ingame(kjournalfile))) << "the take was to stop past its journal";
  {
    FailingPath journalunreadable(fs, "", ingame(kjournalfile));
    Visit v(journalunreadable);
    v.playas(2);
    v.run([&] { farewell(v.session, true); });
  }
  Visit plain(fs);
  plain.playas(2);
  plain.run([&] { farewell(plain.session, true); });
  const Tables before = threeplayers(), after = taken();
  const std::string players = fs.get(ingame(kplayersfile)).value_or(""),
                    objects = fs.get(ingame(kobjectsfile)).value_or("");
  const bool untaken = players == playersimage(before) && objects == objectsimage(before);
  const bool took = players == playersimage(after) && objects == objectsimage(after);
  EXPECT_TRUE(untaken || took) << "players.gs " << (players == playersimage(after) ? "new" : "old") << ", objects.gs "
                               << (objects == objectsimage(after) ? "new" : "old");
  EXPECT_TRUE(leftovers(fs).empty());
}

// The log past its size limit, moved aside by the next line: at no cut is a
// line that was in it lost, nor a data file touched.
TEST(LogRotation, APowerCutAnywhereKeepsTheOldLogWhole) {
  const std::string full(klogsize, 'x'), older = "older lines\n";
  const Files game = threeplayersfiles();
  auto runto = [&](PowercutFileSystem& fs, int k) {
    install(fs, game);
    fs.put(ingame(klogfile), full);
    fs.put(ingame(koldlogfile), older);
    try {
      Visit v(fs);
      v.session.log.begin(1, "Tester");
      fs.cutafter(k);
      v.session.log.write("event");
    } catch (const PowerCut&) {
    }
  };
  int calls = 0;
  {
    PowercutFileSystem fs;
    runto(fs, 0);
    calls = fs.callcount();
    ASSERT_EQ(fs.get(ingame(koldlogfile)), full) << "the log was to be moved aside";
  }
  Failures failures;
  for (int k = 1; k <= calls; ++k) {
    PowercutFileSystem fs;
    runto(fs, k);
    const PowercutFileSystem::Contents stopped = fs.contents();
    for (const auto& [kept, keeping] : keepings(fs.pendingchanges())) {
      fs.restore(stopped);
      fs.powercut(kept);
      const std::string log = fs.get(ingame(klogfile)).value_or(""), old = fs.get(ingame(koldlogfile)).value_or("");
      const bool moved = old == full, stayed = log.starts_with(full) && old == older;
      const std::string where = "cut after call " + std::to_string(k) + keeping;
      if (!moved && !stayed) {
        failures.add(where, "grimstay.log " + std::to_string(log.size()) + " bytes, grimstay.log.1 " +
                                std::to_string(old.size()));
      }
      if (gamenow(fs) != game) failures.add(where, "a data file changed");
    }
  }
  failures.expectnone("log rotation");
}

}  // namespace
}  // namespace grimstay
