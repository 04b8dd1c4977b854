// Two BBS nodes running the door at once on one data directory: real door
// processes, interleaved step by step, and the data files checked byte for
// byte after both have left.
#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>

#include "common/map.h"
#include "common/log.h"
#include "common/store.h"
#include "platform/random.h"
#include "tests/support/images.h"
#include "tests/support/dropfiles.h"
#include "tests/support/process.h"
#include "tests/support/steps.h"
#include "tests/support/tempdir.h"

namespace grimstay {
namespace {

int dayofmonth() {
  const std::time_t now = std::time(nullptr);
  // std::localtime, which every host has: the tests run on one thread.
  return std::localtime(&now)->tm_mday;
}

std::int64_t seconds() { return static_cast<std::int64_t>(std::time(nullptr)); }

PLAYER& place(Tables& t, int slot, const char* name, int room, int target) {
  PLAYER& p = t.player[slot];
  p = PLAYER{};
  std::strcpy(p.playername, name);
  p.location = static_cast<std::int16_t>(room);
  p.target = static_cast<std::int16_t>(target);
  p.status = 1;
  p.used = 1;
  p.moves = 50;
  p.day = static_cast<std::int16_t>(dayofmonth());
  return p;
}

// The draws a clock-seeded generator gives for any second between two
// readings of the clock: the door seeds with the low 16 bits of the seconds.
std::set<int> draws(std::int64_t from, std::int64_t to, int modulo) {
  std::set<int> values;
  for (std::int64_t second = from; second <= to; ++second) {
    Random random;
    random.seed(static_cast<std::uint32_t>(second & 0xffff));
    values.insert(random.next() % modulo);
  }
  return values;
}

// A BBS door directory whose data directory holds a game laid out by the
// test: the two built-in players far away in rooms 1 and 2 (each other's
// targets), every object out of play in room 0 unless a test places it,
// and an empty squeal file. Everyone has had today's moves already.
class TwoNodes : public testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directory(datadir);
    writebytes(dir.file("path.gs"), datadir.string());
    place(start, 0, "Big Bomber", 1, 1);
    place(start, 1, "Red Ryder", 2, 0);
    for (int i = 1; i < kobjectcount; ++i) {
      OBJECT& o = start.object[i];
      std::strcpy(o.objname, i < 100 ? "pistol" : "flak jacket");
      o.type = i < 100 ? 0 : 1;
      o.ID = 1;
    }
  }

  // Writes the game as laid out.
  void lay() {
    writebytes(data("players.gs"), playersimage(start));
    writebytes(data("objects.gs"), objectsimage(start));
    writebytes(data("squel.gs"), squelsimage(start));
  }

  std::string data(const std::string& name) const { return (datadir / name).string(); }

  // The door started for a caller at his node, his drop file beside it.
  std::unique_ptr<Process> node(const std::string& name, int level = 10) {
    const std::string drop = dir.file(name + ".txt");
    writebytes(drop, chaindropfile(name, level, 0));
    return std::make_unique<Process>(std::vector<std::string>{GRIMSTAY_BINARY, drop}, dir.path().string());
  }

  // Title, then the top killers' prompt when anyone has a kill, then the menu.
  static void tomenu(Process& p, bool killers = false) {
    answer(p, "Hit return to continue>>>>>>>>>", "\r");
    if (killers) answer(p, "Hit Enter>>>", "\r");
    see(p, "Your Choice>>>");
  }

  static void leave(Process& p) {
    p.write("8");
    see(p, "Thanks for Playing....");
    EXPECT_EQ(p.wait(), 0) << p.errors();
  }

  // Both callers quit the hotel for the main menu and leave, in this order.
  static void quitandleave(Process& first, Process& second) {
    first.write("q");
    second.write("q");
    see(first, "Your Choice>>>");
    see(second, "Your Choice>>>");
    leave(first);
    leave(second);
  }

  // The three files as they are now, every one whole.
  Tables files() {
    EXPECT_EQ(readbytes(data("players.gs")).size(), 4141u);
    EXPECT_EQ(readbytes(data("objects.gs")).size(), 7562u);
    EXPECT_EQ(readbytes(data("squel.gs")).size(), 60u);
    Tables t;
    SystemFileSystem disk;
    const Loaded loaded = Store(disk, datadir.string()).load(t);
    EXPECT_TRUE(loaded.objects && loaded.players);
    return t;
  }

  void expectfiles(const Tables& expected) {
    const Tables now = files();
    for (int slot = 0; slot < kslotcount; ++slot) {
      EXPECT_EQ(imageof(now.player[slot]), imageof(expected.player[slot])) << "slot " << slot;
    }
    EXPECT_EQ(playersimage(now), playersimage(expected));
    EXPECT_EQ(objectsimage(now), objectsimage(expected));
    EXPECT_EQ(squelsimage(now), squelsimage(expected));
    EXPECT_EQ(strayfiles(), "");
  }

  std::string strayfiles() const {
    std::string stray;
    for (const auto& entry : std::filesystem::directory_iterator(datadir)) {
      const std::string name = entry.path().filename().string();
      if (name != "players.gs" && name != "objects.gs" && name != "squel.gs" && name != klockfile && name != klogfile) {
        stray += name + " ";
      }
    }
    return stray;
  }

  // Callers without a slot work on slot 40, which gets today's grant.
  static void unknowncallers(Tables& t) {
    t.player[knoslot].moves = 50;
    t.player[knoslot].day = static_cast<std::int16_t>(dayofmonth());
  }

  // What a registration in slot n with target t writes.
  PLAYER registered(const char* name, int target) {
    PLAYER p = PLAYER{};
    std::strcpy(p.playername, name);
    p.location = 10;
    p.target = static_cast<std::int16_t>(target);
    p.status = 1;
    p.moves = 50;
    p.day = static_cast<std::int16_t>(dayofmonth());
    p.used = 1;
    return p;
  }

  TempDir dir;
  std::filesystem::path datadir = dir.path() / "grimdir";
  Tables start;
};

// The number a door told its caller at registration, or -1.
int numbergiven(const Process& p) {
  const std::string said = "Your number is ";
  const auto at = p.output().find(said);
  return at == std::string::npos ? -1 : std::stoi(p.output().substr(at + said.size()));
}

TEST_F(TwoNodes, BothRegisterAtOnceAndAreGivenTwoSlotsThatBothStay) {
  lay();
  auto alice = node("Alice");
  auto bob = node("Bob");
  tomenu(*alice);
  tomenu(*bob);
  alice->write("3");
  bob->write("3");
  see(*alice, "Would You like to Register???");
  see(*bob, "Would You like to Register???");
  const std::int64_t from = seconds();
  alice->write("y");
  bob->write("y");
  see(*alice, "Enjoy your Stay");
  see(*bob, "Enjoy your Stay");
  const std::int64_t to = seconds();
  const int a = numbergiven(*alice), b = numbergiven(*bob);
  EXPECT_EQ(std::set<int>({a, b}), std::set<int>({2, 3})) << "each is told his own number";
  alice->write("\r");
  bob->write("\r");
  see(*alice, "Your Choice>>>");
  see(*bob, "Your Choice>>>");
  leave(*bob);
  leave(*alice);

  const Tables now = files();
  Tables expected = start;
  unknowncallers(expected);
  expected.player[a] = registered("Alice", now.player[a].target);
  expected.player[b] = registered("Bob", now.player[b].target);
  EXPECT_TRUE(draws(from, to, a).count(now.player[a].target)) << "drawn among the slots below his";
  EXPECT_TRUE(draws(from, to, b).count(now.player[b].target));
  expectfiles(expected);
}

// One caller sits at the main menu while another registers, walks and
// leaves; whichever leaves first, the sitting caller's farewell takes
// nothing back.
class IdleBeside : public TwoNodes, public testing::WithParamInterface<bool> {};

TEST_P(IdleBeside, TheIdleCallersFarewellKeepsWhatTheOtherDid) {
  const bool playerleavesfirst = GetParam();
  lay();
  auto idle = node("Red Ryder");
  tomenu(*idle);
  auto player = node("Carol");
  tomenu(*player);
  player->write("3");
  const std::int64_t from = seconds();
  answer(*player, "Would You like to Register???", "y");
  answer(*player, "Enjoy your Stay", "\r");
  const std::int64_t to = seconds();
  answer(*player, "Your Choice>>>", "7");
  answer(*player, "You have 50 moves left\r\n Command>>", "n");
  answer(*player, "You have 49 moves left\r\n Command>>", "q");
  see(*player, "Your Choice>>>");
  if (playerleavesfirst) {
    leave(*player);
    leave(*idle);
  } else {
    leave(*idle);
    leave(*player);
  }
  const Tables now = files();
  Tables expected = start;
  unknowncallers(expected);
  expected.player[2] = registered("Carol", now.player[2].target);
  expected.player[2].location = 11;  // the South Main Hall, north of the Lobby
  expected.player[2].moves = 49;
  EXPECT_TRUE(draws(from, to, 2).count(now.player[2].target));
  expectfiles(expected);
}

INSTANTIATE_TEST_SUITE_P(FarewellOrders, IdleBeside, testing::Bool(),
                         [](const auto& info) { return info.param ? "PlayerLeavesFirst" : "IdleCallerLeavesFirst"; });

// Alice and Bob are registered and stand in the Lobby with a pistol (#5)
// lying there.
class InTheLobby : public TwoNodes {
 protected:
  void SetUp() override {
    TwoNodes::SetUp();
    place(start, 2, "Alice", 10, 3);
    place(start, 3, "Bob", 10, 2);
    start.object[5].location = 10;
  }

  void enter(Process& p) {
    tomenu(p);
    p.write("7");
    see(p, "You are in  Lobby");
    see(p, "Command>>");
  }
};

TEST_F(InTheLobby, BothTakeOneObjectAndOnlyTheFirstGetsIt) {
  lay();
  auto alice = node("Alice");
  auto bob = node("Bob");
  enter(*alice);
  enter(*bob);
  EXPECT_NE(bob->output().find("pistol #5"), std::string::npos) << "Bob's room shows it";
  alice->write("t");
  answer(*alice, "What is the number of the object to take?", "5\r");
  see(*alice, "Command>>");
  bob->write("t");
  answer(*bob, "What is the number of the object to take?", "5\r");
  answer(*bob, "That object is not here!!! \r\n Hit Enter to continue", "\r");
  see(*bob, "Command>>");
  quitandleave(*alice, *bob);
  Tables expected = start;
  expected.object[5].location = 2;
  expected.object[5].select = 1;
  expected.player[2].weop = 1;
  expectfiles(expected);
}

TEST_F(InTheLobby, TwoCallersMeetAndSeeEachOtherAsTheyCome) {
  start.player[3].location = 11;  // Bob starts north of the Lobby
  lay();
  auto alice = node("Alice");
  auto bob = node("Bob");
  enter(*alice);
  EXPECT_EQ(alice->output().find("Bob is here"), std::string::npos);
  tomenu(*bob);
  bob->write("7");
  see(*bob, "You are in  South Main Hall");
  answer(*bob, "Command>>", "s");
  see(*bob, "You are in  Lobby");
  see(*bob, "Alice is here!!!!");
  see(*bob, "Command>>");
  // Alice's next screen shows Bob, come in since she last looked.
  alice->write("x");
  answer(*alice, "That is not a command\r\n Hit enter ", "\r");
  see(*alice, "Bob is here!!!!");
  quitandleave(*alice, *bob);
  Tables expected = start;
  expected.player[3].location = 10;
  expected.player[3].moves = 49;
  expectfiles(expected);
}

// Alice, with a pistol, kills her target Bob while Bob is in the hotel on
// his node; Bob learns of it at his next cycle and is revived where the kill
// left him. They stand in room 98, which a kill never draws, so Bob is
// always moved away.
TEST_F(InTheLobby, AKillOfACallerOnAnotherNodeIsToldAtHisNextCycle) {
  start.player[2].location = start.player[3].location = 98;
  start.object[5].location = 2;  // Alice carries the pistol
  start.object[5].select = 1;
  start.player[2].weop = 1;
  lay();
  auto alice = node("Alice");
  auto bob = node("Bob");
  tomenu(*alice);
  alice->write("7");
  see(*alice, "Bob is here!!!!");
  tomenu(*bob);
  bob->write("7");
  see(*bob, "Alice is here!!!!");
  see(*bob, "Command>>");
  answer(*alice, "Command>>", "k");
  answer(*alice, "1=Pistol,2=flamethrower,3=gas sprayer,4=knife??", "1");
  answer(*alice, "What player should I attack?(L for a list)", "3\r");
  see(*alice, "You killed them!!!!\r\n");
  const std::int64_t from = seconds();
  alice->write("\r");
  see(*alice, "Your new target is ");
  const std::int64_t to = seconds();
  alice->write("\r");
  see(*alice, "Command>>");
  // The new target: R mod 4 over slots 0 to 3, Alice's own slot giving slot 0.
  // When it is Bob again he is alive at once, and needs no revival.
  const Tables afterkill = files();
  const int target = afterkill.player[2].target;
  std::set<int> possible;
  for (int r : draws(from, to, 4)) possible.insert(r == 2 ? 0 : r);
  EXPECT_TRUE(possible.count(target)) << target;
  const bool revived = afterkill.player[3].status == 0;
  EXPECT_EQ(revived, target != 3);

  bob->write("i");  // any command: the cycle after it starts anew
  answer(*bob, "Hit Enter to Continue", "\r");
  see(*bob, "Somebody got to you while you roamed the Nightrest....you were killed!!!\r\n");
  if (revived) answer(*bob, "I am reviving you now....it is costing you 2 moves\r\n", "\r");
  const int room = afterkill.player[3].location;
  ASSERT_GE(room, 1);
  ASSERT_LE(room, 97) << "a killed player is moved to a room from 1 to 97";
  Tables rooms;
  buildmap(rooms.rooms);
  see(*bob, std::string("You are in  ") + rooms.rooms[room].roomname + "\r\n");
  see(*bob, revived ? "You have 48 moves left" : "You have 50 moves left");
  quitandleave(*alice, *bob);

  Tables expected = start;
  expected.player[2].kills = 1;
  expected.player[2].target = static_cast<std::int16_t>(target);
  expected.player[3].location = static_cast<std::int16_t>(room);
  expected.player[3].moves = revived ? 48 : 50;
  expectfiles(expected);
}

// Both Alice and Bob hunt Carl, who stands with them in room 98 and is
// nobody's caller; Alice's kill moves him away before Bob's attack.
TEST_F(InTheLobby, BothAttackOneVictimAndTheSecondFindsHimGone) {
  for (int slot : {2, 3}) {
    start.player[slot].location = 98;
    start.player[slot].target = 4;
    start.player[slot].weop = 1;
    start.object[slot + 3].location = static_cast<std::int16_t>(slot);  // pistols 5 and 6
    start.object[slot + 3].select = 1;
  }
  place(start, 4, "Carl", 98, 0);
  lay();
  auto alice = node("Alice");
  auto bob = node("Bob");
  for (Process* p : {alice.get(), bob.get()}) {
    tomenu(*p);
    p->write("7");
    see(*p, "Carl is here!!!!");
    answer(*p, "Command>>", "k");
    answer(*p, "1=Pistol,2=flamethrower,3=gas sprayer,4=knife??", "1");
    see(*p, "What player should I attack?(L for a list)");
  }
  alice->write("4\r");
  answer(*alice, "You killed them!!!!\r\n", "\r");
  answer(*alice, "Your new target is ", "\r");
  see(*alice, "Command>>");
  bob->write("4\r");
  answer(*bob, "They are not Here!!!\r\nHit any key to continue", "\r");
  see(*bob, "Command>>");
  quitandleave(*alice, *bob);
  const Tables now = files();
  EXPECT_EQ(now.player[2].kills, 1);
  EXPECT_EQ(now.player[3].kills, 0) << "the kill is counted once";
  EXPECT_EQ(now.player[4].status, 1) << "Bob's next cycle made his target alive again";
  EXPECT_NE(now.player[4].location, 98);
  EXPECT_EQ(now.player[3].moves, 50) << "Bob's attack cost nothing";
}

TEST_F(InTheLobby, BothSquealAndBothSquealsAreKeptNewestFirst) {
  start.nark[1] = SQUEL{1, 0, 1};
  start.nark[2] = SQUEL{0, 1, 55};
  lay();
  auto alice = node("Alice");
  auto bob = node("Bob");
  for (Process* p : {alice.get(), bob.get()}) {
    tomenu(*p);
    p->write("5");
    answer(*p, "3. Return to main menu", "2");
    answer(*p, "Would You like to Squeal on someone?", "y");
    answer(*p, "What player would you like to tell on(L for list)?", "1\r");
    see(*p, "What room are they in?(0 for list)\r\n");
  }
  alice->write("2\r");  // true: Red Ryder stands in room 2
  answer(*alice, "That was worth 2 moves!!!\r\n\r\n", "\r");
  bob->write("3\r");  // false
  answer(*bob, "This information is false!! You sneaky Devil!!\r\n", "\r");
  for (Process* p : {alice.get(), bob.get()}) {
    answer(*p, "3. Return to main menu", "3");
    see(*p, "Your Choice>>>");
    leave(*p);
  }
  Tables expected = start;
  expected.nark[1] = SQUEL{0, 1, 3};
  expected.nark[2] = SQUEL{1, 1, 2};
  expected.nark[3] = start.nark[1];
  expected.nark[4] = start.nark[2];
  expected.player[2].moves = 52;
  expected.player[2].stop = 1;
  expected.player[3].moves = 49;
  expectfiles(expected);
}

// Slots 0 to 38 are taken; two callers try for the last one at once.
TEST_F(TwoNodes, TheLastFreeSlotGoesToOneCallerAndTheOtherIsToldThereAreTooMany) {
  for (int slot = 2; slot < 39; ++slot) place(start, slot, ("Player " + std::to_string(slot)).c_str(), 30, 0);
  lay();
  auto alice = node("Alice");
  auto bob = node("Bob");
  for (Process* p : {alice.get(), bob.get()}) {
    tomenu(*p);
    p->write("3");
    see(*p, "Would You like to Register???");
  }
  alice->write("y");
  bob->write("y");
  // One registers in slot 39; the other is told and leaves through the farewell.
  auto shows = [](const Process& p, const char* text) { return p.output().find(text) != std::string::npos; };
  for (int waited = 0; waited < 200; ++waited) {
    if ((shows(*alice, "Enjoy your Stay") || shows(*alice, "Too Many Players")) &&
        (shows(*bob, "Enjoy your Stay") || shows(*bob, "Too Many Players"))) {
      break;
    }
    alice->waitfor("\x01", 25);  // reads what has come, finds nothing
    bob->waitfor("\x01", 25);
  }
  Process& winner = alice->output().find("Your number is 39") != std::string::npos ? *alice : *bob;
  Process& loser = &winner == alice.get() ? *bob : *alice;
  see(loser, "Too Many Players");
  loser.write("\r");
  see(loser, "Thanks for Playing....");
  EXPECT_EQ(loser.wait(), 0);
  winner.write("\r");
  see(winner, "Your Choice>>>");
  leave(winner);
  const Tables now = files();
  const std::string name = textof(now.player[39].playername);
  EXPECT_EQ(name, &winner == alice.get() ? "Alice" : "Bob");
  Tables expected = start;
  unknowncallers(expected);
  expected.player[39] = registered(name.c_str(), now.player[39].target);
  expectfiles(expected);
}

}  // namespace
}  // namespace grimstay
