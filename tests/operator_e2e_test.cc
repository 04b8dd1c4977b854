// Where the door's messages for the operator go: standard error when it is a
// channel of its own; the log, or grimstay.err beside path.gs, when a BBS
// gives the door one terminal for standard input, output and error. And
// --check, which reports what a visit would find and changes nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>

#include "tests/support/dropfiles.h"
#include "tests/support/names.h"
#include "tests/support/process.h"
#include "tests/support/steps.h"
#include "tests/support/tempdir.h"

namespace grimstay {
namespace {

// Only lines that end in a newline are returned: "a\nb" gives just "a", and an empty text gives
// none. A size of 1 therefore also shows that the message was finished.
std::vector<std::string> linesof(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) {
    lines.push_back(text.substr(at, end - at));
  }
  return lines;
}

// How often text occurs in a string.
std::size_t count(const std::string& in, const std::string& text) {
  std::size_t found = 0;
  // The search resumes one character after each hit, so overlapping matches count too. Counting
  // "\n" gives the number of finished lines.
  for (std::size_t at = in.find(text); at != std::string::npos; at = in.find(text, at + 1)) ++found;
  return found;
}

// Every test starts from a working game in a directory of its own, then takes away or damages one
// thing and looks at where the message went: the caller's output, standard error, grimstay.err or
// the log.
class OperatorMessages : public testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure inside a helper ends only that helper. The macro passes it on, so SetUp
    // stops and the test body is not run on half a game.
    ASSERT_NO_FATAL_FAILURE(makefreshgame(dir.path()));
    // Big Bomber is one of the built-in players, so a visit gets to the menu and out again without
    // registering.
    writebytes(dir.file("door.txt"), chaindropfile("Big Bomber", 10, 0));
  }

  std::string data(const std::string& name) const { return (dir.path() / "grimdir" / name).string(); }
  bool exists(const std::string& path) const { return std::filesystem::exists(path); }

  // The door on one terminal for standard input, output and error, as a
  // BBS's stdio door entry runs it.
  std::unique_ptr<Process> onterminal(const std::vector<std::string>& options = {}) {
    std::vector<std::string> argv{GRIMSTAY_BINARY};
    argv.insert(argv.end(), options.begin(), options.end());
    // The drop file follows the options, as the door's last argument.
    argv.push_back(dir.file("door.txt"));
    // Standard error shares the terminal here, so whatever the door writes to it turns up in
    // output(), where expectnooperatorwords looks for it.
    return std::make_unique<Process>(
        argv, dir.path().string(), Process::Options{.line = Process::Line::terminal, .errors = Process::Errors::withoutput});
  }

  // The caller's screen holds the game's text and nothing for the operator.
  void expectnooperatorwords(const Process& p) {
    // These three strings mark operator messages: the prefix they carry on standard error, the
    // paths they name and the advice to run initgs.
    EXPECT_EQ(p.output().find("grimstay:"), std::string::npos) << p.output();
    EXPECT_EQ(p.output().find(dir.path().string()), std::string::npos) << p.output();
    EXPECT_EQ(p.output().find("initgs"), std::string::npos) << p.output();
  }

  TempDir dir;
};

TEST_F(OperatorMessages, WithoutPathGsOnTheCallersTerminalTheCallerSeesOnlyTheProblemAndTheOperatorGetsTheErrFile) {
  std::filesystem::remove(dir.file("path.gs"));
  auto p = onterminal();
  // The err file's line carries the process number, which ties the message to this very run.
  const pid_t pid = p->pid();
  // The door exits with 0 even though no visit took place; the problem is told by the messages and
  // not by the status.
  EXPECT_EQ(p->wait(), 0);
  EXPECT_EQ(p->output(), "There is a problem");
  expectnooperatorwords(*p);
  const std::string err = readbytes(dir.file("grimstay.err"));
  EXPECT_EQ(count(err, "\n"), 1u) << err;
  // The search starts at the space before the process number because the line has more in front of
  // it. The closing quote and newline show that the message is complete.
  EXPECT_NE(err.find(" " + std::to_string(pid) + " grimstay problem \"no path.gs in the start directory " +
                     dir.path().string() + " (No such file or directory); run initgs there to set up the game\"\n"),
            std::string::npos)
      << err;

  // A second door adds its line to the same file.
  auto again = onterminal();
  EXPECT_EQ(again->wait(), 0);
  // Two lines after two runs: the file is appended to and not started afresh.
  EXPECT_EQ(count(readbytes(dir.file("grimstay.err")), "\n"), 2u);
}

TEST_F(OperatorMessages, APathGsNamingNothingOnTheCallersTerminalPutsBothMessagesInTheErrFile) {
  writebytes(dir.file("path.gs"), dir.file("nowhere"));
  auto p = onterminal();
  EXPECT_EQ(p->wait(), 0);
  // Position 0 means the caller's output begins with the game's own text, with nothing before it.
  EXPECT_EQ(p->output().find("oh oh...no object file found...erase rooms.gs and re initialize.."), 0u) << p->output();
  expectnooperatorwords(*p);
  const std::string err = readbytes(dir.file("grimstay.err"));
  EXPECT_NE(err.find("problem \"path.gs names " + dir.file("nowhere")), std::string::npos) << err;
  // With path.gs naming no directory, the data files are looked for in the start directory, so the
  // second message names objects.gs there and not under grimdir.
  EXPECT_NE(err.find("problem \"" + dir.file("objects.gs") + " cannot be opened"), std::string::npos) << err;
  // The game's real data directory is still on disk, but path.gs no longer points to it, so no log
  // may appear in it.
  EXPECT_FALSE(exists(data("grimstay.log")));
}

TEST_F(OperatorMessages, AMistakenOptionOnTheCallersTerminalShowsHimNothingAndNamesTheMistakeInTheErrFile) {
  auto p = onterminal({"--dropfile=door33"});
  // A mistake in the options gives status 2, unlike a problem with the game's files, which gives
  // 0.
  EXPECT_EQ(p->wait(), 2);
  EXPECT_EQ(p->output(), "");
  const std::string err = readbytes(dir.file("grimstay.err"));
  EXPECT_EQ(linesof(err).size(), 1u) << err;
  EXPECT_NE(err.find(" grimstay problem \"unknown drop file format 'door33'\"\n"), std::string::npos) << err;
}

TEST_F(OperatorMessages, WithStandardErrorAPipeTheMessageIsThereAndNoErrFileIsWritten) {
  std::filesystem::remove(dir.file("path.gs"));
  // Only input and output are on the terminal; standard error stays a pipe of its own, which
  // errors() reads.
  Process p({GRIMSTAY_BINARY, dir.file("door.txt")}, dir.path().string(), Process::Line::terminal);
  EXPECT_EQ(p.wait(), 0);
  EXPECT_EQ(p.output(), "There is a problem");
  // Compared whole: on standard error the message has the plain prefix, without the process number
  // and quotes it gets in the err file.
  EXPECT_EQ(p.errors(), "grimstay: no path.gs in the start directory " + dir.path().string() +
                            " (No such file or directory); run initgs there to set up the game\n");
  EXPECT_FALSE(exists(dir.file("grimstay.err")));
}

TEST_F(OperatorMessages, WithADataDirectoryAndStandardErrorOnTheTerminalTheMessageIsInTheLogOnce) {
  const std::string players = readbytes(data("players.gs"));
  // Cuts 141 bytes off the end. Missing records read as empty, so the visit still runs through to
  // the menu and the farewell.
  writebytes(data("players.gs"), players.substr(0, 4000));
  auto p = onterminal();
  ASSERT_TRUE(p->waitfor("Hit return to continue>>>>>>>>>"));
  p->write("\r");
  ASSERT_TRUE(p->waitfor("Your Choice>>>"));
  p->write("8");
  EXPECT_EQ(p->wait(), 0);
  expectnooperatorwords(*p);
  const std::string log = readbytes(data("grimstay.log"));
  // Counted rather than merely found, so that a message repeated later in the visit fails the
  // test.
  EXPECT_EQ(count(log, "problem \"" + data("players.gs") +
                           " holds 4000 of its 4141 bytes; the records it lacks read as empty\"\n"),
            1u)
      << log;
  EXPECT_NE(log.find(" end by=menu status=0\n"), std::string::npos) << log;
  // The err file is for when there is no log to write to; here the data directory was found and
  // the log took the message.
  EXPECT_FALSE(exists(dir.file("grimstay.err")));
}

// Every name under a directory, for telling that nothing was written.
std::set<std::string> treeof(const std::filesystem::path& root) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    // Each entry joins the path with the file's size, so a file that appears, vanishes or changes
    // length alters the set. Being sorted, the set does not depend on the order in which the
    // directory is read.
    names.insert(entry.path().string() + " " +
                 (entry.is_regular_file() ? std::to_string(entry.file_size()) : std::string("dir")));
  }
  return names;
}

struct CheckCase {
  const char* what;
  // Applied to the fresh game that SetUp made, before the door starts; it may also do nothing.
  std::function<void(const TempDir&)> breakgame;
  int status;
  std::vector<std::string> parts;  // each is in the report
};

// OperatorMessages already derives from testing::Test, so the parameter comes through
// WithParamInterface; TestWithParam would bring in a second Test base.
class Check : public OperatorMessages, public testing::WithParamInterface<CheckCase> {};

TEST_P(Check, ReportsWhatAVisitWouldFindAndChangesNothing) {
  GetParam().breakgame(dir);
  // Taken after breakgame, so the damage done on purpose is part of the starting state and only
  // the door's own changes would show.
  const auto before = treeof(dir.path());
  Process p({GRIMSTAY_BINARY, "--check", dir.file("door.txt")}, dir.path().string());
  EXPECT_EQ(p.wait(), GetParam().status) << p.output();
  // With --check even the problems belong to the report on standard output, and standard error
  // stays empty.
  EXPECT_EQ(p.errors(), "");
  for (const std::string& part : GetParam().parts) {
    EXPECT_NE(p.output().find(part), std::string::npos) << part << "\n" << p.output();
  }
  // A real visit would create the log and a missing squel.gs; the check may only say so.
  EXPECT_EQ(treeof(dir.path()), before);
}

// Neither sentence contains the other, so finding one cannot be mistaken for the other.
const std::string kgood = "a visit would start\n";
const std::string kbroken = "a visit would not start\n";

// Status 0 goes with kgood and 1 with kbroken in each case. A short players.gs or a missing
// squel.gs still lets a visit start, while a missing path.gs, objects.gs or drop file does not.
// The control byte in the alias is reported as an escape, so the operator sees what the drop file
// really holds.
INSTANTIATE_TEST_SUITE_P(
    Games, Check,
    testing::Values(
        CheckCase{"a fresh game",
                  [](const TempDir&) {},
                  0,
                  {"(chain): alias \"Big Bomber\", level 10, ANSI off, node none\n",
                   "line: standard input, a pipe, and standard output, a pipe\n",
                   "operator messages: standard error, a pipe\n", "objects.gs: whole, 7562 bytes\n",
                   "players.gs: whole, 4141 bytes\n",
                   "squel.gs: not there; a visit creates it with the default squeals\n", "lock: ", "log: ", kgood}},
        CheckCase{"the caller and his options",
                  [](const TempDir& d) { writebytes(d.file("door.txt"), chaindropfile("Big\x01" "Bomber", 254, 1)); },
                  0,
                  {"(chain): alias \"Big\\x01Bomber\", level 254 (operator), ANSI on, node none\n", kgood}},
        CheckCase{"no path.gs",
                  [](const TempDir& d) { std::filesystem::remove(d.file("path.gs")); },
                  1,
                  {"path.gs: none in the start directory ", kbroken}},
        CheckCase{"no objects.gs",
                  [](const TempDir& d) { std::filesystem::remove(d.path() / "grimdir" / "objects.gs"); },
                  1,
                  {"/grimdir/objects.gs: No such file or directory; run initgs in the start directory to set up a "
                   "game\n",
                   "players.gs: whole, 4141 bytes\n", kbroken}},
        CheckCase{"a short players.gs",
                  [](const TempDir& d) {
                    const std::string path = (d.path() / "grimdir" / "players.gs").string();
                    // Keeps the first 101 bytes, the number the report must then give; the
                    // argument is read in full before the file is overwritten.
                    writebytes(path, readbytes(path).substr(0, 101));
                  },
                  0,
                  {"players.gs: holds 101 of its 4141 bytes; the records it lacks read as empty\n", kgood}},
        CheckCase{"a path.gs naming nothing",
                  [](const TempDir& d) { writebytes(d.file("path.gs"), d.file("nowhere")); },
                  1,
                  {"/nowhere: No such file or directory; the data files are looked for in the start directory ",
                   "objects.gs: ", kbroken}},
        CheckCase{"no drop file",
                  [](const TempDir& d) { std::filesystem::remove(d.file("door.txt")); },
                  1,
                  {"door.txt: No such file or directory (chain): the caller would see \"Data file not found\"\n",
                   kbroken}}),
    NamedByWhat());

}  // namespace
}  // namespace grimstay
