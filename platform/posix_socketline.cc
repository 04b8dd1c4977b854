/*
 * Socket helpers that keep no state between calls; the descriptor connectloopback returns is the
 * caller's to close.
 */
#include "platform/socketline.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace grimstay {

bool isopensocket(int fd) {
  struct stat status {};
  return fd >= 0 && fstat(fd, &status) == 0 && S_ISSOCK(status.st_mode);
}

Result<int> connectloopback(int port) {
  const std::string what = "127.0.0.1 port " + std::to_string(port);
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return Status::error(what, std::strerror(errno));
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int connected;
  do {
    connected = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  } while (connected != 0 && errno == EINTR);
  if (connected != 0) {
    // Saved first, because close may change errno and the message would then give the wrong
    // reason.
    const int error = errno;
    close(fd);
    return Status::error(what, std::strerror(error));
  }
  return fd;
}

bool peerhasclosed(int fd) {
  char byte;
  ssize_t n;
  do {
    // Peeking leaves the byte queued for the real reader, and MSG_DONTWAIT keeps an idle line from
    // blocking here.
    n = recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
  } while (n < 0 && errno == EINTR);
  // Waiting data gives 1 and an idle line -1, so neither counts as closed.
  return n == 0;
}

}  // namespace grimstay
