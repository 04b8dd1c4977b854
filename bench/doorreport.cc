/*
 * Turns events into text lines and parses them back, so reportline and readdoorreport must agree
 * on the order of the fields.
 */
#include "bench/doorreport.h"

#include <time.h>

#include <cinttypes>
#include <cstdio>
#include <fstream>
#include <stdexcept>

namespace grimstay::bench {

std::int64_t monotonicns() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

std::string reportline(const DoorEvent& e) {
  char line[128];
  // Two 64-bit numbers take at most 20 characters each, which leaves 82 of the 128 bytes for the
  // name.
  std::snprintf(line, sizeof line, "%c %" PRId64 " %" PRId64 "%s%s\n", e.kind, e.startns, e.ns,
                e.name.empty() ? "" : " ", e.name.c_str());
  return line;
}

std::vector<DoorEvent> readdoorreport(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error("the counting door left no report in " + path);
  std::vector<DoorEvent> events;
  std::string line;
  while (std::getline(in, line)) {
    DoorEvent e;
    char name[64] = "";
    // The name is optional: "R 5 0 players.gs" converts four fields, "F 5 20" three, and name then
    // stays empty.
    if (std::sscanf(line.c_str(), "%c %" SCNd64 " %" SCNd64 " %63s", &e.kind, &e.startns, &e.ns, name) < 3) {
      throw std::runtime_error("a line of " + path + " is not an event: " + line);
    }
    e.name = name;
    events.push_back(std::move(e));
  }
  return events;
}

}  // namespace grimstay::bench
