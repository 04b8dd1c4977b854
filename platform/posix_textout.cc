/*
 * Loops until the whole text is written or a write fails.
 */
#include "platform/textout.h"

#include <unistd.h>

#include <cerrno>

namespace grimstay {

void DescriptorOut::write(std::string_view text) {
  while (!text.empty()) {
    ssize_t n = ::write(fd_, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      failed_ = true;
      return;
    }
    // After 3 of 10 bytes, the next turn sends the other 7.
    text.remove_prefix(static_cast<std::size_t>(n));
  }
}

}  // namespace grimstay
