#pragma once
#include <memory>
#include <optional>

#include "platform/console.h"

namespace grimstay {

// Opens the caller's line: the connected socket of the handle given, on
// which the caller's telnet commands are taken out of the input, or with
// none the standard input and output. A terminal or console is put
// into raw mode (keys as they are typed, no echo of its own) for as long as
// the console lives.
std::unique_ptr<Console> opencallersline(std::optional<int> socket);

}  // namespace grimstay
