#pragma once
#include <termios.h>

namespace grimstay {

// A descriptor that becomes readable when a hang-up signal arrives, for poll().
int hangupdescriptor();

// Puts the terminal on fd back to these settings if a signal ends the program
// before the console could (a crash, SIGINT, SIGQUIT, a SIGTERM that the
// program does not catch), and then lets the signal end it as it would have.
void restoreterminalonsignal(int fd, const termios& settings);
// The console has put the terminal back itself.
void terminalrestored();

}  // namespace grimstay
