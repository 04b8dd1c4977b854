#include <winsock2.h>
#include <ws2tcpip.h>

#include <cstdint>
#include <string>

#include "platform/socketline.h"
#include "platform/windows_socket.h"
#include "platform/windows_text.h"

namespace grimstay {

bool startwinsock() {
  static const bool started = [] {
    WSADATA data{};
    return WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  return started;
}

SOCKET socketof(int handle) { return static_cast<SOCKET>(static_cast<std::uint32_t>(handle)); }

bool isopensocket(int fd) {
  if (fd < 0 || !startwinsock()) return false;
  const SOCKET line = socketof(fd);
  int type = 0;
  int size = sizeof type;
  if (getsockopt(line, SOL_SOCKET, SO_TYPE, reinterpret_cast<char*>(&type), &size) == 0) return true;
  // Wine answers getsockopt() on a socket inherited from another process
  // with WSAENOTSOCK, yet waits on it with select() as on any socket, which
  // refuses every handle that is no socket.
  fd_set readable;
  FD_ZERO(&readable);
  FD_SET(line, &readable);
  timeval now{0, 0};
  return select(0, &readable, nullptr, nullptr, &now) != SOCKET_ERROR;
}

Result<int> connectloopback(int port) {
  const std::string what = "127.0.0.1 port " + std::to_string(port);
  if (!startwinsock()) return Status::error(what, windowserrortext(static_cast<DWORD>(WSAGetLastError())));
  const SOCKET line = WSASocketW(AF_INET, SOCK_STREAM, IPPROTO_TCP, nullptr, 0, WSA_FLAG_NO_HANDLE_INHERIT);
  if (line == INVALID_SOCKET) return Status::error(what, windowserrortext(static_cast<DWORD>(WSAGetLastError())));
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<u_short>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(line, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    const int error = WSAGetLastError();
    closesocket(line);
    return Status::error(what, windowserrortext(static_cast<DWORD>(error)));
  }
  // Windows gives out socket handles that fit in 32 bits, as DOOR32.SYS's do.
  return static_cast<int>(line);
}

bool peerhasclosed(int fd) {
  const SOCKET line = socketof(fd);
  fd_set readable;
  FD_ZERO(&readable);
  FD_SET(line, &readable);
  timeval now{0, 0};
  if (select(0, &readable, nullptr, nullptr, &now) != 1) return false;
  char byte;
  return recv(line, &byte, 1, MSG_PEEK) == 0;
}

}  // namespace grimstay
