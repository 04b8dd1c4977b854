/*
 * Tells by fstat's file type whether a descriptor is an open socket.
 */
#include "platform/socketline.h"

#include <sys/stat.h>

namespace grimstay {

bool isopensocket(int fd) {
  struct stat status {};
  return fd >= 0 && fstat(fd, &status) == 0 && S_ISSOCK(status.st_mode);
}

}  // namespace grimstay
