#pragma once
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace grimstay {

// A commit that changes several data files writes each new file to a
// temporary name first, then this journal naming every rename still to be
// done, and only then renames the files into place. A commit broken off
// after the journal is in place (the door killed, the machine stopped) is
// finished by the next process that takes the exclusive lock; one broken off
// before it left only temporaries, which are removed: either way the files
// belong to one commit.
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
