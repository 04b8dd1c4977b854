#include <cstring>
#include <iostream>

#include "init/initialize.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/posix_console.h"
#include "platform/random.h"
#include "version.h"

int main(int argc, char** argv) {
  using namespace grimstay;
  // --version is the one argument looked at; any other run asks its question.
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::cout << "initgs " GRIMSTAY_VERSION "\n";
    return std::cout.flush() ? 0 : 1;
  }
  PosixConsole console(0, 1);
  SystemClock clock;
  Random random;
  PosixFileSystem files;
  return initgs(console, clock, random, files, std::cerr);
}
