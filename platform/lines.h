#pragma once
#include <string>

namespace grimstay {

// True when two open descriptors lead to one place: the same file, pipe or
// socket (one device and inode), or the same terminal. A BBS that gives the
// door one terminal or socket for all three standard descriptors makes
// standard error the caller's line.
bool sameline(int fd, int other);

// What a descriptor is, for the operator: "a terminal (/dev/pts/3)", "a
// socket", "a pipe", "a file", "a device", or "not open".
std::string linekind(int fd);

}  // namespace grimstay
