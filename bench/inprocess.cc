#include "bench/inprocess.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <vector>

#include "common/filenames.h"
#include "common/map.h"
#include "common/store.h"
#include "session/prompts.h"
#include "platform/textout.h"
#include "hotel/hotel.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/random.h"
#include "tests/support/memory_files.h"

namespace grimstay::bench {
namespace {

// A caller who answers every wait at once with the key nextkey gives, and
// whose terminal throws the output away (keeping it only when asked).
class LoopConsole : public Console {
 public:
  std::function<char()> nextkey;
  std::string* capture = nullptr;

  void flush() override {}

 protected:
  void send(std::string_view bytes) override {
    if (capture != nullptr) capture->append(bytes);
  }
  bool receive(std::string& into, int) override {
    into.push_back(nextkey());
    return true;
  }
};

// Big Bomber in the hotel room of the walk, on the tables of the fresh game.
// Every move is a commit; the data files are held in memory, so that a
// cycle costs its own work and no flush to the disk (the node figures time
// those).
struct HotelVisit {
  HotelVisit(const Tables& tables, const Walk& walk) : session(console, clock, random, files, errors) {
    session.tables = tables;
    std::strcpy(session.door.alias, "Big Bomber");
    session.door.ansi = 1;
    session.colour = colourslots(true);
    session.me = 0;
    session.self().location = static_cast<std::int16_t>(walk.room);
    session.self().status = 1;
    session.self().moves = 30000;
    // The files hold what the view holds: the first cycle reads them.
    files.put(std::string(kdatadir) + "/" + kplayersfile, playersimage(session.tables));
    files.put(std::string(kdatadir) + "/" + kobjectsfile, objectsimage(session.tables));
    files.put(std::string(kdatadir) + "/" + ksquelfile, squelsimage(session.tables));
    session.store.setdirectory(kdatadir);
  }

  static constexpr const char* kdatadir = "/game";
  LoopConsole console;
  DescriptorOut errors{2};
  SystemClock clock;
  Random random;
  MemoryFileSystem files;
  Session session;
};

// The output of one cycle of the walk: the echo of the key, then the screen
// of the room it leads to, and the wait for the next command.
std::string cycleoutput(const Tables& tables, const Walk& walk) {
  auto visit = std::make_unique<HotelVisit>(tables, walk);
  std::string output;
  int keys = 0;
  visit->console.capture = &output;
  visit->console.nextkey = [&]() -> char {
    if (++keys == 1) {
      output.clear();
      return walk.there;
    }
    return 'Q';
  };
  hotel(visit->session);
  // The echo of the key that ends the cycle is the next cycle's.
  return output.substr(1);
}

// Collects the time per iteration of every repetition of each benchmark.
class TimesReporter : public benchmark::BenchmarkReporter {
 public:
  std::map<std::string, std::vector<double>> times;
  std::vector<std::string> errors;

  bool ReportContext(const Context&) override { return true; }
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.error_occurred) {
        errors.push_back(run.benchmark_name() + ": " + run.error_message);
      } else if (run.run_type == Run::RT_Iteration) {
        times[run.run_name.function_name].push_back(run.GetAdjustedRealTime());
      }
    }
  }

  double median(const std::string& name) const {
    std::vector<double> t = times.at(name);
    std::sort(t.begin(), t.end());
    return t.size() % 2 == 1 ? t[t.size() / 2] : (t[t.size() / 2 - 1] + t[t.size() / 2]) / 2;
  }
};

Tables freshtables(const Game& game) {
  game.restore();
  Tables tables;
  SystemFileSystem files;
  Store store(files, game.datadir);
  buildmap(tables.rooms);
  const Loaded read = store.load(tables);
  const bool loaded = read.objects && read.players && read.unlocked.ok() && read.creatingsquels.ok();
  if (!loaded) throw std::runtime_error("cannot load the fresh game in " + game.datadir);
  return tables;
}

}  // namespace

InProcessFigures measureinprocess(const Game& game, const std::string& savedir, int repetitions) {
  InProcessFigures f;
  f.repetitions = repetitions;
  const Tables tables = freshtables(game);
  const Walk walk = findwalk();
  const std::string screen = cycleoutput(tables, walk);
  f.cyclebytes = screen.size();

  // Each benchmark's repetitions run interleaved at random with the others'.
  auto timed = [repetitions](benchmark::internal::Benchmark* b) {
    b->Unit(benchmark::kMicrosecond)->Repetitions(repetitions)->MinTime(0.2);
  };
  timed(benchmark::RegisterBenchmark("cycle", [&](benchmark::State& state) {
    auto visit = std::make_unique<HotelVisit>(tables, walk);
    PLAYER& me = visit->session.self();
    bool there = false;
    // Every wait of the loop asks for one key: the timing runs from the
    // first cycle's key to the key after the last cycle, which quits.
    visit->console.nextkey = [&]() -> char {
      if (!state.KeepRunning()) return 'Q';
      if (me.moves < 100) me.moves = 30000;
      there = !there;
      return there ? walk.there : walk.back;
    };
    hotel(visit->session);
  }));
  timed(benchmark::RegisterBenchmark("cycle baseline", [&](benchmark::State& state) {
    auto visit = std::make_unique<HotelVisit>(tables, walk);
    visit->console.nextkey = [&] { return walk.there; };
    for (auto _ : state) {
      visit->console.printraw(screen);
      waitforkey(visit->session);
    }
  }));
  timed(benchmark::RegisterBenchmark("save", [&](benchmark::State& state) {
    SystemFileSystem files;
    Store store(files);
    Tables now = tables;
    for (auto _ : state) {
      // Each save has all three files to write: a save that finds a file as
      // it should be leaves it alone.
      const Status saved = store.rewrite(now, [](Tables& t) {
        t.player[0].kills ^= 1;
        t.object[1].location ^= 1;
        t.nark[1].decision ^= 1;
      });
      if (!saved.ok()) state.SkipWithError(saved.message().c_str());
    }
  }));
  timed(benchmark::RegisterBenchmark("save baseline", [&](benchmark::State& state) {
    SystemFileSystem files;
    const NewFile images[] = {
        {kplayersfile, playersimage(tables)}, {kobjectsfile, objectsimage(tables)}, {ksquelfile, squelsimage(tables)}};
    for (auto _ : state) {
      if (Status saved = replacefiles(files, images, std::nullopt); !saved.ok()) state.SkipWithError(saved.message().c_str());
    }
  }));

  const auto startdir = std::filesystem::current_path();
  std::filesystem::create_directories(savedir);
  // A save reads the files before it writes them: savedir holds the fresh game's.
  for (const char* name : {kplayersfile, kobjectsfile, ksquelfile}) {
    writefile(savedir + "/" + name, readfile(game.datadir + "/" + name));
  }
  std::filesystem::current_path(savedir);
  TimesReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::filesystem::current_path(startdir);
  benchmark::ClearRegisteredBenchmarks();
  if (!reporter.errors.empty()) throw std::runtime_error(reporter.errors.front());

  f.cycleus = {reporter.median("cycle"), reporter.median("cycle baseline")};
  f.saveus = {reporter.median("save"), reporter.median("save baseline")};
  return f;
}

}  // namespace grimstay::bench
