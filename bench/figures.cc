#include "bench/figures.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <stdexcept>
#include <thread>
#include <vector>

#include "common/map.h"

namespace grimstay::bench {
namespace {

using Clock = std::chrono::steady_clock;

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double since(Clock::time_point start, Clock::time_point end) {
  return std::chrono::duration<double, std::micro>(end - start).count();
}

void check(const Ended& ended, const char* what) {
  if (ended.status != 0) throw std::runtime_error(std::string(what) + " ended with status " + std::to_string(ended.status));
}

std::vector<std::string> baselineargs(const Programs& programs, const Game& game, const std::vector<std::size_t>& pieces) {
  std::vector<std::string> args = {programs.baseline, game.visitor};
  for (std::size_t size : pieces) args.push_back(std::to_string(size));
  return args;
}

// The baseline's visit: every piece but the last ends at a prompt ('#').
Ended playbaseline(Process& baseline, std::size_t pieces) {
  for (std::size_t i = 0; i + 1 < pieces; ++i) {
    baseline.waitfor("#");
    baseline.send(i == 0 ? "\r" : "8");
  }
  return baseline.finish();
}

// System calls in a trace written by strace -f -o whose line (after the
// process id) starts with one of the given beginnings.
long countcalls(const std::string& trace, std::initializer_list<std::string_view> calls) {
  long count = 0;
  std::string all = readfile(trace);
  std::size_t at = 0;
  while (at < all.size()) {
    std::size_t end = all.find('\n', at);
    if (end == std::string::npos) end = all.size();
    std::string_view line(all.data() + at, end - at);
    auto call = line.find_first_not_of("0123456789 ");
    if (call != std::string_view::npos) {
      for (std::string_view c : calls) {
        if (line.substr(call).starts_with(c)) {
          ++count;
          break;
        }
      }
    }
    at = end + 1;
  }
  return count;
}

long stdoutwrites(const std::string& trace) { return countcalls(trace, {"write(1,", "writev(1,"}); }

std::vector<std::string> traced(const std::string& strace, const std::string& trace, std::vector<std::string> args) {
  std::vector<std::string> all = {strace, "-f", "-qq", "-o", trace, "-e", "trace=write,writev,poll,ppoll"};
  all.insert(all.end(), args.begin(), args.end());
  return all;
}

}  // namespace

VisitFigures measurevisits(const Programs& programs, const Game& game, int runs, const std::string& strace) {
  VisitFigures f;
  f.runs = runs;
  game.restore();
  std::vector<std::size_t> pieces;
  {
    Process first(programs.launcher, {programs.grimstay, game.visitor}, game.dir);
    VisitRun run = playvisit(first);
    check(run.ended, "grimstay");
    pieces = run.pieces;
  }
  f.prompts = static_cast<int>(pieces.size()) - 1;
  for (std::size_t size : pieces) f.bytes += size;

  std::vector<double> wall[2], cpu[2], rss[2];
  auto record = [&](int side, const Ended& ended) {
    wall[side].push_back(ended.wallms);
    cpu[side].push_back(ended.cpums);
    rss[side].push_back(static_cast<double>(ended.maxrsskb));
  };
  for (int i = 0; i < runs; ++i) {
    // Taking turns, and swapping who goes first, spreads the machine's noise
    // over both programs alike.
    for (int turn = 0; turn < 2; ++turn) {
      const bool grimstayturn = (turn == 0) == (i % 2 == 0);
      game.restore();
      if (grimstayturn) {
        Process grimstay(programs.launcher, {programs.grimstay, game.visitor}, game.dir);
        VisitRun run = playvisit(grimstay);
        check(run.ended, "grimstay");
        if (run.pieces != pieces) throw std::runtime_error("grimstay printed another visit than the first");
        record(0, run.ended);
      } else {
        Process baseline(programs.launcher, baselineargs(programs, game, pieces), game.dir);
        Ended ended = playbaseline(baseline, pieces.size());
        check(ended, "visit_baseline");
        if (baseline.received() != f.bytes) throw std::runtime_error("the baseline printed another number of bytes");
        record(1, ended);
      }
    }
  }
  f.wallms = {median(wall[0]), median(wall[1])};
  f.cpums = {median(cpu[0]), median(cpu[1])};
  f.maxrsskb = {median(rss[0]), median(rss[1])};

  f.writes = {-1, -1};
  if (!strace.empty()) {
    const std::string trace = game.dir + "/write.trace";
    game.restore();
    {
      Process grimstay(programs.launcher, traced(strace, trace, {programs.grimstay, game.visitor}), game.dir);
      check(playvisit(grimstay).ended, "grimstay under strace");
    }
    f.writes.grimstay = static_cast<double>(stdoutwrites(trace));
    game.restore();
    {
      Process baseline(programs.launcher, traced(strace, trace, baselineargs(programs, game, pieces)), game.dir);
      check(playbaseline(baseline, pieces.size()), "visit_baseline under strace");
    }
    f.writes.baseline = static_cast<double>(stdoutwrites(trace));
    std::filesystem::remove(trace);
  }
  game.restore();
  return f;
}

IdleFigures measureidle(const Programs& programs, const Game& game, int seconds) {
  IdleFigures f;
  f.seconds = seconds;
  game.restore();
  {
    Process grimstay(programs.launcher, {programs.grimstay, game.visitor}, game.dir);
    grimstay.waitfor(ktitleprompt);
    grimstay.send("\r");
    grimstay.waitfor(kmenuprompt);
    const double before = cpumilliseconds(grimstay.pid());
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    f.cpums.grimstay = cpumilliseconds(grimstay.pid()) - before;
    grimstay.send("8");
    check(grimstay.finish(), "grimstay");
  }
  game.restore();
  {
    Process baseline(programs.launcher, baselineargs(programs, game, {1, 1, 1}), game.dir);
    baseline.waitfor("#");
    baseline.send("\r");
    baseline.waitfor("#");
    const double before = cpumilliseconds(baseline.pid());
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    f.cpums.baseline = cpumilliseconds(baseline.pid()) - before;
    baseline.send("8");
    check(baseline.finish(), "visit_baseline");
  }
  game.restore();
  return f;
}

ViewerFigures measureviewer(const Programs& programs, const Game& game, const std::string& strace) {
  ViewerFigures f;
  // The instructions as the viewer shows them: text mode drops CR, and the
  // copy ends at Ctrl-Z or a NUL.
  std::string text = readfile(game.datadir + "/instruct.gs");
  std::erase(text, '\r');
  text = text.substr(0, text.find_first_of(std::string("\x1a\0", 2)));
  f.characters = text.size();
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  const auto lastline = text.rfind('\n');
  if (strace.empty() || lastline == std::string::npos) return f;
  // The file's last line marks the end of the copy, after which the viewer
  // waits for a key without a prompt.
  const std::string end = "\r\n" + text.substr(lastline + 1);
  const std::string trace = game.dir + "/viewer.trace";
  game.restore();
  {
    Process grimstay(programs.launcher, traced(strace, trace, {programs.grimstay, game.visitor}), game.dir);
    grimstay.waitfor(ktitleprompt);
    grimstay.send("\r");
    grimstay.waitfor(kmenuprompt);
    grimstay.send("1");
    grimstay.waitfor(end);
    grimstay.send("\r");
    grimstay.waitfor(kmenuprompt);
    grimstay.send("8");
    check(grimstay.finish(), "grimstay under strace");
  }
  f.writes = {static_cast<double>(stdoutwrites(trace)), static_cast<double>(f.waits + 1)};
  f.polls = {static_cast<double>(countcalls(trace, {"poll(", "ppoll("})), static_cast<double>(f.waits)};
  std::filesystem::remove(trace);
  game.restore();
  return f;
}

Walk findwalk() {
  ROOM rooms[kroomcount];
  buildmap(rooms);
  const char keys[6] = {'N', 'S', 'E', 'W', 'U', 'D'};
  const int opposite[6] = {1, 0, 3, 2, 5, 4};
  for (int r = 1; r < kroomcount; ++r) {
    const std::int16_t exits[6] = {rooms[r].north, rooms[r].south, rooms[r].east,
                                   rooms[r].west,  rooms[r].up,    rooms[r].down};
    const auto blocked = std::find(exits, exits + 6, 0);
    if (blocked == exits + 6) continue;
    for (int d = 0; d < 6; ++d) {
      const int e = exits[d];
      if (!isroom(e) || e == 0) continue;
      const std::int16_t back[6] = {rooms[e].north, rooms[e].south, rooms[e].east,
                                    rooms[e].west,  rooms[e].up,    rooms[e].down};
      if (back[opposite[d]] == r) return Walk{r, keys[d], keys[opposite[d]], keys[blocked - exits]};
    }
  }
  throw std::runtime_error("the map has no room with a way back and a wall");
}

namespace {

// The long session's caller, typing: every answer waits for its prompt.
class Caller {
 public:
  Caller(Process& p, const Walk& walk) : p_(p), walk_(walk) {}

  // From the main menu: sets the moves with the operator's key, enters the
  // hotel and waits at its command prompt.
  void setmovesandenter() {
    answer("[", "How many moves do you want?");
    answer("5000\r", "5000\r\n");  // the echo of the line; the next key has no prompt
    answer("\r", kmenuprompt);
    answer("7", kcommandprompt);
  }

  // One command cycle, from one command prompt to the next. Each tenth
  // thousand goes to the main menu (Q) and sets the moves again: the walk
  // spends 4,000 of the 5,000 moves in that time.
  void cycle(int number) {
    if (number % 10000 == 0) {
      answer("Q", kmenuprompt);
      setmovesandenter();
      return;
    }
    // A walk there and back, mixed with commands that cost no move.
    switch (step_++ % 5) {
      case 0: answer(std::string(1, walk_.there), kcommandprompt); break;
      case 1:
        answer("I", "Hit Enter to Continue");
        answer("\r", kcommandprompt);
        break;
      case 2: answer(std::string(1, walk_.back), kcommandprompt); break;
      case 3:
        answer("X", "That is not a command\r\n Hit enter ");
        answer("\r", kcommandprompt);
        break;
      case 4:
        answer(std::string(1, walk_.blocked), "You can't go that way\r\n Press Enter");
        answer("\r", kcommandprompt);
        break;
    }
  }

  void answer(std::string_view keys, std::string_view prompt) {
    p_.send(keys);
    p_.waitfor(prompt);
    ++answers_;
  }
  long answers() const { return answers_; }

 private:
  Process& p_;
  Walk walk_;
  int step_ = 0;
  long answers_ = 0;
};

// A reading taken at a prompt of the session.
struct Mark {
  Clock::time_point when;
  long residentkb = 0;
  long writes = 0;
  std::size_t received = 0;
};

Mark markof(const Process& p) { return Mark{Clock::now(), residentkb(p.pid()), writecalls(p.pid()), p.received()}; }

// The write calls on standard output of a session of the given cycles under strace.
long tracedwrites(const Programs& programs, const Game& game, const Walk& walk, int cycles,
                     const std::string& strace) {
  const std::string trace = game.dir + "/session.trace";
  game.restore();
  game.placecaller(walk.room);
  {
    Process grimstay(programs.launcher, traced(strace, trace, {programs.grimstay, game.operatorfile}), game.dir);
    Caller caller(grimstay, walk);
    grimstay.waitfor(ktitleprompt);
    caller.answer("\r", kmenuprompt);
    caller.setmovesandenter();
    for (int n = 1; n <= cycles; ++n) caller.cycle(n);
    caller.answer("Q", kmenuprompt);
    grimstay.send("8");
    check(grimstay.finish(), "grimstay under strace");
  }
  const long writes = stdoutwrites(trace);
  std::filesystem::remove(trace);
  return writes;
}

}  // namespace

SessionFigures measuresession(const Programs& programs, const Game& game, int cycles, const std::string& strace) {
  SessionFigures f;
  f.cycles = cycles;
  f.firstcycle = std::min(1000, cycles / 2);
  const Walk walk = findwalk();
  game.restore();
  game.placecaller(walk.room);

  Mark first, last;
  long firstanswer = 0, lastanswer = 0;
  {
    Process grimstay(programs.launcher, {programs.grimstay, game.operatorfile}, game.dir);
    Caller caller(grimstay, walk);
    grimstay.waitfor(ktitleprompt);
    caller.answer("\r", kmenuprompt);
    caller.setmovesandenter();
    for (int n = 1; n <= cycles; ++n) {
      caller.cycle(n);
      if (n == f.firstcycle) {
        first = markof(grimstay);
        firstanswer = caller.answers();
      }
    }
    last = markof(grimstay);
    lastanswer = caller.answers();
    caller.answer("Q", kmenuprompt);
    grimstay.send("8");
    check(grimstay.finish(), "grimstay");
  }
  const double measured = cycles - f.firstcycle;
  f.cycleus.grimstay = since(first.when, last.when) / measured;
  f.growthkb.grimstay = static_cast<double>(last.residentkb - first.residentkb);
  f.residentkb.grimstay = static_cast<double>(first.residentkb);
  f.bytespercycle = static_cast<double>(last.received - first.received) / measured;
  f.keyspercycle = static_cast<double>(lastanswer - firstanswer) / measured;

  // The baseline answers as many prompts, each after a piece of the same
  // average size.
  const auto piece = static_cast<std::size_t>(static_cast<double>(last.received - first.received) /
                                              static_cast<double>(lastanswer - firstanswer) + 0.5);
  {
    Process baseline(programs.launcher, {programs.baseline, "--echo", std::to_string(piece)}, game.dir);
    baseline.waitfor("#");
    for (long n = 1; n <= lastanswer; ++n) {
      baseline.send("k");
      baseline.waitfor("#");
      if (n == firstanswer) first = markof(baseline);
    }
    last = markof(baseline);
    check(baseline.finish(true), "visit_baseline");
  }
  f.cycleus.baseline = since(first.when, last.when) / measured;
  f.growthkb.baseline = static_cast<double>(last.residentkb - first.residentkb);
  f.residentkb.baseline = static_cast<double>(first.residentkb);
  f.writespercycle.baseline = static_cast<double>(last.writes - first.writes) / measured;

  // Each move commits, writing the data files, so the write calls of the
  // door (syscw) are no longer those of its output alone: those on standard
  // output are counted under strace, in two sessions whose difference is
  // cycles alone.
  f.writespercycle.grimstay = -1;
  if (!strace.empty()) {
    const int longer = std::min(cycles, 2000);
    const int shorter = longer / 2;
    const long few = tracedwrites(programs, game, walk, shorter, strace);
    const long many = tracedwrites(programs, game, walk, longer, strace);
    f.writespercycle.grimstay = static_cast<double>(many - few) / (longer - shorter);
  }
  game.restore();
  return f;
}

}  // namespace grimstay::bench
