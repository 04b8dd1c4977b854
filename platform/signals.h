#pragma once

namespace grimstay {

// Catches the host's ways of ending the door from outside (on POSIX SIGHUP
// and SIGTERM, on Windows a closed console window, Ctrl-Break, a log-off or
// a shut-down) so that they end the visit through the farewell instead of
// killing the process. Later requests only repeat the first; none
// interrupts the save. On POSIX SIGPIPE and SIGXFSZ are ignored besides: a
// dead line or a file grown past the size limit fails like any write.
void catchhangupsignals();

// True once such a request has arrived.
bool hangupsignalled();

// True when the first request told the door to end (SIGTERM; on Windows
// Ctrl-Break, a log-off or a shut-down), false when the caller hung up
// (SIGHUP; a closed console window) or none has arrived.
bool terminatesignalledfirst();

}  // namespace grimstay
