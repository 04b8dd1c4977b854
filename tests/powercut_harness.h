#pragma once
// Sweeps for the crash and fault tests: a commit of the game is run again
// and again, the power cut after each of its file calls in turn (or one of
// its reads failing in turn), and then the processes that come next must
// find one whole game: the one before the commit or the one after, never a
// mix, and settle whatever the commit left.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "common/filenames.h"
#include "common/journal.h"
#include "common/map.h"
#include "common/store.h"
#include "dropfile/dropfile.h"
#include "door/visit.h"
#include "platform/console.h"
#include "platform/random.h"
#include "tests/support/faulty_files.h"
#include "tests/support/gamestore.h"
#include "tests/support/images.h"
#include "tests/support/powercut_files.h"
#include "tests/support/scripted_console.h"
#include "session/colours.h"
#include "session/transaction.h"
#include "session/prompts.h"
#include "session/session.h"

namespace grimstay {

inline constexpr const char* kgamedir = "/bbs/grimdir";

// As the store names them: joined with the host's separator.
inline std::string ingame(const std::string& name) { return joinpath(kgamedir, name); }

// Files by absolute path, each with its bytes or nothing when it is missing.
using Files = std::map<std::string, std::optional<std::string>>;

inline Files gamefiles(const Tables& t) {
  return {{ingame(kplayersfile), playersimage(t)},
          {ingame(kobjectsfile), objectsimage(t)},
          {ingame(ksquelfile), squelsimage(t)}};
}

// Puts files in place, durable, as a game stands before the test.
inline void install(PowercutFileSystem& fs, const Files& files) {
  for (const auto& [path, bytes] : files) {
    if (bytes) fs.put(path, *bytes);
  }
  fs.put("/bbs/path.gs", kgamedir);
}

// The three data files as they are now.
inline Files gamenow(const PowercutFileSystem& fs) {
  Files now;
  for (const char* name : {kplayersfile, kobjectsfile, ksquelfile}) now[ingame(name)] = fs.get(ingame(name));
  return now;
}

// The journal and the temporaries that stand in the data directory.
inline std::vector<std::string> leftovers(const PowercutFileSystem& fs) {
  std::vector<std::string> left;
  for (const std::string& name : fs.namesin(kgamedir)) {
    if (name == kjournalfile || istemporaryname(name)) left.push_back(name);
  }
  return left;
}

inline PLAYER& addplayer(Tables& t, int slot, const char* name, int room) {
  PLAYER& p = t.player[slot];
  p = PLAYER{};
  std::memcpy(p.playername, name, std::min(std::strlen(name), sizeof p.playername - 1));
  p.location = static_cast<std::int16_t>(room);
  p.status = 1;
  p.used = 1;
  p.moves = 50;
  p.day = 15;
  return p;
}

inline OBJECT& putobject(Tables& t, int number, const char* name, int type, int location, int select = 0) {
  OBJECT& o = t.object[number];
  o = OBJECT{};
  std::strncpy(o.objname, name, sizeof o.objname - 1);
  o.type = static_cast<std::int16_t>(type);
  o.location = static_cast<std::int16_t>(location);
  o.select = static_cast<std::int16_t>(select);
  return o;
}

// One visit of the door over a file system: a scripted caller, a fake clock
// on the 15th, the real map, and the data directory kgamedir, read at once.
struct Visit {
  explicit Visit(FileSystem& disk) : files(disk) {
    usedatadirectory(session, kgamedir);
    opengame(session.store, session.tables);
    buildmap(session.tables.rooms);
    session.colour = colourslots(false);
    session.today = clock.day;
  }
  void playas(int slot) {
    setalias(session.door, session.tables.player[slot].playername);
    session.me = static_cast<std::int16_t>(slot);
  }
  // Runs a screen as the door does; a change that cannot be committed, or
  // a caller gone, ends the visit there.
  template <typename Screen>
  void run(Screen&& screen) {
    try {
      screen();
    } catch (const StoreFailed&) {
    } catch (const LineDropped&) {
    } catch (const IdleTimeout&) {
    }
  }

  FileSystem& files;
  FakeClock clock;
  ScriptedConsole console{clock};
  Random random;
  StringOut errors;
  Session session{console, clock, random, files, errors};
};

// A commit to sweep: the files it starts from (a data file that is nothing
// is missing), and the process that makes it. run calls begin() when the
// commit starts: the calls before it are not swept.
struct CommitKind {
  const char* name;
  std::function<Files()> initial;
  std::function<void(FileSystem& disk, const std::function<void()>& begin)> run;
};

inline void PrintTo(const CommitKind& commit, std::ostream* out) { *out << commit.name; }

// The games a commit may leave: the one before it, then each that stood
// between two of its transactions, the last the one after it.
struct Games {
  std::vector<Files> states;
  int calls = 0;  // the calls the run makes from begin() on
  std::vector<std::string> log;

  bool has(const Files& files) const { return std::find(states.begin(), states.end(), files) != states.end(); }
  void add(const Files& files) {
    if (!has(files)) states.push_back(files);
  }
  // "players.gs new, objects.gs old, squel.gs missing", "... 60 bytes of neither".
  std::string describe(const Files& files) const {
    std::string text;
    for (const auto& [path, bytes] : files) {
      std::string what;
      for (std::size_t i = 0; i < states.size() && what.empty(); ++i) {
        if (states[i].at(path) != bytes) continue;
        what = i == 0 ? "old" : i + 1 == states.size() ? "new" : "as after transaction " + std::to_string(i);
      }
      if (what.empty()) what = bytes ? std::to_string(bytes->size()) + " bytes of neither" : "missing";
      if (!bytes && what != "missing") what = "missing (" + what + ")";
      text += (text.empty() ? "" : ", ") + path.substr(path.rfind('/') + 1) + " " + what;
    }
    return text;
  }
};

// Runs the commit once without a fault, noting each game that stands
// between two transactions.
inline Games dryrun(const CommitKind& commit) {
  PowercutFileSystem fs;
  const Files initial = commit.initial();
  install(fs, initial);
  Games games;
  games.add(gamenow(fs));
  commit.run(fs, [&] {
    fs.cutafter(0);
    fs.watch([&] {
      if (leftovers(fs).empty()) games.add(gamenow(fs));
    });
  });
  fs.watch({});
  EXPECT_TRUE(leftovers(fs).empty()) << commit.name << ": a commit without a fault leaves its journal or temporaries";
  games.add(gamenow(fs));
  games.calls = fs.callcount();
  games.log = fs.calls();
  return games;
}

// The next process on the data directory: its start-up, then a transaction
// that changes nothing. Returns what is wrong, or "" with `after` the game
// it leaves.
inline std::string nextprocess(PowercutFileSystem& fs, const Games& games, Files& after) {
  fs.restart();
  auto store = storeon(fs, kgamedir);
  Tables read;
  const Loaded loaded = opengame(store, read);
  if (!loaded.objects || !loaded.players) return "the next start-up cannot open the data files";
  if (!loaded.failed.ok()) return "the next start-up cannot settle: " + loaded.failed.message();
  Tables settled = read;
  if (Status done = settlegame(store, settled); !done.ok()) return "the next transaction fails: " + done.message();
  after = gamenow(fs);
  if (!games.has(after)) return "gives " + games.describe(after);
  if (fs.get(ingame(kjournalfile))) return "the next transaction leaves the journal";
  const Tables held = tablesof(after.at(ingame(kplayersfile)).value_or(""), after.at(ingame(kobjectsfile)).value_or(""),
                               after.at(ingame(ksquelfile)).value_or(""));
  if (gamefiles(read) != gamefiles(held)) return "the start-up read a game other than the one the files hold";
  return "";
}

// After a run broken off or faulted: a process comes next and settles, and
// what it settled survives another cut; a save after it leaves neither
// journal nor temporary. Returns what is wrong, or "".
inline std::string settlesafter(PowercutFileSystem& fs, const Games& games, Files* settled = nullptr) {
  Files first, second;
  if (std::string wrong = nextprocess(fs, games, first); !wrong.empty()) return wrong;
  fs.powercut();
  if (std::string wrong = nextprocess(fs, games, second); !wrong.empty()) return "after a second cut " + wrong;
  if (second != first) return "a second cut turns " + games.describe(first) + " into " + games.describe(second);
  if (settled) *settled = first;
  // A commit, one that leaves every record as it is, clears the litter.
  auto store = storeon(fs, kgamedir);
  Tables t;
  opengame(store, t);
  if (Status saved = savegame(store, t); !saved.ok()) return "the next save fails: " + saved.message();
  if (auto left = leftovers(fs); !left.empty()) return "the next save leaves " + left.front();
  return "";
}

// The failures of a sweep, each problem once for each call it follows,
// with the number of cases that show it and the first of them, so that a
// failing sweep names them all.
class Failures {
 public:
  void add(const std::string& where, const std::string& problem, const std::string& call = "") {
    const std::string key = call + "\n" + problem;
    auto [at, fresh] = cases_.try_emplace(key, where, 0);
    if (fresh) order_.push_back(key);
    ++at->second.second;
  }
  void expectnone(const char* name) const {
    std::string text;
    for (const std::string& key : order_) {
      const auto& [first, count] = cases_.at(key);
      text += "\n  " + std::string(name) + ": " + first + ": " + key.substr(key.find('\n') + 1);
      if (count > 1) text += " (and " + std::to_string(count - 1) + " more)";
    }
    EXPECT_TRUE(order_.empty()) << order_.size() << " problems:" << text;
  }

 private:
  std::map<std::string, std::pair<std::string, int>> cases_;  // problem: its first case and how many
  std::vector<std::string> order_;
};

// The entry changes a cut keeps of those not flushed: none; each first
// few, as a disk that writes its metadata in order; each one alone; all
// but one. Each with its description for a failure.
inline std::vector<std::pair<std::set<int>, std::string>> keepings(const std::vector<std::string>& pending) {
  const int n = static_cast<int>(pending.size());
  std::vector<std::pair<std::set<int>, std::string>> all;
  auto add = [&](std::set<int> kept, std::string what) {
    for (const auto& [other, text] : all) {
      if (other == kept) return;
    }
    all.emplace_back(std::move(kept), std::move(what));
  };
  add({}, "");
  std::set<int> first;
  for (int j = 0; j < n; ++j) {
    first.insert(j);
    add(first, ", keeping the unflushed changes up to " + pending[static_cast<std::size_t>(j)]);
  }
  for (int i = 0; i < n; ++i) {
    add({i}, ", keeping only " + pending[static_cast<std::size_t>(i)]);
    std::set<int> others = first;
    others.erase(i);
    add(others, ", keeping every unflushed change but " + pending[static_cast<std::size_t>(i)]);
  }
  return all;
}

// The power cut after each call of the commit in turn, and after its end,
// keeping each choice of the changes not flushed.
inline void sweeppowercuts(const CommitKind& commit) {
  const Games games = dryrun(commit);
  ASSERT_GT(games.states.size(), 1u) << commit.name << " changes nothing";
  Failures failures;
  // Runs the commit, stopping the disk after call k.
  auto runto = [&](PowercutFileSystem& fs, int k) {
    install(fs, commit.initial());
    try {
      commit.run(fs, [&] { fs.cutafter(k); });
    } catch (const PowerCut&) {
    }
  };
  for (int k = 1; k <= games.calls; ++k) {
    PowercutFileSystem fs;
    runto(fs, k);
    const bool ended = !fs.cut();
    const PowercutFileSystem::Contents stopped = fs.contents();
    const std::string& call = games.log[static_cast<std::size_t>(k - 1)];
    for (const auto& [kept, keeping] : keepings(fs.pendingchanges())) {
      fs.restore(stopped);
      fs.powercut(kept);
      const std::string where =
          "cut after call " + std::to_string(k) + " (" + call + (ended ? ", the last" : "") + ")" + keeping;
      Files settled;
      if (std::string wrong = settlesafter(fs, games, &settled); !wrong.empty()) {
        failures.add(where, wrong, call);
      } else if (ended && settled != games.states.back()) {
        failures.add(where, "the finished commit is lost: " + games.describe(settled), call);
      }
    }
  }
  failures.expectnone(commit.name);
}

// Each read of the commit failing in turn with an I/O error (and, when
// stays, every later read of that file too); then a clean process settles.
inline void sweepreadfaults(const CommitKind& commit, bool stays) {
  const Games games = dryrun(commit);
  int reads = 0;
  {
    PowercutFileSystem fs;
    install(fs, commit.initial());
    FaultyFileSystem counting(fs);
    int from = 0;
    commit.run(counting, [&] { from = counting.reads(); });
    reads = counting.reads() - from;
  }
  ASSERT_GT(reads, 0) << commit.name << " reads nothing";
  Failures failures;
  for (int r = 1; r <= reads; ++r) {
    PowercutFileSystem fs;
    install(fs, commit.initial());
    FaultyFileSystem faulty(fs);
    faulty.readfaultstays = stays;
    commit.run(faulty, [&] { faulty.readfailat = faulty.reads() + r; });
    std::string failed = "read " + std::to_string(r);
    for (const std::string& line : faulty.log()) {
      if (line.ends_with(" FAILED")) {
        failed += " (" + line.substr(0, line.size() - 7) + (stays ? " and every later read of it" : "") + ")";
        break;
      }
    }
    if (std::string wrong = settlesafter(fs, games); !wrong.empty()) failures.add(failed + " failing", wrong);
  }
  failures.expectnone(commit.name);
}

}  // namespace grimstay
