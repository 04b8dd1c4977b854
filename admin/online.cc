#include "admin/online.h"

#include <algorithm>

#include "admin/players.h"
#include "admin/text.h"
#include "platform/clock.h"

namespace grimstay {
namespace {

// A mark is one short line; anything longer is not one.
inline constexpr std::size_t kmarkmax = 512;

std::string roomof(const Tables& t, const VisitMark& mark) {
  if (mark.slot == knoslot) return "not registered";
  if (!inplay(t, mark.slot)) return "-";
  return roomtext(t, t.player[mark.slot].location);
}

}  // namespace

Result<Visits> findvisits(FileSystem& files, const std::string& datadir) {
  auto names = files.listdirectory(datadir.empty() ? "." : datadir);
  if (!names.ok()) return names.status();
  Visits visits;
  for (const std::string& name : *names) {
    const auto pid = visitmarkpid(name);
    if (!pid) continue;
    const std::string path = joinpath(datadir, name);
    auto lock = files.trylockfile(path);
    // A mark that cannot be opened has just been removed by its door at its farewell.
    if (!lock.ok()) continue;
    MarkFound found{*pid, std::nullopt};
    if (auto text = files.readraw(path, kmarkmax); text.ok()) found.mark = parsemark(*text);
    if (*lock) {
      // A door at its farewell removes its mark before it lets go of it: a
      // mark that is gone by now was such a one.
      if (!files.filemode(path).ok()) continue;
      // Nobody holds it: its door ended without its farewell (killed). The
      // mark goes while this holds it, so that no door is marked in it meanwhile.
      files.removefile(path).ignore();
      visits.ended.push_back(found);
    } else {
      visits.running.push_back(found);
    }
  }
  const auto order = [](const MarkFound& a, const MarkFound& b) {
    const int nodea = a.mark ? a.mark->node : 0, nodeb = b.mark ? b.mark->node : 0;
    return nodea != nodeb ? nodea < nodeb : a.pid < b.pid;
  };
  std::sort(visits.running.begin(), visits.running.end(), order);
  std::sort(visits.ended.begin(), visits.ended.end(), order);
  return visits;
}

std::set<int> playingslots(const Visits& visits) {
  std::set<int> slots;
  for (const MarkFound& found : visits.running) {
    if (found.mark) slots.insert(found.mark->slot);
  }
  return slots;
}

std::string listvisits(const Tables& t, const Visits& visits) {
  if (visits.running.empty()) return "nobody is playing now\n";
  std::vector<std::vector<std::string>> rows = {{"NODE", "PID", "SLOT", "ALIAS", "ROOM", "SINCE"}};
  for (const MarkFound& found : visits.running) {
    if (!found.mark) {
      rows.push_back({"?", std::to_string(found.pid), "?", "(starting)", "-", "-"});
      continue;
    }
    const VisitMark& m = *found.mark;
    rows.push_back({m.node > 0 ? std::to_string(m.node) : "-", std::to_string(found.pid), std::to_string(m.slot),
                    shown(m.alias), roomof(t, m), isotime(m.since)});
  }
  return tabulate(rows, {true, true, true, false, false, false});
}

}  // namespace grimstay
