// gsadmin's commands as an operator types them, run in this process on a
// game on disk: what each prints, its exit status, the data files byte for
// byte, and the game's log.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "admin/gamejson.h"
#include "admin/text.h"
#include "common/log.h"
#include "common/visits.h"
#include "tests/admin_fixture.h"
#include "tests/support/faulty_files.h"
#include "version.h"

namespace grimstay {
namespace {

// Each test gets a new game on disk and a new clock, so no test sees what another changed. The
// commands run inside the test process, with their output, errors and exit status handed back for
// comparison.
class Command : public testing::Test {
 protected:
  // Puts the game directory in front, so a test writes only what the operator would type after it.
  // Tests about the directory itself call rungsadmin directly.
  AdminRun run(std::vector<std::string> args) {
    args.insert(args.begin(), {"--dir", game.dir.path().string()});
    return rungsadmin(args, clock);
  }

  // The events of the log's lines, the time and process before them left out.
  std::vector<std::string> logged() const {
    // Reads the log from disk again at each call, so the result covers all events since the game
    // was laid down, not just those of the last command.
    std::vector<std::string> events;
    const std::string log = game.log();
    // A line is a local time with its offset from UTC, the process number, the program's name and
    // the event. Time and process differ from run to run, so only the event is captured.
    const std::regex line(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d[+-]\d\d:\d\d \d+ gsadmin (.*)$)");
    std::size_t at = 0;
    while (at < log.size()) {
      const std::size_t end = log.find('\n', at);
      const std::string text = log.substr(at, end - at);
      std::smatch match;
      // An EXPECT, because the ASSERT forms return without a value and cannot stand in a function
      // that returns one. A line that does not match is then kept whole below, so it also shows up
      // in the caller's comparison.
      EXPECT_TRUE(std::regex_match(text, match, line)) << text;
      events.push_back(match.size() > 1 ? match[1].str() : text);
      // A last line without a line end is still taken: find gives npos, substr stops at the end of
      // the text, and the position is set to the size so that the loop ends.
      at = end == std::string::npos ? log.size() : end + 1;
    }
    return events;
  }

  std::string stray() const {
    // Names what may lie in the data directory; whatever else is found comes back, so an empty
    // text means no temporary or mark was left. The backups are on the list, so a test that must
    // not see any has to look for them itself.
    return strayfiles(game.datadir(), {"players.gs", "objects.gs", "squel.gs", "grimstay.lock", "grimstay.log",
                                       "players.gs.bak", "objects.gs.bak", "squel.gs.bak"});
  }

  GameOnDisk game;
  FakeClock clock;
};

TEST_F(Command, ListShowsThePlayersInPlayAndChangesNothing) {
  const std::string before = game.images();
  const AdminRun list = run({"list"});
  EXPECT_EQ(list.status, 0) << list.errors;
  // The whole table is compared, column widths included. A dead player is still listed, because
  // being in play depends on his slot and not on his status.
  EXPECT_EQ(list.out,
            "SLOT  NAME        ROOM                       KILLS  STATUS  MOVES  DAY  TARGET        CARRIES\n"
            "   0  Big Bomber  5 Normal Elevator,Floor 1      3  alive      40   15  1 Red Ryder   pistol #3, flak jacket #180\n"
            "   1  Red Ryder   12 Central Main Hall           1  dead       40   15  2 Alice       flamethrower #30\n"
            "   2  Alice       10 Lobby                       3  alive      20   15  0 Big Bomber  nothing\n"
            "   3  Bob         10 Lobby                       0  alive      40   15  1 Red Ryder   nothing\n");
  EXPECT_EQ(list.errors, "");
  EXPECT_EQ(game.images(), before);
  // A command that only reads leaves no line in the log.
  EXPECT_EQ(game.log(), "");
}

TEST_F(Command, ShowGivesEveryFieldOfOnePlayer) {
  const AdminRun show = run({"show", "Big Bomber"});
  EXPECT_EQ(show.status, 0) << show.errors;
  // The bracketed notes are part of the output. The counts of weapons and defences are stored in
  // the record, while the last line comes from the objects, so the two can be compared by eye.
  EXPECT_EQ(show.out, "slot        0\n"
                      "playername  \"Big Bomber\"\n"
                      "location    5 Normal Elevator,Floor 1\n"
                      "target      1 Red Ryder\n"
                      "kills       3\n"
                      "status      1 (alive)\n"
                      "moves       40 (left today)\n"
                      "day         15 (the day of the month of his last daily grant)\n"
                      "stop        0 (true squeals that day)\n"
                      "used        1\n"
                      "weop        1 (weapons carried)\n"
                      "defs        1 (defences carried)\n"
                      "carries     pistol #3, flak jacket #180\n");
}

// The arguments leave out the game directory, and the expected errors leave out the final line
// end; the test adds both.
struct Mistake {
  std::vector<std::string> args;
  std::string errors;
};

// A case is named by its command line in a failure's message.
void PrintTo(const Mistake& m, std::ostream* out) {
  // The brackets keep the arguments apart: rename with one name prints as [rename][Bob], and a
  // name with blanks stays recognisable as one argument.
  for (const std::string& arg : m.args) *out << '[' << shown(arg) << ']';
}

// Command already derives from testing::Test, so the parameter comes through WithParamInterface;
// TestWithParam would bring in a second Test base.
class Mistaken : public Command, public testing::WithParamInterface<Mistake> {};

// Status 2 stands for a request that cannot be carried out as given. The complaint goes to the
// error stream alone, and neither the data files, the log nor the directory may show that the
// command ran.
TEST_P(Mistaken, SaysWhyInOneLineEndsWithStatus2AndChangesNothing) {
  const std::string before = game.images();
  const AdminRun mistaken = run(GetParam().args);
  EXPECT_EQ(mistaken.status, 2);
  EXPECT_EQ(mistaken.out, "");
  EXPECT_EQ(mistaken.errors, GetParam().errors + "\n");
  EXPECT_EQ(game.images(), before);
  EXPECT_EQ(game.log(), "");
  EXPECT_EQ(stray(), "");
}

// Refused changes of a player end in "nothing was changed"; show, scores and a moves count that is
// no number do not. Mistakes found by the command-line parser add a second line pointing to the
// help. The number 32768 is one more than a 16-bit field holds, and 5x shows that digits followed
// by anything else are not taken as 5.
INSTANTIATE_TEST_SUITE_P(
    Admin, Mistaken,
    testing::Values(
        Mistake{{"show", "40"}, "gsadmin: there is no slot 40: players have slots 0 to 39"},
        Mistake{{"show", "7"}, "gsadmin: slot 7 holds no player"},
        Mistake{{"revive", "Zed"}, "gsadmin: no player is named \"Zed\"; nothing was changed"},
        Mistake{{"rename", "bob", "Bobby"},
                "gsadmin: no player is named \"bob\" (names are matched exactly, letter case included; slot 3 is "
                "\"Bob\"); nothing was changed"},
        Mistake{{"rename", "Bob", std::string(81, 'b')},
                "gsadmin: cannot rename slot 3 (Bob): a name holds at most 80 characters, not 81; nothing was changed"},
        Mistake{{"rename", "Bob", "Bob\x1b]0;owned\a"},
                "gsadmin: cannot rename slot 3 (Bob): a name cannot hold the control byte 0x1b, which would reach the "
                "callers' terminals; nothing was changed"},
        Mistake{{"rename", "Bob", "Alice"},
                "gsadmin: cannot rename slot 3 (Bob): slot 2 is named \"Alice\" already, and the door finds players "
                "by name; nothing was changed"},
        Mistake{{"moves", "Bob", "lots"}, "gsadmin: moves: \"lots\" is not a number from -32768 to 32767"},
        Mistake{{"moves", "Bob", "32768"}, "gsadmin: moves: \"32768\" is not a number from -32768 to 32767"},
        Mistake{{"moves", "Bob", "5x"}, "gsadmin: moves: \"5x\" is not a number from -32768 to 32767"},
        Mistake{{"delete", "0"},
                "gsadmin: cannot delete slot 0 (Big Bomber): the register hands out the lowest free slot, and a "
                "player in slot 0 would have nobody to hunt, so nobody could register again; rename the player "
                "instead; nothing was changed"},
        Mistake{{"scores", "--top", "0"}, "gsadmin: scores: --top 0 shows no player; give 1 or more"},
        Mistake{{"scores", "--format=html"},
                "gsadmin: --format: html not in {ascii,ansi,json}\nRun gsadmin --help for the commands."},
        Mistake{{"frob"}, "gsadmin: The following argument was not expected: frob\nRun gsadmin --help for the commands."},
        Mistake{{"rename", "Bob"}, "gsadmin: NEWNAME is required\nRun gsadmin --help for the commands."},
        Mistake{{"list", "extra"},
                "gsadmin: The following argument was not expected: extra\nRun gsadmin --help for the commands."}));

// Only the start is compared, since the help that follows grows with each new command. Finding
// online in it shows that the list of commands is there.
TEST_F(Command, WithoutACommandSaysOneIsNeededAndShowsTheCommands) {
  const AdminRun none = run({});
  EXPECT_EQ(none.status, 2);
  EXPECT_TRUE(none.errors.starts_with("gsadmin: a command is needed\n")) << none.errors;
  EXPECT_NE(none.errors.find("  online"), std::string::npos) << none.errors;
}

TEST_F(Command, HelpAndVersionPrintAndChangeNothing) {
  const std::string before = game.images();
  const AdminRun help = run({"--help"});
  EXPECT_EQ(help.status, 0);
  // A new command has to be added here by hand. The blanks in the searched text tie the match to
  // the start of a line in the list, so a mention of the word inside a description does not count.
  for (const char* command : {"list", "show", "rename", "moves", "revive", "delete", "check", "repair", "export",
                              "import", "scores", "online"}) {
    EXPECT_NE(help.out.find("\n  " + std::string(command) + " "), std::string::npos) << command;
    // Help must win over missing arguments: rename without its two names would otherwise end with
    // status 2.
    const AdminRun own = run({command, "--help"});
    EXPECT_EQ(own.status, 0) << command;
    EXPECT_NE(own.out.find("Usage: gsadmin " + std::string(command)), std::string::npos) << own.out;
    EXPECT_EQ(own.errors, "");
  }
  EXPECT_NE(run({"scores", "--help"}).out.find("--format FORMAT"), std::string::npos);
  const AdminRun version = run({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "gsadmin " GRIMSTAY_VERSION "\n");
  EXPECT_EQ(game.images(), before);
}

TEST_F(Command, AGameDirectoryNotSetUpIsOneLineAndStatus2) {
  TempDir empty;
  // Calls rungsadmin directly because run would put the fixture's own game first. It also shows
  // that the directory may be given after the command.
  const AdminRun list = rungsadmin({"list", "--dir", empty.path().string()}, clock);
  EXPECT_EQ(list.status, 2);
  EXPECT_EQ(list.errors, "gsadmin: " + empty.path().string() + " holds no path.gs; run initgs in " +
                             empty.path().string() + " to set up the game\n");
  // Not even a lock or a log may be created in a directory that holds no game.
  EXPECT_TRUE(std::filesystem::is_empty(empty.path()));
}

TEST_F(Command, TheWorkingDirectoryIsTheGameDirectoryWithoutDir) {
  InDirectory in(game.dir.path().string());
  // No directory is given here, so the game can be found only through the working directory; run
  // would add it.
  const AdminRun list = rungsadmin({"show", "Alice"}, clock);
  EXPECT_EQ(list.status, 0) << list.errors;
  EXPECT_TRUE(list.out.starts_with("slot        2\n")) << list.out;
}

TEST_F(Command, RenameChangesTheOneNameAndLogsIt) {
  Tables expected = smallgame();
  // The expected files are built from a fresh small game with this one name replaced, so the
  // comparison also covers the unchanged records and both other files.
  nameslot(expected.player[3], "BOB");
  const AdminRun renamed = run({"rename", "Bob", "BOB"});
  EXPECT_EQ(renamed.status, 0) << renamed.errors;
  EXPECT_EQ(renamed.out, "slot 3 renamed from \"Bob\" to \"BOB\"\n");
  EXPECT_TRUE(samebytes(game.bytes("players.gs"), playersimage(expected)));
  EXPECT_TRUE(samebytes(game.bytes("objects.gs"), objectsimage(expected)));
  EXPECT_TRUE(samebytes(game.bytes("squel.gs"), squelsimage(expected)));
  // One event, without a grant or any other line beside it.
  EXPECT_EQ(logged(), std::vector<std::string>{"rename slot=3 from=\"Bob\" to=\"BOB\""});
  EXPECT_EQ(stray(), "");
}

TEST_F(Command, MovesReviveAndDeleteEachChangeThePlayerAndLogOneLineAChange) {
  // The day of Alice's last grant. On another day, setting her moves would give the day's grant
  // first, and both her record and the log would have more in them.
  clock.day = 15;
  EXPECT_EQ(run({"moves", "Alice", "-7"}).out, "slot 2 (Alice) has -7 moves now (had 20)\n");
  EXPECT_EQ(run({"revive", "1"}).out, "slot 1 (Red Ryder) is alive again\n");
  // The repeated revive succeeds but is not logged, so four commands leave three lines below.
  EXPECT_EQ(run({"revive", "1"}).out, "slot 1 (Red Ryder) is alive already; nothing changed\n");
  const AdminRun deleted = run({"delete", "Bob"});
  EXPECT_EQ(deleted.status, 0) << deleted.errors;
  // Bob carries nothing and nobody hunts him, so the message ends after the name and the log says
  // none for both.
  EXPECT_EQ(deleted.out, "slot 3 (Bob) deleted\n");
  Tables expected = smallgame();
  expected.player[2].moves = -7;
  expected.player[1].status = 1;
  expected.player[3] = PLAYER{};
  // The image of the game on disk has a bar between the files, so the expected text needs the same
  // bars.
  EXPECT_TRUE(samebytes(game.images(), playersimage(expected) + "|" + objectsimage(expected) + "|" + squelsimage(expected)));
  EXPECT_EQ(logged(), (std::vector<std::string>{"moves slot=2 from=20 to=-7", "revive slot=1 from_status=0",
                                                "delete slot=3 name=\"Bob\" room=10 objects=none hunters=none"}));
}

TEST_F(Command, CheckSaysEachProblemOnStandardOutputAndEndsWithStatus1) {
  EXPECT_EQ(run({"check"}).out, "no problem found\n");
  EXPECT_EQ(run({"check"}).status, 0);
  Tables damaged = smallgame();
  damaged.player[2].weop = 1;
  damaged.nark[3].location = 300;
  // The file holds 41 records of 101 bytes. Cut at 4000 it keeps 39 whole ones and 61 bytes of
  // slot 39; slots 39 and 40 are free in this game, so reading them as empty adds no problem
  // beyond the size.
  writebytes(game.data("players.gs"), playersimage(damaged).substr(0, 4000));
  writebytes(game.data("squel.gs"), squelsimage(damaged));
  const std::string before = game.images();
  const AdminRun check = run({"check"});
  // Status 1 tells a script that the check ran and found something, apart from 2 for a wrong
  // request and 3 for files that could not be read or written.
  EXPECT_EQ(check.status, 1);
  EXPECT_EQ(check.out, "players.gs: 4000 bytes, not 4141: the records it lacks read as empty\n"
                       "players[2].weop: 1, but slot 2 carries 0 weapons\n"
                       "squeals[3].location: 300 is not a room (1 to 99, or 0 for an empty entry)\n");
  // The problems are the result of the command, so they belong on standard output and the error
  // stream stays empty.
  EXPECT_EQ(check.errors, "");
  EXPECT_EQ(game.images(), before);
  EXPECT_EQ(game.log(), "");
}

// A data file whose size cannot be had for a reason other than its absence
// is not taken for a missing one: check and repair stop, say why and change
// nothing.
class UnmeasurableObjects : public ForwardingFileSystem {
 public:
  using ForwardingFileSystem::ForwardingFileSystem;
  // Fails for this one file and passes every other question on to the real disk, so the command
  // gets as far as measuring the sizes.
  Result<std::uint64_t> filesize(const std::string& path) override {
    if (path.ends_with("objects.gs")) return Status::error(path, "Input/output error");
    return ForwardingFileSystem::filesize(path);
  }
};

TEST_F(Command, CheckAndRepairStopAtAFileWhoseSizeCannotBeHad) {
  Tables damaged = smallgame();
  // Real damage, so that repair would have something to write if it went on in spite of the file
  // it could not measure.
  damaged.player[2].weop = 1;
  writebytes(game.data("players.gs"), playersimage(damaged));
  const std::string before = game.images();
  for (const char* command : {"check", "repair"}) {
    SystemFileSystem disk;
    UnmeasurableObjects files(disk);
    const AdminRun ran = rungsadmin({"--dir", game.dir.path().string(), command}, clock, files);
    EXPECT_EQ(ran.status, 3) << command;
    EXPECT_EQ(ran.out, "") << command;
    EXPECT_TRUE(ran.errors.starts_with("gsadmin: cannot read the game: ")) << ran.errors;
    // The file and the system's reason must both reach the operator. Taking the file for a missing
    // one would have repair write an empty set of objects over it.
    EXPECT_NE(ran.errors.find("objects.gs: Input/output error"), std::string::npos) << ran.errors;
    EXPECT_EQ(game.images(), before) << command;
  }
  EXPECT_EQ(stray(), "");
}

TEST_F(Command, RepairBacksUpTheFilesMendsEachProblemAndThenCheckPasses) {
  Tables damaged = smallgame();
  // Four kinds of damage in one game: a count that does not match what is carried, an object
  // carried by free slot 30, a players file cut 41 bytes short, and an objects file four bytes too
  // long.
  damaged.player[2].weop = 1;
  damaged.object[50].select = 1;
  damaged.object[50].location = 30;
  writebytes(game.data("players.gs"), playersimage(damaged).substr(0, 4100));
  writebytes(game.data("objects.gs"), objectsimage(damaged) + "tail");
  // Taken before the repair, since the backups must hold the damaged bytes exactly, short and long
  // as they are.
  const std::string players = game.bytes("players.gs"), objects = game.bytes("objects.gs"), squels = game.bytes("squel.gs");
  const AdminRun repair = run({"repair"});
  EXPECT_EQ(repair.status, 0) << repair.errors;
  // Files of the wrong size are reported first, then objects, then players. The weapon count is
  // given with its old and new value, as worked out from the objects he carries.
  EXPECT_EQ(repair.out,
            "the data files as they were are kept as players.gs.bak objects.gs.bak squel.gs.bak in " + game.datadir() + "\n"
            "mended players.gs: written whole (4100 bytes, not 4141: the records it lacks read as empty)\n"
            "mended objects.gs: written whole (7566 bytes, not 7562: the bytes past its last record are ignored)\n"
            "mended objects[50].location: carried by 30, who is not in play: now lies in room 10\n"
            "mended players[2].weop: 1 to 0 (the weapons he carries)\n");
  EXPECT_EQ(game.bytes("players.gs.bak"), players);
  EXPECT_EQ(game.bytes("objects.gs.bak"), objects);
  EXPECT_EQ(game.bytes("squel.gs.bak"), squels);
  EXPECT_EQ(game.bytes("players.gs").size(), 4141u);
  EXPECT_EQ(game.bytes("objects.gs").size(), 7562u);
  // Slot 40, cut short, reads as the free slot it was.
  Tables expected = smallgame();
  // The only object that ends up different from the small game: no player can have dropped it, so
  // it goes to room 10, the lobby.
  expected.object[50].location = 10;
  EXPECT_TRUE(samebytes(game.images(), playersimage(expected) + "|" + objectsimage(expected) + "|" + squelsimage(expected)));
  // One event for each mended line; the line about the backups is not logged.
  EXPECT_EQ(logged().size(), 4u);
  EXPECT_EQ(logged()[2], "repair objects[50].location \"carried by 30, who is not in play: now lies in room 10\"");
  const AdminRun check = run({"check"});
  EXPECT_EQ(check.status, 0) << check.out;
  EXPECT_EQ(stray(), "");

  // A game that is whole again has nothing to mend, and its backups stay as they are.
  const AdminRun again = run({"repair"});
  // The second run must stop before making backups. Otherwise it would replace the damaged
  // originals, the operator's only way back, with files already mended.
  EXPECT_EQ(again.out, "no problem found: nothing to mend\n");
  EXPECT_EQ(game.bytes("players.gs.bak"), players);
}

TEST_F(Command, RepairOfAWholeGameWritesNothing) {
  const std::string before = game.images();
  const AdminRun repair = run({"repair"});
  EXPECT_EQ(repair.status, 0);
  EXPECT_EQ(repair.out, "no problem found: nothing to mend\n");
  EXPECT_EQ(game.images(), before);
  // Looked for by name, because backups only make sense when something is about to be overwritten.
  EXPECT_FALSE(std::filesystem::exists(game.data("players.gs.bak")));
  EXPECT_EQ(game.log(), "");
}

TEST_F(Command, ExportThenImportGivesTheSameBytes) {
  const std::string before = game.images();
  const AdminRun exported = run({"export"});
  EXPECT_EQ(exported.status, 0) << exported.errors;
  // Lies in the game directory and not in the data directory, so the search for stray files does
  // not meet it.
  const std::string file = game.dir.file("game.json");
  writebytes(file, exported.out);
  // The game goes on meanwhile; the import puts it back as it was.
  EXPECT_EQ(run({"rename", "Bob", "Robert"}).status, 0);
  // Together the two changes alter names, targets and objects, since Red Ryder drops his
  // flamethrower and is hunted by others. The import therefore has to restore more than one field.
  EXPECT_EQ(run({"delete", "Red Ryder"}).status, 0);
  const AdminRun imported = run({"import", file});
  EXPECT_EQ(imported.status, 0) << imported.errors;
  EXPECT_EQ(imported.out, "imported " + file + ": the whole game is as the file gives it\n");
  // Byte for byte: whatever a record holds has to survive the way through JSON and back.
  EXPECT_TRUE(samebytes(game.images(), before));
  EXPECT_EQ(logged().back(), "import file=\"" + file + "\"");
  EXPECT_EQ(stray(), "");
}

TEST_F(Command, ImportOfABrokenFileChangesNothing) {
  const std::string file = game.dir.file("game.json");
  nlohmann::ordered_json json = exportgame(smallgame());
  // Fits in JSON but not in the record's 16-bit field, so the import must refuse it instead of
  // storing a wrapped number.
  json["players"][3]["moves"] = 99999;
  const std::string before = game.images();
  for (const auto& [text, error] :
       std::vector<std::pair<std::string, std::string>>{
           {json.dump(), "players[3].moves: 99999 is not a 16-bit number (-32768 to 32767)"},
           {json.dump().substr(0, 5000), "JSON: line 1, column 5001: syntax error while parsing object key - "
                                         "unexpected end of input; expected string literal"}}) {
    writebytes(file, text);
    const AdminRun imported = run({"import", file});
    EXPECT_EQ(imported.status, 2);
    EXPECT_EQ(imported.errors, "gsadmin: import: " + file + ": " + error + "; nothing was changed\n");
    EXPECT_EQ(game.images(), before);
  }
  const AdminRun missing = run({"import", game.dir.file("none.json")});
  EXPECT_EQ(missing.status, 2);
  EXPECT_EQ(missing.errors, "gsadmin: import: cannot read " + game.dir.file("none.json") +
                                ": No such file or directory; nothing was changed\n");
  EXPECT_EQ(game.images(), before);
  // Three refused imports, and none of them may leave a line in the log.
  EXPECT_EQ(game.log(), "");
}

TEST_F(Command, ScoresGoToStandardOutputOrReplaceTheOutputFileWhole) {
  // The options are written with an equals sign here and with a blank in the next run, or the
  // other way round; both spellings have to give the same bulletin.
  const AdminRun shown = run({"scores", "--format=ansi", "--top", "2"});
  EXPECT_EQ(shown.status, 0) << shown.errors;
  EXPECT_NE(shown.out.find("\x1b[0;32mALIVE"), std::string::npos);
  const std::string bulletin = game.dir.file("bulletin.ans");
  // Old contents in the output file, so that appending to it, or leaving part of it in place,
  // would show in the comparison.
  writebytes(bulletin, "yesterday's");
  const AdminRun written = run({"scores", "--format", "ansi", "--top=2", "--output", bulletin});
  EXPECT_EQ(written.status, 0) << written.errors;
  EXPECT_EQ(written.out, "");
  EXPECT_EQ(readbytes(bulletin), shown.out);
  // The bulletin has to replace the old one without leaving a temporary beside it in the game
  // directory.
  EXPECT_EQ(strayfiles(game.dir.path().string(), {"path.gs", "grimdir", "bulletin.ans"}), "");
  const AdminRun json = run({"scores", "--format=json"});
  // Without --top all four players are ranked, the dead one included.
  EXPECT_EQ(nlohmann::json::parse(json.out)["ranking"].size(), 4u);
  const AdminRun nowhere = run({"scores", "--output", game.dir.file("no/such/dir/bulletin.txt")});
  // A place that cannot be written is a failure of the system, so the status is 3 and not the 2 of
  // a mistyped command.
  EXPECT_EQ(nowhere.status, 3);
  EXPECT_TRUE(nowhere.errors.starts_with("gsadmin: could not write the bulletin: ")) << nowhere.errors;
}

TEST_F(Command, DeleteRefusesAPlayerWhoseVisitRunsAndClearsTheMarksOfVisitsThatEnded) {
  SystemFileSystem disk;
  // Lays down a mark as a running door would and returns it still held. The visit counts as
  // running for as long as the returned object lives; letting it go leaves the file behind,
  // unheld.
  const auto mark = [&](int pid, int slot, const char* alias) {
    auto held = disk.markfile(game.data(visitmarkname(pid)), FileMode{0644, std::nullopt});
    EXPECT_TRUE(held.ok() && (*held)->setcontents(marktext({1, slot, 0, alias})).ok());
    return std::move(*held);
  };
  // Kept until the end of the test, so Bob counts as playing through both deletions.
  auto bob = mark(31, 3, "Bob");
  mark(32, 2, "Alice").reset();  // Alice's door was killed
  const std::string before = game.images();
  const AdminRun refused = run({"delete", "Bob"});
  EXPECT_EQ(refused.status, 2);
  EXPECT_EQ(game.images(), before);
  // The refused command still cleared Alice's abandoned mark and logged that, although it changed
  // nothing in the game.
  EXPECT_EQ(logged(), std::vector<std::string>{"stale visit pid=32 node=1 slot=2 alias=\"Alice\" removed"});
  EXPECT_FALSE(std::filesystem::exists(game.data(visitmarkname(32))));
  // Bob's running visit protects only his own slot. Alice's old mark no longer stands in the way,
  // since nothing holds it.
  const AdminRun deleted = run({"delete", "Alice"});
  EXPECT_EQ(deleted.status, 0) << deleted.errors;
  // The stale mark and the deletion. A third line would mean that the mark was found again.
  EXPECT_EQ(logged().size(), 2u);
}

// The command line of a change, "@" standing for the data directory.
std::vector<std::string> commandline(const std::vector<std::string>& args, const GameOnDisk& game) {
  std::vector<std::string> line = {"--dir", game.dir.path().string()};
  for (std::string arg : args) {
    // The data directory differs for each game laid down, so it can be filled in only here, on a
    // copy of the argument. Only the first "@" of an argument is replaced.
    if (const auto at = arg.find('@'); at != std::string::npos) arg.replace(at, 1, game.datadir());
    line.push_back(arg);
  }
  return line;
}

// Every step of a change's writing that fails, one after another: the
// program says so and ends with status 3, and the game is then the old one
// or the new one, whole, once the next reader has finished what a broken
// commit left (as every door does); no temporary stays.
struct Changing {
  const char* what;
  std::vector<std::string> args;
  // Prepares every new game the test lays down, the one without failures as well as the one for
  // each failing step, so that all runs start from the same bytes.
  std::function<void(GameOnDisk&)> lay = [](GameOnDisk&) {};
};

void PrintTo(const Changing& c, std::ostream* out) { *out << c.what; }

class FailingStep : public testing::TestWithParam<Changing> {};

// Runs the change once undisturbed to learn the new game, then again and again on new games, with
// the failure moved one step further each time.
TEST_P(FailingStep, LeavesTheOldGameOrTheNewWholeAndSaysSo) {
  // The game the change leaves, from a run where nothing fails.
  std::string changed;
  {
    GameOnDisk game;
    GetParam().lay(game);
    FakeClock clock;
    ASSERT_EQ(rungsadmin(commandline(GetParam().args, game), clock).status, 0);
    changed = game.images();
  }
  // Guards against a test that proves nothing: if no run ended in a reported failure, the faults
  // never reached the change.
  bool failedany = false;
  for (int step = 1;; ++step) {
    GameOnDisk game;
    GetParam().lay(game);
    const std::string before = game.images();
    SystemFileSystem disk;
    FaultyFileSystem faulty(disk);
    faulty.failat = step;
    FakeClock clock;
    const AdminRun run = rungsadmin(commandline(GetParam().args, game), clock, faulty);
    // Fewer steps than the one meant to fail means that nothing failed in this run. A change of 12
    // steps is thus tried with failures at 1 to 12, and run 13 ends the loop.
    if (faulty.steps() < step) break;  // every step has failed once
    // Success is allowed too, because the change may get over the failure of a step it does not
    // depend on.
    ASSERT_TRUE(run.status == 0 || run.status == 3) << "step " << step << ": " << run.errors;
    if (run.status == 3) {
      failedany = true;
      EXPECT_TRUE(run.errors.starts_with("gsadmin: could not ")) << run.errors;
      EXPECT_NE(run.errors.find("No space left on device"), std::string::npos) << run.errors;
    }
    // The next reader settles what the broken commit left.
    ASSERT_EQ(rungsadmin({"--dir", game.dir.path().string(), "list"}, clock).status, 0);
    const std::string after = game.images();
    // Either game will do after a reported failure, because the commit may have been settled
    // before the step that failed.
    EXPECT_TRUE(after == before || after == changed) << "step " << step << " left a mix";
    if (run.status == 0) {
      // A run that reported success has no such choice: the old game here would mean a change that
      // was announced and then lost.
      EXPECT_EQ(after, changed) << "step " << step;
    }
    // The export file is allowed because the import case lays it in the data directory; the
    // backups are there for repair.
    EXPECT_EQ(strayfiles(game.datadir(), {"players.gs", "objects.gs", "squel.gs", "grimstay.lock", "grimstay.log",
                                          "players.gs.bak", "objects.gs.bak", "squel.gs.bak", "game.json"}),
              "")
        << "step " << step;
  }
  EXPECT_TRUE(failedany);
}

// The four differ in what they write: rename alters one player, delete also drops an object,
// repair makes backups first, and import replaces the whole game. The names go straight into the
// test names, so they must be single words of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Admin, FailingStep,
    testing::Values(Changing{"rename", {"rename", "Bob", "BOB"}},
                    Changing{"delete", {"delete", "Red Ryder"}},
                    Changing{"repair", {"repair"},
                             [](GameOnDisk& g) {
                               Tables damaged = smallgame();
                               damaged.player[2].weop = 2;
                               damaged.object[60].ID = 1;
                               // Damage in both files makes repair write more than one of them,
                               // which gives a failure the chance to fall between the two.
                               writebytes(g.data("players.gs"), playersimage(damaged).substr(0, 4000));
                               writebytes(g.data("objects.gs"), objectsimage(damaged));
                             }},
                    Changing{"import", {"import", "@/game.json"}, [](GameOnDisk& g) {
                               // Differs from the small game in players, objects and squeals
                               // alike, so that a mix of old and new files cannot pass for either
                               // game.
                               Tables other = smallgame();
                               nameslot(other.player[3], "Robert");
                               other.object[70].location = 44;
                               other.nark[5] = SQUEL{1, 3, 44};
                               writebytes(g.data("game.json"), exportgame(other).dump());
                             }}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(Command, OnlineWithoutDoorsSaysNobodyPlays) {
  const AdminRun online = run({"online"});
  EXPECT_EQ(online.status, 0) << online.errors;
  // Having no visit to show is an ordinary answer, given on standard output with status 0.
  EXPECT_EQ(online.out, "nobody is playing now\n");
}

}  // namespace
}  // namespace grimstay
