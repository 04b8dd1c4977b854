#include <cstring>

#include "init/initialize.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/posix_console.h"
#include "platform/random.h"
#include "platform/textout.h"
#include "version.h"

int main(int argc, char** argv) {
  using namespace grimstay;
  // --version is the one argument looked at; any other run asks its question.
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    DescriptorOut out(1);
    out << "initgs " GRIMSTAY_VERSION "\n";
    return out.failed() ? 1 : 0;
  }
  PosixConsole console(0, 1);
  SystemClock clock;
  Random random;
  PosixFileSystem files;
  DescriptorOut errors(2);
  return initgs(console, clock, random, files, errors);
}
