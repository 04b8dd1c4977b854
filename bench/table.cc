/*
 * Turns the measured figures into a text table of six columns. printtable first writes the
 * machine's description, then gathers the lines of rows (single-program figures) and noderows
 * (many nodes at once) into one list, with the heading in front. Each line is a Row of finished
 * strings, so numbers are formatted, compared with their goals and judged before any layout
 * begins. The layout takes two passes, because the widest cell of each column must be known before
 * the first line can be padded.
 */
#include "bench/table.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace grimstay::bench {
namespace {

// The text after "key:" in the first line of a /proc file that starts with key.
std::string procinfo(const char* file, const std::string& key) {
  // A file that cannot be opened fails the first getline, so it ends as "unknown" just like a file
  // without the key.
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    if (line.compare(0, key.size(), key) != 0) continue;
    // Skips the colon and the padding after the key: "MemTotal:    16777216 kB" gives "16777216
    // kB". A key with nothing behind it gives an empty text, not "unknown".
    auto start = line.find_first_not_of(" \t:", key.size());
    return start == std::string::npos ? "" : line.substr(start);
  }
  return "unknown";
}

// The pattern must hold exactly one conversion for a double. snprintf cuts a text longer than 63
// characters to fit rather than overrunning the array.
std::string format(const char* pattern, double value) {
  char text[64];
  std::snprintf(text, sizeof text, pattern, value);
  return text;
}

// A count below 0 stands for one that could not be read, so it must not be shown as a number.
std::string count(double value) { return value < 0 ? "n/a" : format("%.0f", value); }

// A whole number with thousands separators: 100,000.
std::string thousands(long value) {
  const std::string digits = std::to_string(value);
  std::string text;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    const std::size_t left = digits.size() - i;
    // A comma goes before each digit that has a multiple of three digits from itself to the end,
    // except at the front or right after a minus sign. For -100000 the first digit has 6 left but
    // follows the sign, so it gets none; the fourth has 3 left, which gives -100,000.
    if (i > 0 && left % 3 == 0 && digits[i - 1] != '-') text.push_back(',');
    text.push_back(digits[i]);
  }
  return text;
}

// Two decimals, or "-" when the division would mean nothing: a baseline of 0 or less, or a
// negative figure that marks an unknown count.
std::string ratio(const Pair& p) {
  if (p.baseline <= 0 || p.grimstay < 0) return "-";
  return format("%.2f", p.grimstay / p.baseline);
}

// The rows are filled by position, so the order of these members must match the heading and both
// cells arrays in printtable.
struct Row {
  std::string figure, grimstay, baseline, ratio, goal, result;
};

const char* verdict(bool met) { return met ? "met" : "MISSED"; }

std::vector<Row> rows(const AllFigures& a) {
  const VisitFigures& v = a.visit;
  const IdleFigures& i = a.idle;
  const SessionFigures& s = a.session;
  const InProcessFigures& p = a.inprocess;
  const std::string visits = "Visit (median of " + std::to_string(v.runs) + "): ";
  const ViewerFigures& w = a.viewer;
  const std::string cycles = "Long session (" + thousands(s.cycles) + " cycles): ";
  const std::string span = "cycle " + thousands(s.firstcycle) + " to " + thousands(s.cycles);
  const std::string viewer = "Output: instructions viewer (" + thousands(static_cast<long>(w.characters)) + " characters): ";
  const std::string reps = " (median of " + std::to_string(p.repetitions) + ")";
  // With 12 prompts the goal is at most 13 write calls.
  const double writesgoal = v.prompts + 1;  // one per prompt, and the farewell's
  // Verdicts compare the unrounded figures, so a ratio of 1.304 prints as 1.30 and is still
  // MISSED. They multiply the baseline instead of dividing by it, so a baseline of 0 does no harm.
  // Unknown write counts are tested first, since -1 would otherwise pass as below its goal. The
  // 1e-9 in the hotel cycle's verdict absorbs rounding in the two averages, which may be equal in
  // truth.
  return {
      {visits + "wall time", format("%.2f ms", v.wallms.grimstay), format("%.2f ms", v.wallms.baseline),
       ratio(v.wallms), "ratio <= 1.3", verdict(v.wallms.grimstay <= 1.3 * v.wallms.baseline)},
      {visits + "peak memory", format("%.0f kB", v.maxrsskb.grimstay), format("%.0f kB", v.maxrsskb.baseline),
       ratio(v.maxrsskb), "ratio <= 1.2", verdict(v.maxrsskb.grimstay <= 1.2 * v.maxrsskb.baseline)},
      {visits + "CPU time", format("%.2f ms", v.cpums.grimstay), format("%.2f ms", v.cpums.baseline),
       ratio(v.cpums), "none", "-"},
      {"Idle: CPU time in " + std::to_string(i.seconds) + " s at the main menu", format("%.3f ms", i.cpums.grimstay),
       format("%.3f ms", i.cpums.baseline), "-", "< 10 ms", verdict(i.cpums.grimstay < 10)},
      {cycles + "time per cycle", format("%.1f us", s.cycleus.grimstay), format("%.1f us", s.cycleus.baseline),
       ratio(s.cycleus), "none", "-"},
      {cycles + "memory growth, " + span, format("%+.0f kB", s.growthkb.grimstay),
       format("%+.0f kB", s.growthkb.baseline), "-", "no growth", verdict(s.growthkb.grimstay <= 0)},
      {cycles + "resident memory at cycle " + thousands(s.firstcycle), format("%.0f kB", s.residentkb.grimstay),
       format("%.0f kB", s.residentkb.baseline), ratio(s.residentkb), "none", "-"},
      {"Output: bytes per visit", std::to_string(v.bytes), std::to_string(v.bytes), "1.00", "same bytes", "-"},
      {"Output: write calls per visit (" + std::to_string(v.prompts) + " prompts)", count(v.writes.grimstay),
       count(v.writes.baseline), ratio(v.writes), "<= " + format("%.0f", writesgoal),
       v.writes.grimstay < 0 ? "n/a" : verdict(v.writes.grimstay <= writesgoal)},
      {viewer + "write calls", count(w.writes.grimstay), count(w.writes.baseline), ratio(w.writes),
       "<= " + count(w.writes.baseline), w.writes.grimstay < 0 ? "n/a" : verdict(w.writes.grimstay <= w.writes.baseline)},
      {viewer + "poll calls", count(w.polls.grimstay), count(w.polls.baseline), ratio(w.polls), "none", "-"},
      {"Output: bytes per hotel cycle", format("%.0f", s.bytespercycle), format("%.0f", s.bytespercycle), "1.00",
       "same bytes", "-"},
      {"Output: write calls per hotel cycle (" + format("%.1f", s.keyspercycle) + " prompts)",
       s.writespercycle.grimstay < 0 ? "n/a" : format("%.2f", s.writespercycle.grimstay),
       format("%.2f", s.writespercycle.baseline), ratio(s.writespercycle), "<= " + format("%.1f", s.keyspercycle),
       s.writespercycle.grimstay < 0 ? "n/a" : verdict(s.writespercycle.grimstay <= s.keyspercycle + 1e-9)},
      {"In process: one hotel cycle" + reps, format("%.2f us", p.cycleus.grimstay),
       format("%.2f us", p.cycleus.baseline), ratio(p.cycleus), "none", "-"},
      {"In process: one save" + reps, format("%.0f us", p.saveus.grimstay), format("%.0f us", p.saveus.baseline),
       ratio(p.saveus), "none", "-"},
  };
}

// The rows of the node figures: one node alone, many at once, the quiet cycle.
std::vector<Row> noderows(const NodeFigures& n) {
  // The single node's median is the yardstick for the many-node latencies below, where it fills
  // the baseline column.
  const double one = n.movems.grimstay;
  const std::string many = std::to_string(n.nodes) + " nodes, " + std::to_string(n.seconds) + " s: ";
  // Short times keep a third decimal: 0.4567 shows as 0.457 ms, 12.5 as 12.50 ms.
  auto milliseconds = [](double value) { return format(value < 1 ? "%.3f ms" : "%.2f ms", value); };
  // Wraps two loose figures as a Pair, so that ratio's guard against a zero baseline holds for
  // them too.
  auto against = [&](double value, double baseline) { return ratio(Pair{value, baseline}); };
  const bool nothinglost = n.inconsistent.empty() && n.movesspent == n.movecommits;
  // Where a title ends in a second figure in parentheses, such as keys per second or the flushes,
  // that figure stands in the baseline column and the ratio is taken against it. The p99 goal is
  // relative: if one node takes 2 ms, many may take up to 10 ms.
  return {
      {"One node: move key to room screen (median of " + thousands(n.moves) + ")", milliseconds(one),
       milliseconds(n.movems.baseline), ratio(n.movems), "ratio <= 1.3",
       verdict(one <= 1.3 * n.movems.baseline)},
      {many + "key to screen, p50 (" + thousands(n.keys) + " keys)", milliseconds(n.p50ms), milliseconds(one),
       against(n.p50ms, one), "none", "-"},
      {many + "key to screen, p99", milliseconds(n.p99ms), milliseconds(one), against(n.p99ms, one), "ratio <= 5",
       verdict(n.p99ms <= 5 * one)},
      {many + "key to screen, p99 (the disk alone: " + std::to_string(n.diskwriters) + " writers, p99)",
       milliseconds(n.p99ms),
       milliseconds(n.diskp99ms), against(n.p99ms, n.diskp99ms), "none", "-"},
      {many + "key to screen, max", milliseconds(n.maxms), milliseconds(one), against(n.maxms, one), "none", "-"},
      {many + "commits per second (keys per second)", format("%.0f", n.commitspersecond),
       format("%.0f", n.keyspersecond), against(n.commitspersecond, n.keyspersecond), "none", "-"},
      {many + "lock wait per lockfile() call, p50 (" + thousands(n.lockcalls) + " calls)",
       milliseconds(n.lockp50ms), "-", "-", "none", "-"},
      {many + "lock wait per lockfile() call, p99", milliseconds(n.lockp99ms), "-", "-", "none", "-"},
      {many + "lock wait per key, mean (key to screen, mean)", milliseconds(n.lockwaitperkeyms),
       milliseconds(n.meanms), against(n.lockwaitperkeyms, n.meanms), "none", "-"},
      {many + "a commit's hold of the lock, p50 (its flushes, p50)", milliseconds(n.heldp50ms),
       milliseconds(n.flushp50ms), against(n.heldp50ms, n.flushp50ms), "none", "-"},
      {many + "a commit's hold of the lock, p99 (its flushes, p99)", milliseconds(n.heldp99ms),
       milliseconds(n.flushp99ms), against(n.heldp99ms, n.flushp99ms), "none", "-"},
      {many + "data file reads per key", format("%.2f", n.readsperkey), "-", "-", "none", "-"},
      {many + "moves spent (move commits)", thousands(n.movesspent), thousands(n.movecommits), "-",
       "equal, files consistent", verdict(nothinglost)},
      {many + "reads of a data file not whole (of " + thousands(n.filereads) + ")", thousands(n.partialreads), "-",
       "-", "0", verdict(n.partialreads == 0)},
      {"Hotel cycle that changes nothing: data file reads per cycle (" + thousands(n.quietcycles) + " cycles)",
       format("%.2f", n.readspercycle), "-", "-", "0", verdict(n.readspercycle == 0)},
  };
}

}  // namespace

void printtable(std::ostream& out, const AllFigures& figures) {
  // Zeroed first, so the names print as empty texts should uname fail.
  utsname system{};
  uname(&system);
  const std::string memory = procinfo("/proc/meminfo", "MemTotal");
  // atof stops at the space before the unit, and kB divided by 1024 twice is GiB: 16777216 kB
  // gives 16.0. An "unknown" reads as 0.
  const double memorygib = std::atof(memory.c_str()) / (1024.0 * 1024.0);
  out << "Machine: " << sysconf(_SC_NPROCESSORS_ONLN) << " CPUs (" << procinfo("/proc/cpuinfo", "model name")
      << "), " << format("%.1f", memorygib) << " GiB memory, " << system.sysname << " " << system.release << "\n";
  out << "Baseline: visit_baseline, built with the same flags; it reads and writes the same files and prints the same "
         "bytes (in process and nodes: see bench/README.md)\n";
  if (!figures.nodes.inconsistent.empty()) out << "Files after the nodes' run: " << figures.nodes.inconsistent << "\n";
  out << "\n";
  std::vector<Row> table = rows(figures);
  const std::vector<Row> nodes = noderows(figures.nodes);
  table.insert(table.end(), nodes.begin(), nodes.end());
  // The heading joins the table as row 0 so that its words count towards the column widths as
  // well.
  const Row heading{"Figure", "grimstay", "baseline", "ratio", "goal", "result"};
  std::size_t width[6] = {};
  table.insert(table.begin(), heading);
  for (const Row& r : table) {
    const std::string* cells[6] = {&r.figure, &r.grimstay, &r.baseline, &r.ratio, &r.goal, &r.result};
    for (int c = 0; c < 6; ++c) width[c] = std::max(width[c], cells[c]->size());
  }
  // Call this only once the widths are final: the padding is an unsigned subtraction, which would
  // wrap to a huge length for a cell wider than its column.
  auto line = [&](const Row& r) {
    const std::string* cells[6] = {&r.figure, &r.grimstay, &r.baseline, &r.ratio, &r.goal, &r.result};
    std::string text = "| ";
    for (int c = 0; c < 6; ++c) {
      const std::string pad(width[c] - cells[c]->size(), ' ');
      // Figures read left-aligned, numbers right-aligned.
      text += (c == 0 || c >= 4) ? *cells[c] + pad : pad + *cells[c];
      text += " | ";
    }
    // Drops the space after the last bar, so lines end in "|".
    text.pop_back();
    out << text << "\n";
  };
  line(table.front());
  std::string rule = "|";
  // The 2 covers the space on either side of a cell: a column 6 wide gets 8 dashes, and the bars
  // line up.
  for (int c = 0; c < 6; ++c) rule += std::string(width[c] + 2, '-') + "|";
  out << rule << "\n";
  // Starts at 1, as row 0 is the heading already printed above the rule.
  for (std::size_t r = 1; r < table.size(); ++r) line(table[r]);
}

}  // namespace grimstay::bench
