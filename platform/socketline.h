#pragma once
#include "platform/status.h"

namespace grimstay {

// True when fd is an open descriptor of a socket: what a BBS must hand the
// door when its DOOR32.SYS names the caller's socket.
bool isopensocket(int fd);

// Connects to a TCP port on the loopback address, where a BBS that listens
// for its door waits with the caller's line; the connected descriptor.
Result<int> connectloopback(int port);

// True when the other end of a connected socket has closed it already.
bool peerhasclosed(int fd);

}  // namespace grimstay
