#pragma once
#include <optional>
#include <string>

namespace grimstay {

// True when two open descriptors (on Windows: 0, 1 and 2 for the standard
// handles, any other number a handle) lead to one place: the same file,
// pipe or socket, or the same terminal or console. A BBS that gives the
// door one terminal or socket for all three standard descriptors makes
// standard error the caller's line.
bool sameline(int fd, int other);

// Whether standard error leads to the caller's line: to the socket the
// caller is on, or, with none, to standard input or output.
bool errorsoncallersline(std::optional<int> socket);

// What a descriptor is, for the operator: "a terminal (/dev/pts/3)", "a
// socket", "a pipe", "a file", "a device", or "not open".
std::string linekind(int fd);

}  // namespace grimstay
