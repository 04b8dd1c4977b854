// Eight nodes of a BBS running the door at once on one data directory, each
// caller pressing random keys until he leaves, round after round: start-up
// loads overlap other nodes' saves.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <random>
#include <regex>
#include <sstream>
#include <set>

#include "common/log.h"
#include "common/store.h"
#include "tests/support/datafiles.h"
#include "tests/support/dropfiles.h"
#include "tests/support/images.h"
#include "tests/support/process.h"
#include "tests/support/tempdir.h"
#include "tests/support/timing.h"

namespace grimstay {
namespace {

constexpr int knodes = 8;
constexpr int krounds = 4;

std::set<std::string> registered(const Tables& t) {
  std::set<std::string> names;
  for (const PLAYER& p : t.player) {
    if (p.used == 1) names.insert(textof(p.playername));
  }
  return names;
}

// One caller at his node: he answers the title and the menu so as to
// register, then presses random keys, each once the door has shown its
// answer to the last (or has shown nothing for a while), and at last hangs up.
class Caller {
 public:
  Caller(std::unique_ptr<Process> process, unsigned seed) : p_(std::move(process)), random_(seed) {}

  // Reads what the door has shown and perhaps types; false once it has ended.
  bool step() {
    p_->waitfor("\x01", 1);
    const std::int64_t now = nowms();
    if (p_->output().size() > seen_) {
      shown_ += p_->output().substr(seen_);
      seen_ = p_->output().size();
      lastoutput_ = now;
    }
    const bool settled = !shown_.empty() && now - lastoutput_ >= 3;
    // A door that shows nothing for a while gets a random key, but not on
    // the way to registration, where a busy door only answers late.
    const bool stuck = shown_.empty() && now - lastkey_ >= 20 && !registering_;
    if (!hungup_ && (settled || stuck)) {
      if (!registering_ || !answer()) typerandom();
      shown_.clear();
      lastkey_ = now;
    }
    status_ = p_->wait(0);
    return status_ == -1000;
  }

  int status() const { return status_; }
  const Process& process() const { return *p_; }
  // The number the door gave him at registration, or -1 when it gave none.
  int number() const {
    const std::string said = "Your number is ";
    const auto at = p_->output().find(said);
    return at == std::string::npos ? -1 : std::stoi(p_->output().substr(at + said.size()));
  }

 private:
  // Answers a prompt on the way to registration; false when none was shown.
  bool answer() {
    auto shows = [&](const char* text) { return shown_.find(text) != std::string::npos; };
    if (shows("Enjoy your Stay")) {
      registering_ = false;
      p_->write("\r");
    } else if (shows("Would You like to Register???")) {
      p_->write("y");
    } else if (shows("Your Choice>>>")) {
      // Back at the menu after key 3 without registering: play on.
      if (pressedthree_) return registering_ = false;
      pressedthree_ = true;
      p_->write("3");
    } else if (shows("Hit return to continue") || shows("Hit Enter")) {
      p_->write("\r");
    } else {
      return false;
    }
    return true;
  }

  void typerandom() {
    static const std::string keys = "12345670\r\r\r\ryYnNqQkKsSeEwWuUdDtTlLiI0123456789 -[]";
    if (keys_++ == 60) {
      p_->closeinput();
      hungup_ = true;
      return;
    }
    p_->write(std::string(1, keys[std::uniform_int_distribution<std::size_t>(0, keys.size() - 1)(random_)]));
  }

  std::unique_ptr<Process> p_;
  std::mt19937 random_;
  std::size_t seen_ = 0;
  std::string shown_;  // shown since the last key
  std::int64_t lastkey_ = 0;
  std::int64_t lastoutput_ = 0;
  bool registering_ = true;
  bool pressedthree_ = false;
  bool hungup_ = false;
  int keys_ = 0;
  int status_ = -1000;
};

class Soak : public testing::Test {
 protected:
  void SetUp() override {
    // A caller may type once more after his node has ended: that write fails, quietly.
    signal(SIGPIPE, SIG_IGN);
    for (const char* name : {"instruct.gs", "map1.gs", "map2.gs", "map3.gs", "map4.gs"}) {
      std::filesystem::copy_file(std::string(GRIMSTAY_SOURCE_DIR) + "/data/" + name, dir.file(name));
    }
    Process initgs({INITGS_BINARY}, dir.path().string());
    ASSERT_TRUE(initgs.waitfor("would you like to initialize?"));
    initgs.write("y");
    ASSERT_TRUE(initgs.waitfor("Hit return>>>"));
    initgs.write("\r");
    ASSERT_EQ(initgs.wait(), 0);
  }

  // Loads the data directory as a door would; fails the test if a file is
  // missing or not whole.
  Tables load() {
    Tables t;
    SystemFileSystem disk;
    Loaded loaded = Store(disk, datadir.string()).load(t);
    EXPECT_TRUE(loaded.objects && loaded.players);
    EXPECT_TRUE(loaded.unlocked.ok());
    EXPECT_TRUE(loaded.creatingsquels.ok());
    EXPECT_EQ(readbytes((datadir / "players.gs").string()).size(), 4141u);
    EXPECT_EQ(readbytes((datadir / "objects.gs").string()).size(), 7562u);
    EXPECT_EQ(readbytes((datadir / "squel.gs").string()).size(), 60u);
    return t;
  }

  // Reads the files as a node's start-up does, in the middle of the round:
  // whole, and holding every player registered before it. Returns whether
  // they were.
  bool probe(const std::set<std::string>& players) {
    InDirectory indata(datadir.string());
    SystemFileSystem disk;
    auto lock = Store(disk).lock(LockMode::shared);
    const std::string images[3] = {readbytes("players.gs"), readbytes("objects.gs"), readbytes("squel.gs")};
    if (images[0].size() != 4141 || images[1].size() != 7562 || images[2].size() != 60) return false;
    const std::set<std::string> now = registered(tablesof(images[0]));
    return std::includes(now.begin(), now.end(), players.begin(), players.end());
  }

  TempDir dir;
  std::filesystem::path datadir = dir.path() / "grimdir";
};

TEST_F(Soak, NodesAtOnceNeverTearAFileNorLoseARegistration) {
  std::mt19937 random(2024);
  std::set<std::string> before = registered(load());
  for (int round = 0; round < krounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    std::vector<Caller> callers;
    for (int n = 0; n < knodes; ++n) {
      const std::string drop = dir.file("door" + std::to_string(n) + ".txt");
      writebytes(drop, chaindropfile("Caller " + std::to_string(round) + "-" + std::to_string(n), 10, n % 2));
      callers.emplace_back(std::make_unique<Process>(std::vector<std::string>{GRIMSTAY_BINARY, drop},
                                                     dir.path().string()),
                           random());
    }
    int probes = 0, torn = 0;
    for (int running = knodes, tries = 0; running > 0 && tries < 20000; ++tries) {
      running = 0;
      for (Caller& caller : callers) running += caller.status() == -1000 && caller.step();
      ++probes;
      torn += !probe(before);
    }
    EXPECT_EQ(torn, 0) << "of " << probes << " loads during the round";
    for (int n = 0; n < knodes; ++n) {
      EXPECT_EQ(callers[n].status(), 0) << "node " << n;
      EXPECT_EQ(callers[n].process().errors(), "") << "node " << n;
    }
    EXPECT_EQ(strayfiles(datadir.string(), {"players.gs", "objects.gs", "squel.gs", klockfile, klogfile, "instruct.gs",
                                             "map1.gs", "map2.gs", "map3.gs", "map4.gs"}),
              "");
    const Tables now = load();
    std::set<std::string> after = registered(now);
    for (const std::string& name : before) EXPECT_TRUE(after.count(name)) << name << " vanished";
    // Every caller registered, each was told a slot of his own, and every
    // registration is in players.gs after all the farewells.
    std::set<int> numbers;
    for (int n = 0; n < knodes; ++n) {
      const std::string name = "Caller " + std::to_string(round) + "-" + std::to_string(n);
      const int number = callers[n].number();
      ASSERT_TRUE(isslot(number)) << name << " was given no number";
      EXPECT_TRUE(numbers.insert(number).second) << "two callers were given slot " << number;
      EXPECT_EQ(textof(now.player[number].playername), name) << "slot " << number;
    }
    before = after;
  }
  EXPECT_EQ(before.size(), 2u + knodes * krounds);

  // The nodes' log lines never mixed: every line whole, one start and one
  // end for every visit.
  const std::regex whole(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d[+-]\d\d:\d\d \d+ grimstay alias="Caller \d-\d" )"
                         R"((start|end|register|kill|lost|newtarget|squeal) [a-z]+=.*)");
  std::istringstream log(readbytes((datadir / klogfile).string()));
  int starts = 0, ends = 0, lines = 0;
  for (std::string line; std::getline(log, line); ++lines) {
    EXPECT_TRUE(std::regex_match(line, whole)) << line;
    starts += line.find(" start dropfile=chain") != std::string::npos;
    ends += line.find(" end by=") != std::string::npos;
  }
  EXPECT_EQ(starts, knodes * krounds);
  EXPECT_EQ(ends, knodes * krounds);
  EXPECT_GT(lines, 2 * knodes * krounds);
}

}  // namespace
}  // namespace grimstay
