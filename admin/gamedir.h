#pragma once
#include <string>

#include "platform/files.h"

namespace grimstay {

// The data directory of the game set up in a game directory (the directory
// holding path.gs, from which the BBS starts the door; empty for the working
// directory), found as the door finds it: the first line of path.gs, at most
// 79 characters read in text mode, a relative path taken from the game
// directory. The error of a game directory that is not set up says, in its
// reason, what is missing and how to set the game up.
Result<std::string> finddatadirectory(FileSystem& files, const std::string& gamedir);

}  // namespace grimstay
