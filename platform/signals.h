#pragma once
#include <termios.h>

namespace grimstay {

// Catches SIGHUP and SIGTERM (a BBS dropping the caller) and ignores SIGPIPE,
// so that a dead line ends the visit through the farewell instead of killing
// the process. Later signals only repeat the request; they never interrupt.
// SIGXFSZ is ignored too: a file grown past the size limit fails the save
// like a full disk instead of killing the door halfway through it.
void catchhangupsignals();

// True once SIGHUP or SIGTERM has arrived.
bool hangupsignalled();

// True when the first of them was SIGTERM (the door was told to end), false
// when it was SIGHUP (the caller hung up) or none has arrived.
bool terminatesignalledfirst();

// A descriptor that becomes readable when a hang-up signal arrives, for poll().
int hangupsignalfd();

// Puts the terminal on fd back to these settings if a signal ends the program
// before the console could (a crash, SIGINT, SIGQUIT, a SIGTERM that the
// program does not catch), and then lets the signal end it as it would have.
void restoreterminalonsignal(int fd, const termios& settings);
// The console has put the terminal back itself.
void terminalrestored();

}  // namespace grimstay
