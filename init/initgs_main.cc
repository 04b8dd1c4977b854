#include <iostream>

#include "init/initialize.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/posix_console.h"
#include "platform/random.h"

int main() {
  using namespace grimstay;
  PosixConsole console(0, 1);
  SystemClock clock;
  Random random;
  PosixFileSystem files;
  return initgs(console, clock, random, files, std::cerr);
}
