#include "platform/lines.h"

#include <sys/stat.h>
#include <unistd.h>

namespace grimstay {

bool sameline(int fd, int other) {
  struct stat one {};
  struct stat two {};
  if (fstat(fd, &one) != 0 || fstat(other, &two) != 0) return false;
  if (one.st_dev == two.st_dev && one.st_ino == two.st_ino) return true;
  // One terminal reached through two device nodes of the same number (the
  // node and a copy of it in a BBS's chroot).
  return isatty(fd) && isatty(other) && S_ISCHR(one.st_mode) && S_ISCHR(two.st_mode) && one.st_rdev == two.st_rdev;
}

std::string linekind(int fd) {
  struct stat status {};
  if (fstat(fd, &status) != 0) return "not open";
  if (isatty(fd)) {
    const char* name = ttyname(fd);
    return name != nullptr ? std::string("a terminal (") + name + ")" : "a terminal";
  }
  if (S_ISSOCK(status.st_mode)) return "a socket";
  if (S_ISFIFO(status.st_mode)) return "a pipe";
  if (S_ISREG(status.st_mode)) return "a file";
  return "a device";
}

}  // namespace grimstay
