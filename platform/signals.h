#pragma once

namespace grimstay {

// Catches SIGHUP and SIGTERM (a BBS dropping the caller) and ignores SIGPIPE,
// so that a dead line ends the visit through the farewell instead of killing
// the process. Later signals only repeat the request; they never interrupt.
void catchhangupsignals();

// True once SIGHUP or SIGTERM has arrived.
bool hangupsignalled();

// A descriptor that becomes readable when a hang-up signal arrives, for poll().
int hangupsignalfd();

}  // namespace grimstay
