// Each kind of commit of the door with the power cut after each of its file
// calls in turn: the next process finds the game before the commit or after
// it, whole, and settles what the commit left; a finished commit survives.
// Also each read of a commit failing in turn.
#include <gtest/gtest.h>

#include <string>

#include "door/farewell.h"
#include "door/screens.h"
#include "game/screen.h"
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

const Commit kmove{"move", threeplayersfiles, [](FileSystem& disk, const std::function<void()>& begin) {
                     Visit v(disk);
                     v.playas(2);
                     v.console.type(lobbyexit()).type("q");
                     begin();
                     v.run([&] { hotel(v.session); });
                   }};

const Commit ktake{"take", threeplayersfiles, [](FileSystem& disk, const std::function<void()>& begin) {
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

const Commit kkill{"kill", killfiles, [](FileSystem& disk, const std::function<void()>& begin) {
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

const Commit kregistration{"registration", freshfiles, [](FileSystem& disk, const std::function<void()>& begin) {
                             Visit v(disk);
                             setalias(v.session.door, "Newbie");
                             v.console.type("y").type("\r");
                             begin();
                             v.run([&] { show(v.session, Screen::registration); });
                           }};

const Commit ksqueal{"squeal", threeplayersfiles, [](FileSystem& disk, const std::function<void()>& begin) {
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

const Commit kfarewell{"farewell", misshapenfiles, [](FileSystem& disk, const std::function<void()>& begin) {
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

const Commit ksquelcreation{"squel.gs created at start-up", withoutsquels,
                            [](FileSystem& disk, const std::function<void()>& begin) {
                              begin();
                              Visit v(disk);
                            }};

const Commit kcommits[] = {kmove, ktake, kkill, kregistration, ksqueal, kfarewell, ksquelcreation};

class EachCommit : public testing::TestWithParam<Commit> {};

TEST_P(EachCommit, PowerCutAfterAnyCallLeavesTheGameBeforeOrAfterItWhole) { sweeppowercuts(GetParam()); }

TEST_P(EachCommit, AReadFailingAnywhereFailsClosedOrSucceeds) { sweepreadfaults(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Kinds, EachCommit, testing::ValuesIn(kcommits), [](const testing::TestParamInfo<Commit>& info) {
  std::string name;
  for (const char* c = info.param.name; *c; ++c) {
    if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
  }
  return name;
});

}  // namespace
}  // namespace grimstay
