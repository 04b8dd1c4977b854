/*
 * Turns a commit's renames into text and back, and tells which file names are temporaries. The
 * text is a header line, one line per rename with the temporary first, and an end line. Reading
 * accepts the whole text or nothing, so a journal cut short yields no renames.
 */
#include "common/journal.h"

#include <algorithm>
#include <initializer_list>
#include <sstream>

#include "common/filenames.h"

namespace grimstay {
namespace {

constexpr const char* kheader = "GRIMSTAY JOURNAL";
constexpr const char* kend = "END";
constexpr std::size_t kendinglength = 6;

bool isdatafile(const std::string& name) {
  return name == kplayersfile || name == kobjectsfile || name == ksquelfile;
}

bool isending(const std::string& text) {
  return text.size() == kendinglength &&
         std::all_of(text.begin(), text.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
}

// A temporary of the named file: its name, a dot and the ending.
bool istemporaryof(const std::string& name, const std::string& file) {
  // For players.gs the whole name is 10 + 1 + 6 = 17 characters, as in players.gs.a1B2c3.
  return name.size() == file.size() + 1 + kendinglength && name.starts_with(file + ".") &&
         isending(name.substr(file.size() + 1));
}

}  // namespace

std::string journaltext(const std::vector<Rename>& renames) {
  std::string text = std::string(kheader) + "\n";
  for (const auto& [from, to] : renames) text += from + " " + to + "\n";
  return text + kend + "\n";
}

std::optional<std::vector<Rename>> parsejournal(const std::string& text) {
  std::istringstream lines(text);
  std::string line;
  if (!std::getline(lines, line) || line != kheader) return std::nullopt;
  std::vector<Rename> renames;
  while (std::getline(lines, line)) {
    // Anything after the end line makes the journal invalid; a header and end line alone give an
    // empty list, not nothing.
    if (line == kend) return lines.peek() == std::char_traits<char>::eof() ? std::optional(renames) : std::nullopt;
    const std::size_t blank = line.find(' ');
    if (blank == std::string::npos) return std::nullopt;
    // Split at the first blank: a second one stays in the target's name, which then matches no
    // data file.
    Rename rename{line.substr(0, blank), line.substr(blank + 1)};
    if (!isdatafile(rename.second) || !istemporaryof(rename.first, rename.second)) return std::nullopt;
    renames.push_back(std::move(rename));
  }
  return std::nullopt;
}

bool istemporaryname(const std::string& name) {
  for (const char* file : {kplayersfile, kobjectsfile, ksquelfile, kjournalfile}) {
    if (istemporaryof(name, file)) return true;
  }
  return false;
}

}  // namespace grimstay
