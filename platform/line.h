#pragma once
#include <memory>

#include "platform/console.h"

namespace grimstay {

// Opens the caller's line: the standard input and output when sockethandle
// is -1, or else the connected socket of that handle, on which the caller's
// telnet commands are taken out of the input. A terminal or console is put
// into raw mode (keys as they are typed, no echo of its own) for as long as
// the console lives.
std::unique_ptr<Console> opencallersline(int sockethandle);

}  // namespace grimstay
