#pragma once
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace grimstay {

// The journal of a commit that changes several data files: it names every
// rename of the commit, so that the next process to take the exclusive lock
// can finish a commit broken off (common/commit.cc tells the order).
inline constexpr const char* kjournalfile = "grimstay.journal";

// One rename of a commit: a temporary beside a data file, and that file.
// Both are names within the data directory.
using Rename = std::pair<std::string, std::string>;

std::string journaltext(const std::vector<Rename>& renames);

// The renames a journal names, or nothing when it is not a whole journal of
// temporaries over the data files (a damaged journal renames nothing).
std::optional<std::vector<Rename>> parsejournal(const std::string& text);

// Whether a name in the data directory is a temporary left by a write: one
// of the data files' names or the journal's, a dot and a six-character
// ending.
bool istemporaryname(const std::string& name);

}  // namespace grimstay
