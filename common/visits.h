#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace grimstay {

// Each running door marks its visit with a file of its own in the data
// directory, "grimstay.visit.<pid>", which it keeps marked as in use (an
// exclusive lock) for the whole visit. A door that ends removes it; one that
// is killed leaves it unmarked, since the lock ends with the process, so a
// mark that anyone can lock belongs to a visit that has ended.
inline constexpr std::string_view kvisitprefix = "grimstay.visit.";

struct VisitMark {
  int node = 0;             // 0 when the drop file names none
  int slot = 40;            // the caller's slot (40 until he registers)
  std::int64_t since = 0;   // when the visit began, in seconds
  std::string alias;
};

std::string visitmarkname(int pid);
// The process id in a mark's file name, or nothing for any other name.
std::optional<int> visitmarkpid(std::string_view name);

// One line: "node=<n> slot=<s> since=<seconds> alias=<quoted alias>\n".
std::string marktext(const VisitMark& mark);
// The mark a file holds; nothing when it is not one.
std::optional<VisitMark> parsemark(std::string_view text);

}  // namespace grimstay
