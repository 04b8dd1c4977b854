#pragma once
#include <winsock2.h>

namespace grimstay {

// Starts Winsock once for the process; false when it cannot be started.
bool startwinsock();

// The socket a handle number names (a DOOR32.SYS's line 2, a connection's).
SOCKET socketof(int handle);

}  // namespace grimstay
