// initgs run in-process: the order of its steps, what it shows when a data
// file cannot be made, and the working directories it refuses.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>
#include <utility>
#include <vector>

#include "init/initialize.h"
#include "platform/files.h"
#include "tests/support/datafiles.h"
#include "tests/support/faulty_files.h"
#include "tests/support/images.h"
#include "tests/support/memory_files.h"
#include "tests/support/scripted_console.h"
#include "tests/support/tempdir.h"

namespace grimstay {
namespace {

const char* const ktexts[] = {"instruct.gs", "map1.gs", "map2.gs", "map3.gs", "map4.gs"};

// A scripted operator whose output is noted between the file system's steps,
// so that one list shows what was printed and what was done, in order.
class TimelineConsole : public ScriptedConsole {
 public:
  TimelineConsole(FakeClock& clock, const FaultyFileSystem& files) : ScriptedConsole(clock), files_(files) {}

  // The file system's log with "print <text>" lines between its steps; the
  // working of temporary files (setmode, append, sync, close) is left out,
  // and their names end in ".*".
  std::vector<std::string> timeline() const {
    std::vector<std::string> out;
    std::size_t printed = 0;
    const auto& log = files_.log();
    for (std::size_t step = 0; step <= log.size(); ++step) {
      for (; printed < prints_.size() && prints_[printed].first == step; ++printed) out.push_back(prints_[printed].second);
      if (step == log.size()) break;
      const std::string& line = log[step];
      if (line.starts_with("setmode") || line.starts_with("append") || line.starts_with("sync ") ||
          line.starts_with("close")) {
        continue;
      }
      out.push_back(std::regex_replace(line, std::regex(R"(\.gs\.[A-Za-z0-9]{6}\b)"), ".gs.*"));
    }
    return out;
  }

 protected:
  void send(std::string_view bytes) override {
    ScriptedConsole::send(bytes);
    if (bytes.empty()) return;
    const std::size_t step = files_.log().size();
    if (prints_.empty() || prints_.back().first != step) prints_.emplace_back(step, "print ");
    prints_.back().second.append(bytes);
  }

 private:
  const FaultyFileSystem& files_;
  std::vector<std::pair<std::size_t, std::string>> prints_;
};

// A BBS directory holding the five texts, entered for the test.
class Initgs : public testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : ktexts) writebytes(dir.file(name), std::string("text of ") + name + "\n");
  }

  int run() {
    console.type("y").type("\r");
    return initgs(console, clock, random, files, errors);
  }

  // The rooms of objects 1 to 199 as objects.gs holds them, as initgs prints them.
  std::string roomline() const {
    const std::string objects = readbytes(grimdir + "/objects.gs");
    std::string rooms;
    for (int number = 1; number < 200; ++number) rooms += std::to_string(objectat(objects, number).location) + "    ";
    return rooms;
  }

  TempDir dir;
  const std::string bbs = dir.path().string();
  const std::string grimdir = joinpath(bbs, "grimdir");
  InDirectory inside{bbs};
  SystemFileSystem disk;
  FaultyFileSystem files{disk};
  FakeClock clock;
  TimelineConsole console{clock, files};
  Random random;
  StringOut errors;
};

TEST_F(Initgs, TakesItsStepsInOrderAndPrintsTheRoomsOnceObjectsGsIsWritten) {
  ASSERT_EQ(run(), 0);
  std::vector<std::string> expected = {
      "print would you like to initialize?y",
      "remove " + joinpath(grimdir, "squel.gs"),
      // path.gs written beside itself and flushed with its directory, then
      // the data directory made and flushed into the BBS directory.
      "create path.gs.",
      "replace path.gs",
      "syncdirectory .",
      "makedirectory " + grimdir,
      "syncdirectory " + bbs,
      "print \r\nThe Current directory is " + bbs + "\r\n",
  };
  for (const char* name : ktexts) {
    expected.push_back("renamefile " + joinpath(bbs, name) + " " + joinpath(grimdir, name));
  }
  // Both data files are written beside themselves, then put in place as one
  // commit, through the journal.
  for (const std::string& line :
       {std::string("lock exclusive grimstay.lock"), std::string("remove grimstay.journal"), std::string("list ."),
        std::string("read grimstay.lock"), std::string("mark grimstay.lock"), std::string("create objects.gs."),
        "print " + roomline(), std::string("create players.gs."), std::string("syncdirectory ."),
        std::string("create grimstay.journal."),
        std::string("replace grimstay.journal"), std::string("syncdirectory ."), std::string("replace objects.gs"),
        std::string("replace players.gs"), std::string("syncdirectory ."), std::string("remove grimstay.journal"),
        std::string("unlock"), std::string("print \r\nprogram initialized\r\nHit return>>>\r\n")}) {
    expected.push_back(line);
  }
  EXPECT_EQ(console.timeline(), expected);
  EXPECT_EQ(readbytes(bbs + "/path.gs"), grimdir);
  EXPECT_EQ(files.currentdirectory().value(), bbs);
  EXPECT_EQ(errors.str(), "");
}

std::string le16(int value) {
  return {static_cast<char>(value & 0xff), static_cast<char>((value >> 8) & 0xff)};
}

std::string padded(const std::string& text, std::size_t size) { return text + std::string(size - text.size(), '\0'); }

// Every object slot from 0 draws its room, slot 0 too though it is never
// written; then Red Ryder's room is drawn, then Big Bomber's.
TEST_F(Initgs, WritesTheFreshGameByteForByteWithTheRoomsInTheOrderDrawn) {
  clock.now = 1234567;
  ASSERT_EQ(run(), 0);
  Random draws;
  draws.seed(1234567);
  draws.next();
  const char* const names[] = {"pistol", "flamethrower", "gas sprayer", "knife",
                               "shield", "gas mask", "asbestos suit", "flak jacket"};
  const int ids[] = {1, 2, 3, 4, 4, 3, 2, 1};
  std::string objects;
  for (int slot = 1; slot < 200; ++slot) {
    objects += le16(draws.next() / 340) + le16(0) + padded(names[slot / 25], 30) + le16(slot < 100 ? 0 : 1) +
               le16(ids[slot / 25]);
  }
  const int ryder = draws.next() / 340 + 1;
  const int bomber = draws.next() / 340 + 1;
  auto builtin = [](int room, int target, const char* name) {
    return le16(room) + le16(target) + le16(0) + le16(0) + le16(0) + le16(1) + le16(0) + le16(0) + le16(0) + le16(1) +
           padded(name, 81);
  };
  const std::string players =
      builtin(bomber, 1, "Big Bomber") + builtin(ryder, 0, "Red Ryder") + std::string(39 * 101, '\0');
  EXPECT_EQ(readbytes(grimdir + "/objects.gs"), objects);
  EXPECT_EQ(readbytes(grimdir + "/players.gs"), players);
}

// objects.gs or players.gs standing in the data directory as a directory
// cannot be made: the room line is shown only once objects.gs is written.
TEST_F(Initgs, ADataFileThatCannotBeMadeIsSomethingWrongAfterTheRoomsWrittenSoFar) {
  for (const char* blocked : {"objects.gs", "players.gs"}) {
    SCOPED_TRACE(blocked);
    TempDir bbsdir;
    for (const char* name : ktexts) writebytes(bbsdir.file(name), "text\n");
    std::filesystem::create_directories(bbsdir.path() / "grimdir" / blocked);
    InDirectory there(bbsdir.path().string());
    ScriptedConsole keys(clock);
    keys.type("y").type("x");
    StringOut why;
    ASSERT_EQ(initgs(keys, clock, random, disk, why), 0);

    std::string rooms;
    if (std::string(blocked) == "players.gs") {
      const std::string objects = readbytes((bbsdir.path() / "grimdir" / "objects.gs").string());
      ASSERT_EQ(objects.size(), 7562u);
      for (int number = 1; number < 200; ++number) rooms += std::to_string(objectat(objects, number).location) + "    ";
    }
    EXPECT_EQ(keys.output(), "would you like to initialize?y\r\nThe Current directory is " + bbsdir.path().string() +
                                 "\r\n" + rooms + "Something is wrong" + "x");
    EXPECT_EQ(why.str().rfind(std::string("initgs: cannot write ") + blocked + ": ", 0), 0u) << why.str();
    EXPECT_EQ(std::filesystem::is_regular_file(bbsdir.path() / "grimdir" / "players.gs"), false)
        << "players.gs comes after objects.gs";
  }
}

// The door reads path.gs back in text mode, 79 characters at most: a data
// directory it would not read back whole is refused before anything changes.
struct Refusal {
  // A working directory of the memory file system holding the five texts and
  // an old squel.gs in its grimdir.
  explicit Refusal(const std::string& current) : current(current) {
    for (const char* name : ktexts) fs.put(current + "/" + name, "text\n");
    fs.put(current + "/grimdir/squel.gs", kold);
    EXPECT_TRUE(fs.changedirectory(current).ok());
    console.type("y").type("\r");
  }
  int run() { return initgs(console, clock, random, fs, errors); }

  static inline const std::string kold = std::string(60, '\1');
  std::string current;
  MemoryFileSystem fs;
  FakeClock clock;
  ScriptedConsole console{clock};
  Random random;
  StringOut errors;
};

TEST(InitgsRefusals, ADataDirectoryOf79CharactersIsTheLongestAccepted) {
  Refusal longest("/" + std::string(70, 'a'));  // 71 characters; with "/grimdir" 79
  ASSERT_EQ(longest.run(), 0);
  EXPECT_EQ(longest.fs.get(longest.current + "/path.gs"), joinpath(longest.current, "grimdir"));
  EXPECT_TRUE(longest.fs.get(longest.current + "/grimdir/players.gs"));
  EXPECT_FALSE(longest.fs.get(longest.current + "/grimdir/squel.gs"));
}

TEST(InitgsRefusals, ADataDirectoryTheDoorCouldNotReadBackEndsWithStatus1AndChangesNothing) {
  const struct {
    const char* why;
    std::string current;
  } cases[] = {
      {"80 characters", "/" + std::string(71, 'a')},
      {"a line end", "/bbs\ndoor"},
      {"a carriage return", "/bbs\rdoor"},
      {"a Ctrl-Z", "/bbs\x1a" "door"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    Refusal refused(c.current);
    const std::set<std::string> before = refused.fs.filesin(c.current);
    EXPECT_EQ(refused.run(), 1);
    EXPECT_EQ(refused.fs.filesin(c.current), before);
    EXPECT_EQ(refused.fs.get(c.current + "/grimdir/squel.gs"), Refusal::kold);
    EXPECT_EQ(refused.console.output(), "would you like to initialize?y");
    const std::string said = refused.errors.str();
    EXPECT_TRUE(said.starts_with("initgs: ")) << said;
    EXPECT_EQ(said.find('\n'), said.size() - 1) << "one line: " << said;
  }
}

// A plain file where the data directory should be: initgs would otherwise
// write the data files beside path.gs and name a file as the data directory.
TEST(InitgsRefusals, AFileInTheDataDirectorysPlaceEndsWithStatus1AndChangesNothing) {
  MemoryFileSystem fs;
  for (const char* name : ktexts) fs.put(std::string("/bbs/") + name, "text\n");
  fs.put("/bbs/grimdir", "not a directory");
  ASSERT_TRUE(fs.changedirectory("/bbs").ok());
  const std::set<std::string> before = fs.filesin("/bbs");
  FakeClock clock;
  ScriptedConsole console(clock);
  console.type("y").type("\r");
  Random random;
  StringOut errors;
  EXPECT_EQ(initgs(console, clock, random, fs, errors), 1);
  EXPECT_EQ(fs.filesin("/bbs"), before);
  EXPECT_EQ(fs.get("/bbs/grimdir"), "not a directory");
  EXPECT_EQ(console.output(), "would you like to initialize?y");
  EXPECT_EQ(errors.str(), "initgs: " + joinpath("/bbs", "grimdir") + " is not a directory; move it away and run initgs again\n");
}

// A working directory that cannot be read leaves no path to write.
class NoWorkingDirectory : public MemoryFileSystem {
 public:
  Result<std::string> currentdirectory() override { return Status::error("the working directory", "gone"); }
};

TEST(InitgsWithoutAWorkingDirectory, EndsWithStatus1AndChangesNothing) {
  NoWorkingDirectory fs;
  fs.put("/bbs/instruct.gs", "text\n");
  ASSERT_TRUE(fs.changedirectory("/bbs").ok());
  FakeClock clock;
  ScriptedConsole console(clock);
  console.type("y");
  Random random;
  StringOut errors;
  EXPECT_EQ(initgs(console, clock, random, fs, errors), 1);
  EXPECT_EQ(fs.filesin("/bbs"), (std::set<std::string>{"/bbs/instruct.gs"}));
  EXPECT_EQ(errors.str(), "initgs: cannot read the working directory; nothing was changed\n");
}

}  // namespace
}  // namespace grimstay
