#include "platform/signals.h"
#include "platform/windows_signals.h"

namespace grimstay {
namespace {

volatile LONG requested = 0;
// Whether the first request told the door to end, rather than that the
// caller's window went.
volatile LONG terminatedfirst = 0;
HANDLE wake = nullptr;

void request(bool terminate) {
  if (InterlockedCompareExchange(&requested, 1, 0) == 0) InterlockedExchange(&terminatedfirst, terminate ? 1 : 0);
  SetEvent(wake);
}

BOOL WINAPI onconsoleevent(DWORD event) {
  switch (event) {
    case CTRL_BREAK_EVENT:
      request(true);
      return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      // Windows ends the process as soon as this handler returns: it waits
      // instead, while the visit says farewell and saves, and ends with the
      // process (Windows allows it a few seconds for that).
      request(event != CTRL_CLOSE_EVENT);
      Sleep(INFINITE);
      return TRUE;
    default:
      // Ctrl-C, where the console still delivers it, ends the door as it
      // does on other systems.
      return FALSE;
  }
}

}  // namespace

void catchhangupsignals() {
  if (wake == nullptr) wake = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  SetConsoleCtrlHandler(onconsoleevent, TRUE);
}

bool hangupsignalled() { return requested != 0; }

bool terminatesignalledfirst() { return terminatedfirst != 0; }

HANDLE hangupevent() { return wake; }

}  // namespace grimstay
