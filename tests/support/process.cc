#include "tests/support/process.h"

#include <algorithm>
#include <cstdint>

#include "tests/support/timing.h"

namespace grimstay {

bool Process::waitfor(const std::string& text, int timeout_ms) {
  const std::int64_t end = nowms() + timeout_ms;
  for (;;) {
    const auto at = output_.find(text, seen_);
    if (at != std::string::npos) {
      seen_ = at + text.size();
      consumed_ = forgotten_ + seen_;
      return true;
    }
    const std::int64_t left = end - nowms();
    if (left <= 0 || lineended()) return false;
    readavailable(static_cast<int>(std::min<std::int64_t>(left, 100)));
  }
}

void Process::forget() {
  forgotten_ += output_.size();
  output_.clear();
  seen_ = 0;
  consumed_ = forgotten_;
}

}  // namespace grimstay
