/*
 * Turns the player table into a bulletin, as terminal text or as JSON. One sorted list of cleaned
 * copies is built first and both renderers work from it, so they agree on order, names and counts.
 * The limit on rows applies to the ranking alone, while the top killers are picked from the whole
 * list: with a limit of 1 and two leaders at 5 kills, one row but both killers appear.
 */
#include "admin/scores.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include <nlohmann/json.hpp>

#include "admin/players.h"
#include "platform/clock.h"

namespace grimstay {
namespace {

// The name column: what the line leaves of 79 columns beside the number,
// the kills, the status and the blanks between them.
inline constexpr std::size_t knamewidth = 57;

struct Ranked {
  int slot;
  std::string name;  // printable ASCII only
  int kills;
  bool alive;
};

// A name with every byte that is not printable ASCII shown as '?'.
std::string printable(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 32 || byte >= 127) c = '?';
  }
  return out;
}

// Expects a width of at least 3, as the subtraction is unsigned. At width 57 a name of 60
// characters keeps its first 54 and gains three dots, which makes 57 again.
std::string fitted(const std::string& name, std::size_t width) {
  return name.size() <= width ? name : name.substr(0, width - 3) + "...";
}

std::vector<Ranked> ranking(const Tables& t) {
  std::vector<Ranked> ranked;
  for (int slot = 0; slot < ktakeableslots; ++slot) {
    if (!inplay(t, slot)) continue;
    const PLAYER& p = t.player[slot];
    ranked.push_back({slot, printable(textof(p.playername)), p.kills, p.status != 0});
  }
  // Most kills first; stable, so ties keep their slot order.
  std::stable_sort(ranked.begin(), ranked.end(), [](const Ranked& a, const Ranked& b) { return a.kills > b.kills; });
  return ranked;
}

// Relies on the list being sorted by kills, since the first entry's count is taken as the highest.
// Kills of 5, 5 and 3 give the first two; a highest count of 0 gives an empty list.
std::vector<Ranked> topkillers(const std::vector<Ranked>& ranked) {
  std::vector<Ranked> top;
  if (ranked.empty() || ranked.front().kills <= 0) return top;
  for (const Ranked& r : ranked) {
    if (r.kills == ranked.front().kills) top.push_back(r);
  }
  std::sort(top.begin(), top.end(), [](const Ranked& a, const Ranked& b) { return a.slot < b.slot; });
  return top;
}

// "2026-12-24 21:38": the date and time of the bulletin.
std::string dated(std::int64_t when) {
  std::string stamp = isotime(when).substr(0, 16);
  if (stamp.size() > 10) stamp[10] = ' ';
  return stamp;
}

struct Colours {
  std::string title, heading, alive, dead, killers, normal;
};

// Any format but ansi gets empty strings, so the renderer can add the colours without asking which
// format it writes. The values below must follow the order of the struct's members.
Colours coloursfor(ScoreFormat format) {
  if (format != ScoreFormat::ansi) return {};
  const std::string esc = "\x1b[";
  return {esc + "1;31m", esc + "1;33m", esc + "0;32m", esc + "0;31m", esc + "1;31m", esc + "0m"};
}

std::string text(const std::vector<Ranked>& ranked, ScoreFormat format, std::optional<int> top, std::int64_t when) {
  const Colours c = coloursfor(format);
  std::vector<std::string> lines;
  const std::string title = "GRIMSTAY - Player Ranking";
  const std::string date = dated(when);
  // The date is pushed to the right edge: 79 less 25 for the title and 16 for the date leaves 38
  // blanks. Colour escapes take no column and stay out of the sum.
  lines.push_back(c.title + title + std::string(kbulletinwidth - title.size() - date.size(), ' ') + date + c.normal);
  lines.push_back("");
  char line[160];
  // The columns add up to 1 + 3 + 2 + 57 + 2 + 6 + 2 + 6 = 79. The format of the rows below has to
  // keep the same widths.
  std::snprintf(line, sizeof line, " %3s  %-*s  %6s  %-6s", "NO.", static_cast<int>(knamewidth), "PLAYER", "KILLS",
                "STATUS");
  lines.push_back(c.heading + line + c.normal);
  if (ranked.empty()) lines.push_back(" Nobody is in the hotel yet.");
  const std::size_t shown = top ? std::min(ranked.size(), static_cast<std::size_t>(*top)) : ranked.size();
  for (std::size_t i = 0; i < shown; ++i) {
    const Ranked& r = ranked[i];
    std::snprintf(line, sizeof line, " %3d  %-*s  %6d  ", r.slot, static_cast<int>(knamewidth),
                  fitted(r.name, knamewidth).c_str(), r.kills);
    // The status is added after the formatting, so its colour escapes do not count towards a
    // column's width.
    lines.push_back(line + (r.alive ? c.alive + "ALIVE" : c.dead + "DEAD") + c.normal);
  }
  lines.push_back("");
  lines.push_back(c.heading + "The Top KILLER(S) are:" + c.normal);
  const std::vector<Ranked> killers = topkillers(ranked);
  if (killers.empty()) lines.push_back("  nobody has killed yet");
  for (const Ranked& r : killers) {
    const std::string count = " (" + std::to_string(r.kills) + (r.kills == 1 ? " kill)" : " kills)");
    // The name gets what the indent and the count leave: " (12 kills)" takes 11 columns, so 79 - 2
    // - 11 = 66 remain.
    lines.push_back("  " + c.killers + fitted(r.name, kbulletinwidth - 2 - count.size()) + c.normal + count);
  }
  std::string out;
  for (std::string& l : lines) {
    // No line ends in blanks.
    while (!l.empty() && l.back() == ' ') l.pop_back();
    out += l + "\r\n";
  }
  return out;
}

std::string json(const std::vector<Ranked>& ranked, std::optional<int> top, std::int64_t when) {
  // The ordered type writes its keys in the order they are added; the plain one would sort them.
  nlohmann::ordered_json bulletin;
  bulletin["generated"] = isotime(when);
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  const std::size_t shown = top ? std::min(ranked.size(), static_cast<std::size_t>(*top)) : ranked.size();
  for (std::size_t i = 0; i < shown; ++i) {
    const Ranked& r = ranked[i];
    list.push_back({{"slot", r.slot}, {"name", r.name}, {"kills", r.kills}, {"status", r.alive ? "ALIVE" : "DEAD"}});
  }
  bulletin["ranking"] = std::move(list);
  nlohmann::ordered_json killers = nlohmann::ordered_json::array();
  for (const Ranked& r : topkillers(ranked)) killers.push_back({{"slot", r.slot}, {"name", r.name}, {"kills", r.kills}});
  bulletin["topkillers"] = std::move(killers);
  return bulletin.dump(2, ' ', true) + "\n";
}

}  // namespace

std::string renderscores(const Tables& t, ScoreFormat format, std::optional<int> top, std::int64_t when) {
  const std::vector<Ranked> ranked = ranking(t);
  if (format == ScoreFormat::json) return json(ranked, top, when);
  return text(ranked, format, top, when);
}

}  // namespace grimstay
