#pragma once
#include <windows.h>

namespace grimstay {

// An event that is set when a request to end the visit arrives, for the
// console's waits.
HANDLE hangupevent();

}  // namespace grimstay
