/*
 * Plays one visit on descriptors 0 and 1 with the system clock and files, passing the first
 * argument, or null, as the drop file's path.
 */
#include <iostream>

#include "game/visit.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/posix_console.h"
#include "platform/random.h"
#include "platform/signals.h"

int main(int argc, char** argv) {
  using namespace grimstay;
  catchhangupsignals();
  PosixConsole console(0, 1);
  SystemClock clock;
  Random random;
  PosixFileSystem files;
  Session session(console, clock, random, files, std::cerr);
  return runvisit(session, argc > 1 ? argv[1] : nullptr);
}
