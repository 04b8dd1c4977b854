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

void Process::drain() {
  // What the program wrote is all there once it has gone; a line that some
  // other holder keeps open (a kept terminal) is read until it falls silent.
  const std::int64_t drained = nowms() + 5000;
  while (nowms() < drained && std::any_of(open_, open_ + kchannels, [](bool o) { return o; })) {
    const std::size_t before = output_.size() + errors_.size() + standardoutput_.size();
    const bool wasopen[kchannels] = {open_[kline], open_[kerrors], open_[kstdout]};
    readavailable(100);
    const bool closed = !std::equal(open_, open_ + kchannels, wasopen);
    if (!closed && output_.size() + errors_.size() + standardoutput_.size() == before) break;
  }
}

void Process::forget() {
  forgotten_ += output_.size();
  output_.clear();
  seen_ = 0;
  consumed_ = forgotten_;
}

}  // namespace grimstay
