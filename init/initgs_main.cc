/*
 * Entry point of the set-up program. A lone --help or --version is answered on standard output
 * without touching the console or the game; otherwise main() builds the system-backed console,
 * clock, random source and file system, hands them to initgs() and returns its result as the exit
 * status.
 */
#include <cstring>

#include "init/initialize.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/line.h"
#include "platform/random.h"
#include "platform/textout.h"
#include "version.h"

namespace {

constexpr const char* kusage =
    "Usage: initgs\n"
    "       initgs --help | --version\n"
    "Sets up a fresh game of GRIMSTAY in the working directory, the directory\n"
    "from which the BBS starts grimstay. It asks first, and the key y makes the\n"
    "data directory grimdir there, moves the five texts (instruct.gs, map1.gs to\n"
    "map4.gs) into it, writes a fresh players.gs and objects.gs, and writes\n"
    "path.gs, which names grimdir; any other key changes nothing. Running it\n"
    "again starts a new game. initgs takes no other arguments; any others are\n"
    "ignored.\n";

}  // namespace

int main(int argc, char** argv) {
  using namespace grimstay;
  // --help and --version are looked at only as the one argument; any other
  // run, whatever its arguments, asks the question.
  if (argc == 2 && (std::strcmp(argv[1], "--version") == 0 || std::strcmp(argv[1], "--help") == 0)) {
    DescriptorOut out(1);
    if (std::strcmp(argv[1], "--version") == 0) {
      out << "initgs " GRIMSTAY_VERSION "\n";
    } else {
      // The condition above let in only two words, so this one is --help.
      out << kusage;
    }
    return out.failed() ? 1 : 0;
  }
  const std::unique_ptr<Console> console = opencallersline(std::nullopt);
  SystemClock clock;
  // Not seeded here: initialize() seeds it from the clock after a yes.
  Random random;
  SystemFileSystem files;
  DescriptorOut errors(2);
  return initgs(*console, clock, random, files, errors);
}
