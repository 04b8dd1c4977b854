#include "bench/nodes.h"

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include "bench/doorreport.h"
#include "common/filenames.h"
#include "common/rules.h"
#include "common/store.h"
#include "platform/files.h"
#include "tests/support/dropfiles.h"
#include "tests/support/images.h"

namespace grimstay::bench {
namespace {

using Clock = std::chrono::steady_clock;

// Every player starts in the Lobby with more moves than any run spends, on
// today's day, so that the start-up grant leaves them as they are.
constexpr std::int16_t kstartmoves = 30000;
// North of the Lobby; its south leads back.
constexpr std::int16_t ksouthmainhall = 11;
constexpr int kplayers = ktakeableslots;

// The whole sizes of the three data files.
constexpr std::size_t kplayersbytes = kplayersize * kslotcount;
constexpr std::size_t kobjectsbytes = kobjectsize * (kobjectcount - 1);
constexpr std::size_t ksquelbytes = ksquelsize * (knarkcount - 1);

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }
std::int64_t nsof(Clock::time_point t) {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
}

// The value below which the share p of the values lie (the nearest rank).
double percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const auto rank = static_cast<std::size_t>(std::ceil(p * static_cast<double>(values.size())));
  return values[std::max<std::size_t>(rank, 1) - 1];
}

double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

int today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local.tm_mday;
}

std::string playername(int slot) {
  char name[16];
  std::snprintf(name, sizeof name, "Guest %02d", slot + 1);
  return name;
}

// The commit count in the first bytes of the lock file, least significant first.
std::uint64_t commitcount(const std::string& datadir) {
  const std::string bytes = readfile(datadir + "/" + klockfile);
  std::uint64_t count = 0;
  for (std::size_t i = 0; i < bytes.size() && i < 8; ++i) {
    count |= static_cast<std::uint64_t>(static_cast<unsigned char>(bytes[i])) << (8 * i);
  }
  return count;
}

void check(const Ended& ended, const std::string& what) {
  if (ended.status != 0) throw std::runtime_error(what + " ended with status " + std::to_string(ended.status));
}

// A game of 40 players, "Guest 01" to "Guest 40", all in the Lobby, and a
// door information file for each.
struct NodesGame {
  Game game;
  std::string players, objects, squels;  // the files as every run starts
  std::vector<std::string> dropfiles;    // by player slot

  std::string pathof(const char* name) const { return game.datadir + "/" + name; }
  void restore() const {
    writefile(pathof(kplayersfile), players);
    writefile(pathof(kobjectsfile), objects);
    writefile(pathof(ksquelfile), squels);
  }
};

NodesGame makenodesgame(const Programs& programs, const std::string& dir) {
  NodesGame g{makegame(programs, dir), "", "", "", {}};
  Tables t = tablesof(g.game.players, g.game.objects);
  const int day = today();
  for (int slot = 0; slot < kslotcount; ++slot) {
    PLAYER& p = t.player[slot];
    p = PLAYER{};
    if (slot >= kplayers) continue;
    std::strcpy(p.playername, playername(slot).c_str());
    p.location = klobby;
    p.target = static_cast<std::int16_t>((slot + 1) % kplayers);
    p.status = 1;
    p.moves = kstartmoves;
    p.day = static_cast<std::int16_t>(day);
    p.used = 1;
  }
  g.players = playersimage(t);
  g.objects = readfile(g.pathof(kobjectsfile));
  g.squels = readfile(g.pathof(ksquelfile));
  for (int slot = 0; slot < kplayers; ++slot) {
    g.dropfiles.push_back(g.game.dir + "/guest" + std::to_string(slot + 1) + ".txt");
    writefile(g.dropfiles.back(), chaindropfile(playername(slot), 10, 0));
  }
  g.restore();
  return g;
}

// A caller on one node who walks between the Lobby and the South Main Hall:
// each key leaves the room the last screen showed (north from the Lobby,
// south from the Hall), so that a step goes to the game as it is even when
// the same player on another node has moved meanwhile.
class Walker {
 public:
  Walker(const Programs& programs, const std::vector<std::string>& argv, const std::string& dir)
      : p_(programs.launcher, argv, dir) {}

  void enterhotel() {
    p_.waitfor(ktitleprompt);
    p_.send("\r");
    p_.waitfor(kmenuprompt);
    p_.send("7");
    p_.waitfor(kcommandprompt);
    room_ = roomshown();
  }

  // One step: the time from typing the key to the arrival of the next
  // command prompt, in milliseconds.
  double step() {
    const char* key = room_ == klobby ? "N" : "S";
    const Clock::time_point typed = Clock::now();
    p_.send(key);
    p_.waitfor(kcommandprompt);
    const double took = ms(Clock::now() - typed);
    room_ = roomshown();
    return took;
  }

  Ended leave() {
    p_.send("Q");
    p_.waitfor(kmenuprompt);
    p_.send("8");
    return p_.finish();
  }

  Process& process() { return p_; }

 private:
  int roomshown() const {
    static constexpr std::string_view here = "You are in  ";
    const std::string& screen = p_.output();
    const auto at = screen.rfind(here);
    if (at == std::string::npos) throw std::runtime_error("a hotel screen without its room: " + screen);
    const auto start = at + here.size();
    const std::string name = screen.substr(start, screen.find('\r', start) - start);
    if (name == "Lobby") return klobby;
    if (name == "South Main Hall") return ksouthmainhall;
    throw std::runtime_error("the walk ended up in " + name);
  }

  Process p_;
  int room_ = 0;
};

// One node alone: a move's key to its room screen, and one durable write of
// players.gs in the same data directory, taking turns.
Pair onenode(const Programs& programs, const NodesGame& g, int moves) {
  g.restore();
  SystemFileSystem files;
  std::vector<double> keys, writes;
  const std::string path = g.pathof(kplayersfile);
  {
    Walker walker(programs, {programs.grimstay, g.dropfiles[0]}, g.game.dir);
    walker.enterhotel();
    for (int i = 0; i < moves; ++i) {
      for (int turn = 0; turn < 2; ++turn) {
        if ((turn == 0) == (i % 2 == 0)) {
          keys.push_back(walker.step());
          continue;
        }
        // The file as it is, written again: the door, waiting for a key,
        // sees the same game.
        const NewFile file{path, readfile(path)};
        const Clock::time_point start = Clock::now();
        const Status written = replacefiles(files, {&file, 1}, std::nullopt);
        writes.push_back(ms(Clock::now() - start));
        if (!written.ok()) throw std::runtime_error("cannot write " + written.message());
      }
    }
    check(walker.leave(), "grimstay");
  }
  return {median(keys), median(writes)};
}

// The disk alone: the durable writes of players.gs (replacefiles of the
// one file, as a move's commit writes it) of the given writers, each due
// every period for the given seconds, the writers spread evenly over one
// period, made one at a time by this one process in the order they come
// due. As a node waits for its screen before its next key, a writer's next
// write is due no sooner than its last one ended. Each takes the time from
// when it was due to the end of its write: one that comes due while
// another is under way waits, as a commit waits for the lock.
std::vector<double> diskalone(const NodesGame& g, int writers, Clock::duration period, int seconds) {
  SystemFileSystem files;
  const NewFile file{g.pathof(kplayersfile), readfile(g.pathof(kplayersfile))};
  const auto each = static_cast<int>(std::chrono::seconds(seconds) / period);
  const Clock::time_point start = Clock::now();
  auto scheduled = [&](int writer, int n) { return start + period * writer / writers + period * n; };
  std::vector<int> made(static_cast<std::size_t>(writers), 0);
  std::vector<Clock::time_point> due;
  for (int w = 0; w < writers; ++w) due.push_back(scheduled(w, 0));
  std::vector<double> times;
  for (long left = static_cast<long>(writers) * each; left > 0; --left) {
    int w = -1;
    for (int i = 0; i < writers; ++i) {
      if (made[static_cast<std::size_t>(i)] < each && (w < 0 || due[static_cast<std::size_t>(i)] < due[static_cast<std::size_t>(w)])) w = i;
    }
    const auto slot = static_cast<std::size_t>(w);
    std::this_thread::sleep_until(due[slot]);
    const Status written = replacefiles(files, {&file, 1}, std::nullopt);
    if (!written.ok()) throw std::runtime_error("cannot write " + written.message());
    const Clock::time_point done = Clock::now();
    times.push_back(ms(done - due[slot]));
    if (++made[slot] < each) due[slot] = std::max(scheduled(w, made[slot]), done);
  }
  return times;
}

// Reads the file without the lock; false when it was not of its whole size.
bool readwhole(const std::string& path, std::size_t size) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char bytes[16384];
  std::size_t done = 0;
  for (;;) {
    const ssize_t n = read(fd, bytes, sizeof bytes);
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  close(fd);
  return done == size;
}

// Reads the three data files again and again until stopped, counting the
// reads that did not find a whole file. A short pause between rounds keeps
// the reads at about 10,000 a second: read flat out (some 300,000 a second)
// they slowed the nodes' flushes to the disk, and so the figures they sit
// beside, many times over.
class FileWatch {
  static constexpr auto kwatchpause = std::chrono::microseconds(200);

 public:
  explicit FileWatch(const NodesGame& g)
      : files_{{g.pathof(kplayersfile), kplayersbytes},
               {g.pathof(kobjectsfile), kobjectsbytes},
               {g.pathof(ksquelfile), ksquelbytes}},
        thread_([this] { watch(); }) {}
  ~FileWatch() { stop(); }
  FileWatch(const FileWatch&) = delete;
  FileWatch& operator=(const FileWatch&) = delete;

  void stop() {
    stopping_ = true;
    if (thread_.joinable()) thread_.join();
  }
  long reads() const { return reads_; }
  long partial() const { return partial_; }

 private:
  void watch() {
    while (!stopping_) {
      for (const auto& [path, size] : files_) {
        ++reads_;
        if (!readwhole(path, size)) ++partial_;
      }
      std::this_thread::sleep_for(kwatchpause);
    }
  }

  const std::pair<std::string, std::size_t> files_[3];
  std::atomic<bool> stopping_{false};
  std::atomic<long> reads_{0}, partial_{0};
  std::thread thread_;
};

// What the files hold after all farewells, against the start: every player
// where his spent moves put him, nothing else changed. Returns what is
// wrong, or nothing; adds up the moves spent.
std::string checkfiles(const NodesGame& g, long& spent) {
  spent = 0;
  const std::string players = readfile(g.pathof(kplayersfile));
  if (players.size() != kplayersbytes) return "players.gs holds " + std::to_string(players.size()) + " bytes";
  if (readfile(g.pathof(kobjectsfile)) != g.objects) return "objects.gs changed";
  if (readfile(g.pathof(ksquelfile)) != g.squels) return "squel.gs changed";
  for (int slot = 0; slot < kslotcount; ++slot) {
    const PLAYER was = playerat(g.players, slot);
    PLAYER now = playerat(players, slot);
    const std::string what = "slot " + std::to_string(slot) + " ";
    if (slot >= kplayers) {
      if (imageof(now) != imageof(was)) return what + "changed";
      continue;
    }
    const int moves = was.moves - now.moves;
    if (moves < 0) return what + "gained moves";
    spent += moves;
    // Every move crosses between the Lobby and the South Main Hall.
    const std::int16_t room = moves % 2 == 0 ? klobby : ksouthmainhall;
    if (now.location != room) {
      return what + "spent " + std::to_string(moves) + " moves and stands in room " + std::to_string(now.location);
    }
    // Apart from the place and the moves, the registration is as it was.
    now.location = was.location;
    now.moves = was.moves;
    if (imageof(now) != imageof(was)) return what + "changed its registration";
  }
  return "";
}

void manynodes(const Programs& programs, const std::string& door, const NodesGame& g, const NodeOptions& o,
               NodeFigures& f) {
  namespace fs = std::filesystem;
  g.restore();
  const std::string reports = g.game.dir + "/reports";
  fs::remove_all(reports);
  fs::create_directories(reports);
  const std::uint64_t before = commitcount(g.game.datadir);

  std::vector<std::unique_ptr<Walker>> walkers;
  std::vector<std::string> reportpaths;
  for (int i = 0; i < o.nodes; ++i) {
    reportpaths.push_back(reports + "/node" + std::to_string(i + 1) + ".txt");
    walkers.push_back(std::make_unique<Walker>(
        programs, std::vector<std::string>{door, "--report=" + reportpaths.back(), g.dropfiles[i % kplayers]},
        g.game.dir));
  }
  for (auto& walker : walkers) walker->enterhotel();

  FileWatch watch(g);
  const int keyspernode = o.seconds * 1000 / o.keyms;
  const auto period = std::chrono::microseconds(o.keyms * 1000);
  std::vector<std::vector<double>> times(static_cast<std::size_t>(o.nodes));
  std::vector<std::string> failures(static_cast<std::size_t>(o.nodes));
  const std::uint64_t first = commitcount(g.game.datadir);
  const Clock::time_point start = Clock::now() + std::chrono::milliseconds(100);
  {
    std::vector<std::thread> threads;
    for (int i = 0; i < o.nodes; ++i) {
      threads.emplace_back([&, i] {
        // The nodes' keys are spread evenly over one period.
        const auto offset = period * i / o.nodes;
        try {
          for (int k = 0; k < keyspernode; ++k) {
            std::this_thread::sleep_until(start + offset + period * k);
            times[static_cast<std::size_t>(i)].push_back(walkers[static_cast<std::size_t>(i)]->step());
          }
        } catch (const std::exception& e) {
          failures[static_cast<std::size_t>(i)] = e.what();
        }
      });
    }
    for (std::thread& t : threads) t.join();
  }
  const Clock::time_point end = Clock::now();
  const std::uint64_t last = commitcount(g.game.datadir);
  for (const std::string& failure : failures) {
    if (!failure.empty()) throw std::runtime_error("a node failed: " + failure);
  }
  for (std::size_t i = 0; i < walkers.size(); ++i) check(walkers[i]->leave(), "node " + std::to_string(i + 1));
  watch.stop();
  const std::uint64_t after = commitcount(g.game.datadir);

  std::vector<double> all;
  for (const auto& t : times) all.insert(all.end(), t.begin(), t.end());
  f.nodes = o.nodes;
  f.seconds = o.seconds;
  f.keys = static_cast<long>(all.size());
  f.spanseconds = ms(end - start) / 1000;
  f.p50ms = percentile(all, 0.5);
  f.p99ms = percentile(all, 0.99);
  f.maxms = percentile(all, 1.0);
  double sum = 0;
  for (double t : all) sum += t;
  f.meanms = sum / static_cast<double>(all.size());
  f.commitspersecond = static_cast<double>(last - first) / f.spanseconds;
  f.keyspersecond = static_cast<double>(f.keys) / f.spanseconds;

  // The counting doors' events from the first key to the last screen. A
  // hold of the exclusive lock that flushed to the disk is a commit's.
  const std::int64_t from = nsof(start), to = nsof(end);
  std::vector<double> waits, held, flushed;
  long reads = 0;
  double waited = 0;
  for (const std::string& path : reportpaths) {
    const std::vector<DoorEvent> events = readdoorreport(path);
    for (const DoorEvent& e : events) {
      if (e.startns < from || e.startns > to) continue;
      if (e.kind == 'S' || e.kind == 'X') {
        waits.push_back(static_cast<double>(e.ns) / 1e6);
        waited += static_cast<double>(e.ns) / 1e6;
      } else if (e.kind == 'R') {
        ++reads;
      } else if (e.kind == 'x') {
        std::int64_t flushns = 0;
        for (const DoorEvent& inner : events) {
          const bool within = inner.startns >= e.startns && inner.startns <= e.startns + e.ns;
          if (within && (inner.kind == 'F' || inner.kind == 'D')) flushns += inner.ns;
        }
        if (flushns == 0) continue;
        held.push_back(static_cast<double>(e.ns) / 1e6);
        flushed.push_back(static_cast<double>(flushns) / 1e6);
      }
    }
  }
  f.lockcalls = static_cast<long>(waits.size());
  f.lockp50ms = percentile(waits, 0.5);
  f.lockp99ms = percentile(waits, 0.99);
  f.lockmaxms = percentile(waits, 1.0);
  f.lockwaitperkeyms = waited / static_cast<double>(f.keys);
  f.heldp50ms = percentile(held, 0.5);
  f.heldp99ms = percentile(held, 0.99);
  f.flushp50ms = percentile(flushed, 0.5);
  f.flushp99ms = percentile(flushed, 0.99);
  f.readsperkey = static_cast<double>(reads) / static_cast<double>(f.keys);

  // Nothing but moves commits from the first door's start to the last
  // farewell: the farewells' saves find every file as it should be and
  // write nothing.
  f.movecommits = static_cast<long>(after - before);
  f.inconsistent = checkfiles(g, f.movesspent);
  f.filereads = watch.reads();
  f.partialreads = watch.partial();
  if (std::getenv("BENCH_KEEP_REPORTS") == nullptr) fs::remove_all(reports);

  // The disk alone, making as many writes as the nodes committed: as many
  // writers as commit once a period.
  const int writers = static_cast<int>(std::lround(f.commitspersecond * o.keyms / 1000));
  if (writers > 0) {
    const std::vector<double> disk = diskalone(g, writers, period, o.seconds);
    f.diskwriters = writers;
    f.diskp50ms = percentile(disk, 0.5);
    f.diskp99ms = percentile(disk, 0.99);
  }
}

// A node alone in the hotel, with commands that change nothing: the data
// file reads per cycle, from the counting door's events.
double quietcycles(const Programs& programs, const std::string& door, const NodesGame& g, int cycles) {
  g.restore();
  const std::string report = g.game.dir + "/quiet.txt";
  std::int64_t from = 0, to = 0;
  {
    Walker walker(programs, {door, "--report=" + report, g.dropfiles[0]}, g.game.dir);
    walker.enterhotel();
    Process& p = walker.process();
    for (int n = 0; n <= cycles; ++n) {
      if (n == 1) from = monotonicns();
      // I shows what the player carries; X is no command.
      if (n % 2 == 0) {
        p.send("I");
        p.waitfor("Hit Enter to Continue");
      } else {
        p.send("X");
        p.waitfor("Hit enter ");
      }
      p.send("\r");
      p.waitfor(kcommandprompt);
    }
    to = monotonicns();
    check(walker.leave(), "the counting door");
  }
  long reads = 0;
  for (const DoorEvent& e : readdoorreport(report)) {
    if (e.kind == 'R' && e.startns >= from && e.startns <= to) ++reads;
  }
  std::filesystem::remove(report);
  return static_cast<double>(reads) / cycles;
}

}  // namespace

NodeFigures measurenodes(const Programs& programs, const std::string& doorprogram, const std::string& dir,
                         const NodeOptions& options) {
  NodeFigures f;
  const NodesGame g = makenodesgame(programs, dir);
  f.moves = options.moves;
  f.movems = onenode(programs, g, options.moves);
  manynodes(programs, doorprogram, g, options, f);
  f.quietcycles = options.quietcycles;
  f.readspercycle = quietcycles(programs, doorprogram, g, options.quietcycles);
  g.restore();
  return f;
}

}  // namespace grimstay::bench
