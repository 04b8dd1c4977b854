// The gsadmin program on real games: one that initgs set up, and games with
// doors running on them. Changes made while a door is in the hotel reach the
// door at its next cycle, and nothing the door does is lost; the list of
// visits follows doors that leave and doors that are killed.
#include <gtest/gtest.h>
#include <signal.h>

#include <ctime>
#include <filesystem>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "common/visits.h"
#include "tests/admin_fixture.h"
#include "tests/support/dropfiles.h"
#include "tests/support/process.h"
#include "tests/support/steps.h"

namespace grimstay {
namespace {

// Runs the built gsadmin and door programs as child processes on a game in a temporary directory,
// and judges them by exit status, printed text and the bytes of the data files. The fixture writes
// known tables to disk; a test then types a door to a known prompt, runs gsadmin to its end while
// the door waits there, and lets the door go on. Tests that change the game build the expected
// tables from the starting ones and compare the files once the door has ended, so its last writes
// count too.
struct Ran {
  int status;
  std::string out, errors;
};

// The directory is the one the program starts in, which is how it finds the game when no --dir is
// given.
Ran gsadmin(const std::vector<std::string>& args, const std::string& directory) {
  std::vector<std::string> argv = {GSADMIN_BINARY};
  argv.insert(argv.end(), args.begin(), args.end());
  Process program(argv, directory);
  // Waiting comes first so that the output and errors read next are complete and any change is
  // already on disk.
  const int status = program.wait();
  return {status, program.output(), program.errors()};
}

// Day of the month, 1 to 31, in local time. SetUp stores it as the players' day so that a door
// does not hand out a new day's moves, which would upset the move counts expected below.
int today() {
  const std::time_t now = std::time(nullptr);
  // std::localtime, which every host has: the tests run on one thread.
  return std::localtime(&now)->tm_mday;
}

std::int64_t seconds() { return static_cast<std::int64_t>(std::time(nullptr)); }

TEST(AdminProgram, ListsAndChecksAGameThatInitgsSetUp) {
  TempDir dir;
  // A fatal failure inside a helper ends just the helper; the macro ends the test as well, so
  // gsadmin is not run on a half-made game.
  ASSERT_NO_FATAL_FAILURE(makefreshgame(dir.path()));
  const Ran list = gsadmin({"list"}, dir.path().string());
  EXPECT_EQ(list.status, 0) << list.errors;
  EXPECT_TRUE(list.out.starts_with("SLOT  NAME        ROOM")) << list.out;
  // The leading newline ties the match to the start of a row.
  EXPECT_NE(list.out.find("\n   0  Big Bomber  "), std::string::npos) << list.out;
  EXPECT_NE(list.out.find("\n   1  Red Ryder   "), std::string::npos) << list.out;
  // Started in "/", so nothing but --dir can lead it to the game.
  const Ran check = gsadmin({"--dir", dir.path().string(), "check"}, "/");
  EXPECT_EQ(check.status, 0) << check.out << check.errors;
  EXPECT_EQ(check.out, "no problem found\n");
  const Ran scores = gsadmin({"scores", "--output", dir.file("scores.txt")}, dir.path().string());
  EXPECT_EQ(scores.status, 0) << scores.errors;
  EXPECT_NE(readbytes(dir.file("scores.txt")).find("   0  Big Bomber"), std::string::npos);
}

TEST(AdminProgram, SaysWhereNoGameIsSetUpAndEndsWithStatus2) {
  TempDir dir;
  const Ran list = gsadmin({"list"}, dir.path().string());
  EXPECT_EQ(list.status, 2);
  // The reason goes to the error stream alone, so a reader of the list gets nothing he could take
  // for a row.
  EXPECT_EQ(list.out, "");
  EXPECT_EQ(list.errors, "gsadmin: " + dir.path().string() + " holds no path.gs; run initgs in " +
                             dir.path().string() + " to set up the game\n");
}

// A game with doors: Alice (slot 2), Bob (slot 3) and Carl (slot 4) stand in
// the Lobby, Alice hunting Carl, who carries a flamethrower (#33); everyone
// has had today's moves.
class WithDoors : public testing::Test {
 protected:
  // The order matters: addplayer clears the whole record, so Carl must be added before give counts
  // the flamethrower in his weop, and the files are written last, from the finished tables.
  void SetUp() override {
    start = smallgame();
    addplayer(start, 4, "Carl", 10, 0, 2);
    give(start, 33, 4);
    start.player[2].target = 4;
    for (int slot = 0; slot < 5; ++slot) {
      start.player[slot].day = static_cast<std::int16_t>(today());
      start.player[slot].moves = 50;
    }
    game = std::make_unique<GameOnDisk>(start);
  }

  // The game directory, which holds path.gs, not the data directory below it.
  std::string root() const { return game->dir.path().string(); }

  // Starts a door and returns while it runs. The drop file is named after the caller, so two doors
  // in one test do not overwrite each other's.
  std::unique_ptr<Process> door(const std::string& name, int node) {
    const std::string drop = game->dir.file(name + ".txt");
    writebytes(drop, chaindropfile(name, 10, 0));
    return std::make_unique<Process>(
        std::vector<std::string>{GRIMSTAY_BINARY, "--node=" + std::to_string(node), drop}, root());
  }

  // Answers the pauses in the order the door prints them, so it needs a door that was just started
  // and has been sent nothing.
  static void tomenu(Process& p) {
    answer(p, "Hit return to continue>>>>>>>>>", "\r");
    answer(p, "Hit Enter>>>", "\r");  // the top killers: Big Bomber and Alice have kills
    see(p, "Your Choice>>>");
  }

  // Goes through tomenu itself, so it must not be called on a door already at the menu. On return
  // the room has been drawn and the door waits for a key, which is the moment the tests change the
  // game.
  static void tohotel(Process& p) {
    tomenu(p);
    p.write("7");
    see(p, "You are in  Lobby");
    see(p, "Command>>");
  }

  // A key that is no command: the next cycle draws the room again.
  static std::string nextcycle(Process& p) {
    p.write("x");
    answer(p, "That is not a command\r\n Hit enter ", "\r");
    // Cuts off what was drawn before; a search of the whole output would still find names from
    // earlier cycles.
    const std::size_t from = p.output().size();
    see(p, "Command>>");
    return p.output().substr(from);
  }

  // Goes from the hotel to the menu and out. Once wait returns the door can write no more, so the
  // files may be compared.
  static void leave(Process& p) {
    p.write("q");
    answer(p, "Your Choice>>>", "8");
    see(p, "Thanks for Playing....");
    EXPECT_EQ(p.wait(), 0) << p.errors();
  }

  Ran admin(const std::vector<std::string>& args) { return gsadmin(args, root()); }

  // The tables as first written. Tests copy them and change the copy, so they stay the base for
  // what is expected.
  Tables start;
  std::unique_ptr<GameOnDisk> game;
};

TEST_F(WithDoors, ARenameReachesTheDoorAtItsNextCycleAndTheDoorsStepIsKept) {
  auto alice = door("Alice", 1);
  tohotel(*alice);
  // The old name must be seen first, or its absence later would prove nothing.
  EXPECT_NE(alice->output().find("Bob is here!!!!"), std::string::npos);
  const Ran renamed = admin({"rename", "Bob", "Robert"});
  EXPECT_EQ(renamed.status, 0) << renamed.errors;
  EXPECT_EQ(renamed.out, "slot 3 renamed from \"Bob\" to \"Robert\"\n");
  const std::string cycle = nextcycle(*alice);
  EXPECT_NE(cycle.find("Robert is here!!!!"), std::string::npos) << cycle;
  EXPECT_EQ(cycle.find("Bob is here"), std::string::npos) << cycle;
  // One step north goes from room 10 to room 11 and costs one of the 50 moves, so the door writes
  // its tables after the rename.
  alice->write("n");
  see(*alice, "You are in  South Main Hall");
  see(*alice, "You have 49 moves left");
  leave(*alice);

  // The name comes from gsadmin, the room and moves from the door. If either wrote back stale
  // records, the other's change would be missing here.
  Tables expected = start;
  nameslot(expected.player[3], "Robert");
  expected.player[2].location = 11;
  expected.player[2].moves = 49;
  EXPECT_TRUE(samebytes(game->images(), playersimage(expected) + "|" + objectsimage(expected) + "|" +
                                            squelsimage(expected)));
}

TEST_F(WithDoors, ADeleteReachesTheDoorAtItsNextCycleWhoseCallerHuntsANewTarget) {
  auto alice = door("Alice", 1);
  tohotel(*alice);
  EXPECT_NE(alice->output().find("Carl is here!!!!"), std::string::npos);

  const Ran refused = admin({"delete", "Alice"});
  EXPECT_EQ(refused.status, 2);
  EXPECT_EQ(refused.errors, "gsadmin: cannot delete slot 2 (Alice) while his visit runs (see gsadmin online); try "
                            "again when he has left; nothing was changed\n");

  // The clock is read on both sides of the run, because the second that seeded the draw lies
  // somewhere between.
  const std::int64_t from = seconds();
  const Ran deleted = admin({"delete", "Carl"});
  const std::int64_t to = seconds();
  EXPECT_EQ(deleted.status, 0) << deleted.errors;
  EXPECT_TRUE(deleted.out.starts_with("slot 4 (Carl) deleted; what he carried lies in room 10 (objects 33); slot 2 "
                                      "now hunts slot "))
      << deleted.out;
  const std::string cycle = nextcycle(*alice);
  EXPECT_EQ(cycle.find("Carl is here"), std::string::npos) << cycle;
  EXPECT_NE(cycle.find("flamethrower #33"), std::string::npos) << cycle;

  // The new target: the game's draw among slots 0 to 3 below the freed
  // slot, seeded from the clock at the delete; Alice's own slot gives slot 0.
  const int target = game->tables().player[2].target;
  std::set<int> possible;
  // Repeats the draw for each second in question. The seed is the low 16 bits: second 70000 would
  // give 4464. A draw of 1 means slot 1; a draw of 2 is Alice herself and becomes 0.
  for (std::int64_t second = from; second <= to; ++second) {
    Random random;
    random.seed(static_cast<std::uint32_t>(second & 0xffff));
    const int r = random.next() % 4;
    possible.insert(r == 2 ? 0 : r);
  }
  EXPECT_TRUE(possible.count(target)) << target;
  alice->write("i");
  see(*alice, "An Urge to Kill " + textof(start.player[target].playername));
  answer(*alice, "Hit Enter to Continue", "\r");
  answer(*alice, "Command>>", "t");
  answer(*alice, "What is the number of the object to take?", "33\r");
  // The prompt shows that the take is finished before the door is told to leave.
  see(*alice, "Command>>");
  leave(*alice);

  Tables expected = start;
  expected.player[4] = PLAYER{};
  expected.player[2].target = static_cast<std::int16_t>(target);
  // A location is a slot number while an object is carried. Its select is already 1 in the
  // starting tables, so just the location and Alice's weop differ.
  expected.object[33].location = 2;
  expected.player[2].weop = 1;
  // The new target is alive whenever his hunter is in the hotel.
  expected.player[target].status = 1;
  EXPECT_TRUE(samebytes(game->images(), playersimage(expected) + "|" + objectsimage(expected) + "|" +
                                            squelsimage(expected)));
  const Ran check = admin({"check"});
  EXPECT_EQ(check.status, 0) << check.out;
}

TEST_F(WithDoors, OnlineShowsTheVisitsRunningNowAndNeitherOneThatLeftNorOneThatWasKilled) {
  auto alice = door("Alice", 1);
  auto bob = door("Bob", 2);
  tomenu(*alice);
  tomenu(*bob);
  Ran online = admin({"online"});
  EXPECT_EQ(online.status, 0) << online.errors;
  const std::vector<std::string> lines = [&] {
    std::vector<std::string> out;
    // Takes the text up to each newline; a last piece without one would be left out and fail the
    // count below.
    for (std::size_t at = 0, end; (end = online.out.find('\n', at)) != std::string::npos; at = end + 1) {
      out.push_back(online.out.substr(at, end - at));
    }
    return out;
  }();
  // A heading and one row for each door. It must be fatal, as the rows are indexed next.
  ASSERT_EQ(lines.size(), 3u) << online.out;
  EXPECT_TRUE(lines[0].starts_with("NODE")) << online.out;
  // Numbers may be padded on the left; the time is 25 characters, as in ten for the date, a T,
  // eight for the time and six for the offset.
  const auto visit = [](int node, int pid, const std::string& rest) {
    return std::regex("^ +" + std::to_string(node) + " +" + std::to_string(pid) + " +" + rest + "  [0-9T:+-]{25}$");
  };
  EXPECT_TRUE(std::regex_match(lines[1], visit(1, alice->pid(), "2  Alice  10 Lobby"))) << online.out;
  EXPECT_TRUE(std::regex_match(lines[2], visit(2, bob->pid(), "3  Bob    10 Lobby"))) << online.out;

  // Bob is still at the menu, so leave, which first quits the hotel, does not fit here.
  bob->write("8");
  see(*bob, "Thanks for Playing....");
  EXPECT_EQ(bob->wait(), 0);
  online = admin({"online"});
  EXPECT_NE(online.out.find("  Alice  "), std::string::npos) << online.out;
  EXPECT_EQ(online.out.find("  Bob  "), std::string::npos) << online.out;

  const std::string mark = game->data(visitmarkname(alice->pid()));
  ASSERT_TRUE(std::filesystem::exists(mark));
  const int pid = alice->pid();
  // SIGKILL cannot be caught, so the door gets no chance to remove its mark.
  alice->signal(SIGKILL);
  EXPECT_EQ(alice->wait(), -SIGKILL);
  ASSERT_TRUE(std::filesystem::exists(mark)) << "a killed door leaves its mark";
  // Listing also clears up: this run finds the mark without a living door, removes it and logs
  // that, as checked below.
  online = admin({"online"});
  EXPECT_EQ(online.status, 0) << online.errors;
  EXPECT_EQ(online.out, "nobody is playing now\n");
  EXPECT_FALSE(std::filesystem::exists(mark));
  EXPECT_NE(game->log().find(" gsadmin stale visit pid=" + std::to_string(pid) + " node=1 slot=2 alias=\"Alice\" removed\n"),
            std::string::npos)
      << game->log();
}

}  // namespace
}  // namespace grimstay
