/*
 * Turns a visit's details into the one line of its mark file and back, and a process id into that
 * file's name and back. The two directions must change together, since parsemark takes the fields
 * strictly in the order marktext writes them. It passes one view of the line through readnumber
 * three times, each call leaving the view at the next field, and gives what remains to unquoted.
 */
#include "common/visits.h"

#include <charconv>

#include "common/log.h"

namespace grimstay {
namespace {

// Reads "key=<digits>" at the start of text and moves past it and a blank.
template <typename Number>
bool readnumber(std::string_view& text, std::string_view key, Number& value) {
  if (!text.starts_with(key) || text.size() <= key.size() || text[key.size()] != '=') return false;
  text.remove_prefix(key.size() + 1);
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end == text.data()) return false;
  text.remove_prefix(static_cast<std::size_t>(end - text.data()));
  // The blank is required, so this serves only fields that another follows: "slot=7 since=" gives
  // 7 and leaves "since=", while "slot=7" at the end of the text fails.
  if (text.empty() || text.front() != ' ') return false;
  text.remove_prefix(1);
  return true;
}

// Undoes quoted(): the text between the quotes, escapes resolved.
std::optional<std::string> unquoted(std::string_view text) {
  if (text.size() < 2 || text.front() != '"' || text.back() != '"') return std::nullopt;
  text = text.substr(1, text.size() - 2);
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      out += text[i];
      continue;
    }
    if (i + 1 < text.size() && (text[i + 1] == '"' || text[i + 1] == '\\')) {
      out += text[++i];
    } else if (i + 3 < text.size() && text[i + 1] == 'x') {
      unsigned value = 0;
      const auto [end, error] = std::from_chars(text.data() + i + 2, text.data() + i + 4, value, 16);
      // Both characters must be hex digits: \x41 gives A, while \x4g stops after one digit and the
      // whole text is refused.
      if (error != std::errc() || end != text.data() + i + 4) return std::nullopt;
      out += static_cast<char>(value);
      i += 3;
    } else {
      return std::nullopt;
    }
  }
  return out;
}

}  // namespace

std::string visitmarkname(int pid) { return std::string(kvisitprefix) + std::to_string(pid); }

std::optional<int> visitmarkpid(std::string_view name) {
  if (!name.starts_with(kvisitprefix)) return std::nullopt;
  name.remove_prefix(kvisitprefix.size());
  int pid = 0;
  const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), pid);
  // Nothing may follow the digits: grimstay.visit.12 gives 12, grimstay.visit.12x gives nothing.
  if (error != std::errc() || end != name.data() + name.size() || pid <= 0) return std::nullopt;
  return pid;
}

std::string marktext(const VisitMark& mark) {
  return "node=" + std::to_string(mark.node) + " slot=" + std::to_string(mark.slot) +
         " since=" + std::to_string(mark.since) + " alias=" + quoted(mark.alias) + "\n";
}

std::optional<VisitMark> parsemark(std::string_view text) {
  const std::size_t end = text.find('\n');
  // Without its newline the line may be cut short, so it is no mark.
  if (end == std::string_view::npos) return std::nullopt;
  text = text.substr(0, end);
  VisitMark mark;
  if (!readnumber(text, "node", mark.node) || !readnumber(text, "slot", mark.slot) ||
      !readnumber(text, "since", mark.since) || !text.starts_with("alias=")) {
    return std::nullopt;
  }
  // The alias comes last and takes all that is left, blanks included; 6 is the length of "alias=".
  auto alias = unquoted(text.substr(6));
  if (!alias) return std::nullopt;
  mark.alias = *alias;
  return mark;
}

}  // namespace grimstay
