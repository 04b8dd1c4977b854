#pragma once

namespace grimstay {

// True when fd is an open descriptor of a socket: what a BBS must hand the
// door when its DOOR32.SYS names the caller's socket.
bool isopensocket(int fd);

}  // namespace grimstay
