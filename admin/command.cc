/*
 * Runs the gsadmin command line: it parses the arguments, finds the data directory, opens the game
 * there and hands over to one command, whose result becomes the exit status. Commands that only
 * look read the tables once and print from them. Those that change the game pass a callback to the
 * store, which applies it to the current tables and writes the result, and they report and log
 * only after that has succeeded. Results go to the output stream of the services and complaints to
 * the error stream, and a wrong request is kept apart from a failed read or write by its exit
 * status.
 */
#include "admin/command.h"

#include <charconv>
#include <functional>
#include <optional>

#include <CLI/CLI.hpp>

#include "admin/changes.h"
#include "admin/check.h"
#include "admin/gamedir.h"
#include "admin/gamejson.h"
#include "admin/online.h"
#include "admin/players.h"
#include "admin/repair.h"
#include "admin/scores.h"
#include "admin/text.h"
#include "common/filenames.h"
#include "common/log.h"
#include "common/map.h"
#include "common/store.h"
#include "version.h"

namespace grimstay {
namespace {

// The largest import read: an export is some 60 kilobytes.
inline constexpr std::size_t kimportmax = 4 * 1024 * 1024;

constexpr const char* kdescription =
    "gsadmin is the operator's tool for a GRIMSTAY game: it lists the players and\n"
    "the visits running now, changes a player, checks and mends the data files,\n"
    "exports and imports the whole game as JSON and writes the ranking as a\n"
    "bulletin. It works on the game set up in a game directory (the directory\n"
    "holding path.gs, from which the BBS starts the door) and finds the data\n"
    "directory through path.gs as the door does. Every change is one transaction\n"
    "under the door's lock, so doors running meanwhile see it at their next\n"
    "screen and lose nothing, and each is written to the game's log.\n";

constexpr const char* kfooter =
    "PLAYER is a slot number (0 to 39) or a player's name, matched exactly,\n"
    "letter case included.\n"
    "Exit status: 0 done; 1 check found problems (repair: some are left);\n"
    "2 a wrong command line or argument, a game not set up, a bad import;\n"
    "3 a file could not be read or written. See gsadmin(8).";

// One set of values shared by all commands: CLI11 keeps references to these fields and fills them
// while parsing, so the struct must live as long as the parser. number stays text so that int16of
// can judge it, and top is empty unless --top was given.
struct Options {
  std::string dir;
  std::string player;
  std::string newname;
  std::string number;
  std::string file;
  std::string format = "ascii";
  std::optional<int> top;
  std::string output;
};

// A game directory's data files, found and opened for one command.
class Game {
 public:
  Game(AdminServices& s, std::string datadir)
      : s_(s), store_(s.files, std::move(datadir)), log_(store_, s.files, s.clock, s.errors, "gsadmin") {
    log_.begin(0, "");
    buildmap(tables_.rooms);
  }

  Tables& tables() { return tables_; }
  Store& store() { return store_; }
  const std::string& datadir() const { return store_.directory(); }

  // Reads the files as they are now; says why not and returns false when
  // they cannot be read. A bool is enough: the reason has gone to the
  // operator here, and the command has only its exit status left to choose.
  bool read() {
    // failed returns false, so reporting the reason and returning the result are one step.
    if (Status read = store_.refresh(tables_); !read.ok()) return failed("cannot read the game: " + shown(read.message()));
    return true;
  }

  // The data files' sizes; a file that is not there has none. Any other
  // failure is an error: a file that cannot be looked at is not missing.
  Result<FileSizes> sizes() {
    FileSizes sizes;
    // Pairs each file name with the field to fill. A file that is not found is skipped, which
    // leaves its field empty, and that is how checkfiles recognises a missing file.
    const std::pair<const char*, std::optional<std::uint64_t>*> files[] = {
        {kplayersfile, &sizes.players}, {kobjectsfile, &sizes.objects}, {ksquelfile, &sizes.squels}};
    for (const auto& [name, size] : files) {
      auto measured = s_.files.filesize(store_.pathof(name));
      if (measured.ok()) {
        *size = *measured;
      } else if (!measured.isnotfound()) {
        return measured.status();
      }
    }
    return sizes;
  }

  void log(const std::string& event) { log_.write(event); }

  bool failed(const std::string& why) {
    s_.errors << "gsadmin: " << why << "\n";
    return false;
  }

 private:
  AdminServices& s_;
  Tables tables_;
  // Declared before log_, which is built from it: members are constructed in the order of their
  // declaration, whatever the order in the initializer list.
  Store store_;
  GameLog log_;
};

// For requests that cannot be carried out as given; failures to read or write go through
// Game::failed and end with kexitfailed instead.
int refuse(AdminServices& s, const std::string& why) {
  s.errors << "gsadmin: " << why << "\n";
  return kexitrefused;
}

std::optional<std::int16_t> int16of(std::string_view text) {
  int value = 0;
  const char* first = text.data();
  // std::from_chars takes a minus sign but no plus, so a leading plus is stepped over here.
  if (!text.empty() && text.front() == '+') ++first;
  const auto [end, error] = std::from_chars(first, text.data() + text.size(), value);
  // The whole text must be the number, and it is parsed as int so that values just beyond 16 bits
  // are seen and not wrapped. "+12" gives 12, while "12x", "40000", a lone "+" and an empty text
  // give nothing.
  if (error != std::errc() || end != text.data() + text.size() || first == end || value < -32768 || value > 32767) {
    return std::nullopt;
  }
  return static_cast<std::int16_t>(value);
}

// One change of a player, made as a transaction on the files as they are.
int change(AdminServices& s, Game& game, const std::function<Result<Outcome>(Tables&)>& make) {
  // Kept outside the callback because transact hands back only a Status. It starts as a success,
  // so if transact fails before it reaches the callback, the failure is reported below as a write
  // error and not as a refusal.
  Result<Outcome> outcome = Outcome{};
  const Status committed = game.store().transact(game.tables(), [&](Tables& now) {
    outcome = make(now);
    // A refused change commits nothing, not even a file mended on the way.
    return outcome.status();
  });
  // Tested before committed: a refusal is also what the callback returned, and would otherwise be
  // reported as a failed write.
  if (!outcome.ok()) return refuse(s, outcome.status().reason() + "; nothing was changed");
  if (!committed.ok()) {
    game.failed("could not write the change: " + shown(committed.message()));
    return kexitfailed;
  }
  s.out << outcome->said << "\n";
  // Logged only after the commit, so the log holds no event for a change that was not written.
  for (const std::string& event : outcome->events) game.log(event);
  return kexitok;
}

int runcheck(AdminServices& s, Game& game) {
  if (!game.read()) return kexitfailed;
  const Result<FileSizes> sizes = game.sizes();
  if (!sizes.ok()) {
    game.failed("cannot read the game: " + shown(sizes.status().message()));
    return kexitfailed;
  }
  const std::vector<Problem> problems = checkgame(game.tables(), *sizes);
  for (const Problem& problem : problems) s.out << problem.line() << "\n";
  if (problems.empty()) s.out << "no problem found\n";
  // Finding problems is a result and not a failure, so it has an exit status of its own.
  return problems.empty() ? kexitok : kexitproblems;
}

// Copies a data file beside itself as "<name>.bak", in one replace, so that
// a backup is never torn. A file that is missing has nothing to keep.
Status backup(FileSystem& files, const std::string& path, std::uint64_t size) {
  // Reads as many bytes as were measured, so a file of the wrong size is kept as it is, with any
  // bytes past its last record.
  auto bytes = files.readraw(path, static_cast<std::size_t>(size));
  if (!bytes.ok()) return bytes.status();
  const NewFile copy{path + ".bak", *bytes};
  return replacefiles(files, {&copy, 1}, std::nullopt);
}

int runrepair(AdminServices& s, Game& game) {
  std::vector<Problem> found, mends, left;
  // These live outside the callback so that, after rewrite returns, the step that failed can be
  // told from the others and named in the message.
  Status measured, backedup;
  std::vector<std::string> backups;
  const Status committed = game.store().rewrite(game.tables(), [&](Tables& now) {
    const Result<FileSizes> sized = game.sizes();
    measured = sized.status();
    if (!measured.ok()) return measured;
    const FileSizes& sizes = *sized;
    found = checkgame(now, sizes);
    // Returning success with the tables untouched leaves nothing to mend; no backup is made, and
    // the operator is told below.
    if (found.empty()) return Status();
    const std::pair<const char*, std::optional<std::uint64_t>> files[] = {
        {kplayersfile, sizes.players}, {kobjectsfile, sizes.objects}, {ksquelfile, sizes.squels}};
    for (const auto& [name, size] : files) {
      if (!size) continue;
      // Each backup is made before repairrecords touches the tables. A failed one returns its
      // error from the callback, so no mend is made without a copy of the old file.
      backedup = backup(s.files, game.store().pathof(name), *size);
      if (!backedup.ok()) return backedup;
      backups.push_back(std::string(name) + ".bak");
    }
    // Turns the size findings into mends: "players.gs: missing" becomes "players.gs: written whole
    // (missing)". They come first, as the file findings do in a check.
    for (const Problem& problem : checkfiles(sizes)) mends.push_back({problem.place, "written whole (" + problem.text + ")"});
    // A file of the wrong size differs from its image, and so is written whole.
    const std::vector<Problem> records = repairrecords(now, s.random, s.clock);
    mends.insert(mends.end(), records.begin(), records.end());
    // Only the records are checked again, because wrong sizes are put right by writing the files
    // whole.
    left = checkrecords(now);
    return Status();
  });
  // The causes are tested from the most specific to the most general: a failed measurement or
  // backup was also returned from the callback, so committed on its own could not tell which it
  // was.
  if (!measured.ok()) {
    game.failed("cannot read the game: " + shown(measured.message()) + "; nothing was changed");
    return kexitfailed;
  }
  if (!backedup.ok()) {
    game.failed("could not back up the data files: " + shown(backedup.message()) + "; nothing was changed");
    return kexitfailed;
  }
  if (!committed.ok()) {
    game.failed("could not write the mends: " + shown(committed.message()));
    return kexitfailed;
  }
  if (found.empty()) {
    s.out << "no problem found: nothing to mend\n";
    return kexitok;
  }
  std::string kept;
  for (const std::string& name : backups) kept += " " + name;
  s.out << "the data files as they were are kept as" << kept << " in " << shown(game.datadir()) << "\n";
  // Printed and logged only now that the mends are written, one log line for each.
  for (const Problem& mend : mends) {
    s.out << "mended " << mend.line() << "\n";
    game.log("repair " + mend.place + " " + grimstay::quoted(mend.text));
  }
  for (const Problem& problem : left) s.out << "not mended " << problem.line() << "\n";
  // Success means that no finding is left in the records, not merely that the mends could be
  // written.
  return left.empty() ? kexitok : kexitproblems;
}

int runexport(AdminServices& s, Game& game) {
  // Takes one reading of the game and changes nothing, so it needs no callback to the store.
  if (!game.read()) return kexitfailed;
  // 7-bit ASCII throughout: no byte of a name reaches a terminal raw.
  s.out << exportgame(game.tables()).dump(2, ' ', true) << "\n";
  return kexitok;
}

int runimport(AdminServices& s, Game& game, const std::string& file) {
  // Asks for one byte beyond the limit so that a file that is too large can be told from one that
  // just fits: 4194304 bytes are accepted, and a result of 4194305 is refused.
  auto text = s.files.readraw(file, kimportmax + 1);
  if (!text.ok()) return refuse(s, "import: cannot read " + shown(text.status().message()) + "; nothing was changed");
  if (text->size() > kimportmax) {
    return refuse(s, "import: " + shown(file) + " is larger than any export of a game; nothing was changed");
  }
  // Parsed before the store is asked to rewrite anything, so a text that is not a valid export is
  // refused without touching the game.
  const auto json = parsegame(*text);
  if (!json.ok()) {
    return refuse(s, "import: " + shown(file) + ": " + json.status().message() + "; nothing was changed");
  }
  Status bad;
  const Status committed = game.store().rewrite(game.tables(), [&](Tables& now) {
    // The error is kept as well as returned: returning it stops the rewrite, and keeping it lets
    // the message name the fault in the import instead of a failed write.
    bad = importgame(*json, now);
    return bad;
  });
  if (!bad.ok()) return refuse(s, "import: " + shown(file) + ": " + bad.message() + "; nothing was changed");
  if (!committed.ok()) {
    game.failed("could not write the imported game: " + shown(committed.message()));
    return kexitfailed;
  }
  s.out << "imported " << shown(file) << ": the whole game is as the file gives it\n";
  game.log("import file=" + grimstay::quoted(file));
  return kexitok;
}

int runscores(AdminServices& s, Game& game, const Options& o) {
  // Checked before the game is read, so a useless --top is refused even when the data files cannot
  // be read.
  if (o.top && *o.top < 1) return refuse(s, "scores: --top " + std::to_string(*o.top) + " shows no player; give 1 or more");
  if (!game.read()) return kexitfailed;
  // CLI::IsMember has already limited the text to three values, so the last case can only be
  // ascii.
  const ScoreFormat format = o.format == "json" ? ScoreFormat::json : o.format == "ansi" ? ScoreFormat::ansi : ScoreFormat::ascii;
  const std::string bulletin = renderscores(game.tables(), format, o.top, s.clock.seconds());
  // Without --output the bulletin goes to the output stream; with it, nothing is printed and only
  // the file is written.
  if (o.output.empty()) {
    s.out << bulletin;
    return kexitok;
  }
  // Written beside itself and renamed into place: the BBS never shows half a bulletin.
  const NewFile file{o.output, bulletin};
  if (Status written = replacefiles(s.files, {&file, 1}, std::nullopt); !written.ok()) {
    game.failed("could not write the bulletin: " + shown(written.message()));
    return kexitfailed;
  }
  return kexitok;
}

// The visits running now; the marks of visits that ended, which are
// removed, each get a line in the log. Nothing when the data directory
// cannot be listed, which it says.
std::optional<Visits> visitsnow(AdminServices& s, Game& game) {
  auto visits = findvisits(s.files, game.datadir());
  if (!visits.ok()) {
    game.failed("cannot list the visits: " + shown(visits.status().message()));
    return std::nullopt;
  }
  for (const MarkFound& ended : visits->ended) {
    std::string event = "stale visit pid=" + std::to_string(ended.pid);
    // A mark may yield no contents, and then the line names the process alone. With contents it
    // reads, for example, "stale visit pid=412 node=2 slot=5 alias=... removed".
    if (ended.mark) {
      event += " node=" + std::to_string(ended.mark->node) + " slot=" + std::to_string(ended.mark->slot) +
               " alias=" + grimstay::quoted(ended.mark->alias);
    }
    game.log(event + " removed");
  }
  return *visits;
}

int runonline(AdminServices& s, Game& game) {
  // The marks are examined before the tables are read, so the tables printed are no older than the
  // visits they are matched with.
  const std::optional<Visits> visits = visitsnow(s, game);
  if (!visits) return kexitfailed;
  if (!game.read()) return kexitfailed;
  s.out << listvisits(game.tables(), *visits);
  return kexitok;
}

}  // namespace

// Works in a fixed order: declare the options and commands, parse, answer --version or a missing
// command, find the data directory, then run the one command that was parsed. The data directory
// comes late so that help, the version and usage errors work without a game being set up.
int rungsadmin(int argc, const char* const* argv, AdminServices& s) {
  Options o;
  CLI::App app(kdescription, "gsadmin");
  // Options are written --name on every system: a path such as /srv/game is
  // a path, not a Windows-style option.
  app.allow_windows_style_options(false);
  app.get_formatter()->column_width(22);
  // Lets a command pass options it does not know up to the main parser, so --dir may also follow
  // the command's name. Commands inherit this setting when they are added, so it has to be set
  // before them.
  app.fallthrough();
  // At most one command is accepted. None is allowed here because --version stands alone; a
  // missing command is caught after parsing.
  app.require_subcommand(0, 1);
  bool version = false;
  app.add_flag("--version", version, "Print the version and end");
  app.add_option("--dir", o.dir, "The game directory, holding path.gs (the working\ndirectory when not given)")
      ->type_name("DIR");

  // Each command: a short line for the list of commands, and what it does
  // in full below its own usage.
  const auto command = [&](const char* name, const char* summary, const char* detail) {
    CLI::App* sub = app.add_subcommand(name, summary);
    sub->footer(detail);
    return sub;
  };
  // Every command that takes a player writes to the same field, which works because only one
  // command can be parsed in a run.
  const auto player = [&](CLI::App* sub) {
    sub->add_option("PLAYER", o.player, "His slot number (0 to 39) or his name, matched\nexactly, letter case included")
        ->required()
        ->type_name("");
  };
  CLI::App* list = command("list", "List the players",
                           "One line per player in play: slot, name, room, kills, alive or dead,\n"
                           "moves left, day of the month of his last daily grant, target and what\n"
                           "he carries.");
  CLI::App* show = command("show", "Show every field of one player", "Every field of his record, one a line.");
  player(show);
  CLI::App* rename = command("rename", "Rename a player",
                             "The door finds a caller's player by his name, letter case included:\n"
                             "after a caller's alias changed (or the BBS writes it otherwise, as\n"
                             "Synchronet writes CHAIN.TXT in capitals), rename his player to it.\n"
                             "The name must be new: no other slot may have it.");
  player(rename);
  rename->add_option("NEWNAME", o.newname, "1 to 80 characters, no control byte")->required()->type_name("");
  CLI::App* moves = command("moves", "Set a player's moves for today",
                            "A player whose last daily grant was another day is given today's\n"
                            "first, so that his next visit keeps the moves.");
  player(moves);
  moves->add_option("N", o.number, "The moves, -32768 to 32767")->required()->type_name("");
  CLI::App* revive = command("revive", "Bring a dead player back to life", "He stays where he stands.");
  player(revive);
  CLI::App* remove = command("delete", "Delete a player",
                             "His slot is freed, as a fresh game's free slots are; what he carried\n"
                             "lies in the room where he stood; every player who hunted him gets a\n"
                             "new target by the game's rule. Slot 0 and a player whose visit runs\n"
                             "now cannot be deleted.");
  player(remove);
  CLI::App* checking = command("check", "Check the data files",
                               "Checks every field against its range and the game's rules; prints\n"
                               "one line per problem, its place first, and ends with status 1 when\n"
                               "there is one.");
  CLI::App* mending = command("repair", "Mend what check finds",
                              "Copies the data files to players.gs.bak, objects.gs.bak and\n"
                              "squel.gs.bak first, then mends every problem conservatively (every\n"
                              "player and every kill stays; an object astray is put into a room)\n"
                              "and prints each mend.");
  CLI::App* exporting = command("export", "Write the whole game as JSON",
                                "Every field of every record, on standard output; import reads it\n"
                                "back to the same bytes.");
  CLI::App* importing = command("import", "Replace the whole game by a JSON export",
                                "The file is checked in full first: a bad one changes nothing, and\n"
                                "its first error is named with its place.");
  importing->add_option("FILE", o.file, "The export to read")->required()->type_name("");
  CLI::App* bulletin = command("scores", "Write the ranking as a bulletin",
                               "The players in play by kills and the top killers, for the BBS's\n"
                               "bulletins: at most 79 columns and CR LF line ends (ascii, ansi),\n"
                               "7-bit ASCII but for the colours of ansi.");
  // A value outside the list fails during parsing, before any file is looked at.
  bulletin->add_option("--format", o.format, "ascii (the default), ansi or json")
      ->check(CLI::IsMember({"ascii", "ansi", "json"}))
      ->type_name("FORMAT");
  bulletin->add_option("--top", o.top, "Rank only the first N players")->type_name("N");
  bulletin->add_option("--output", o.output, "Write it to FILE, replaced in one step")->type_name("FILE");
  CLI::App* visits = command("online", "List the visits running now",
                             "Node, process, slot, alias, room and since when, from the doors'\n"
                             "visit marks; a mark left by a door that was killed is removed.");
  // Set last, so that the commands do not take it over.
  app.footer(kfooter);

  // CLI11 reports a wrong command line only by throwing.
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    // CLI11 reports --help by an exception too, with exit code 0. That is a success, so the help
    // goes to the output stream and not to the error stream.
    if (error.get_exit_code() == 0) {
      s.out << app.help();
      return kexitok;
    }
    // The message may quote what the operator typed, so it goes through shown before it is
    // printed.
    s.errors << "gsadmin: " << shown(error.what()) << "\nRun gsadmin --help for the commands.\n";
    return kexitrefused;
  }
  // Decided before any command is looked at, so --version wins even when a command is given with
  // it.
  if (version) {
    s.out << "gsadmin " GRIMSTAY_VERSION "\n";
    return kexitok;
  }
  if (app.get_subcommands().empty()) {
    s.errors << "gsadmin: a command is needed\n" << app.help();
    return kexitrefused;
  }

  auto datadir = finddatadirectory(s.files, o.dir);
  // No Game is built unless the directory was found, so its store and log have a place to work in.
  if (!datadir.ok()) return refuse(s, datadir.status().reason());
  Game game(s, *datadir);

  if (list->parsed()) {
    if (!game.read()) return kexitfailed;
    s.out << listplayers(game.tables());
    return kexitok;
  }
  if (show->parsed()) {
    if (!game.read()) return kexitfailed;
    auto found = findplayer(game.tables(), o.player);
    if (!found.ok()) return refuse(s, found.status().reason());
    s.out << showplayer(game.tables(), *found);
    return kexitok;
  }
  if (rename->parsed()) {
    // The player is looked up inside the callback, on the tables as they are in the transaction,
    // and not on an earlier reading in which the name might have belonged to another slot.
    return change(s, game, [&](Tables& t) { return renameplayer(t, o.player, o.newname); });
  }
  if (moves->parsed()) {
    const auto n = int16of(o.number);
    if (!n) return refuse(s, "moves: \"" + shown(o.number) + "\" is not a number from -32768 to 32767");
    // Read once before the transaction, so that the grant, its event and the comparison with the
    // last day use the same date.
    const int today = s.clock.dayofmonth();
    return change(s, game, [&](Tables& t) { return setmoves(t, o.player, *n, today); });
  }
  if (revive->parsed()) return change(s, game, [&](Tables& t) { return reviveplayer(t, o.player); });
  if (remove->parsed()) {
    const std::optional<Visits> running = visitsnow(s, game);
    // A failed listing stops the deletion: without the slots being played, deleteplayer could not
    // refuse a player whose visit is running.
    if (!running) return kexitfailed;
    const std::set<int> playing = playingslots(*running);
    return change(s, game, [&](Tables& t) { return deleteplayer(t, o.player, s.random, s.clock, playing); });
  }
  if (checking->parsed()) return runcheck(s, game);
  if (mending->parsed()) return runrepair(s, game);
  if (exporting->parsed()) return runexport(s, game);
  if (importing->parsed()) return runimport(s, game, o.file);
  if (bulletin->parsed()) return runscores(s, game, o);
  if (visits->parsed()) return runonline(s, game);
  // Each command declared above has its branch; one added without a branch would end here with
  // kexitrefused and no message.
  return kexitrefused;
}

}  // namespace grimstay
