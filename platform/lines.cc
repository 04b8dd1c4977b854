/*
 * Compares standard error with the caller's line through sameline.
 */
#include "platform/lines.h"

namespace grimstay {

bool errorsoncallersline(std::optional<int> socket) {
  if (socket) return sameline(2, *socket);
  // One may be redirected, so either match counts.
  return sameline(2, 0) || sameline(2, 1);
}

}  // namespace grimstay
