#pragma once
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/random.h"
#include "platform/textout.h"

namespace grimstay {

// What gsadmin works with: the disk, the clock (the log's times, the
// bulletin's date, the seed of a new target's draw, today's date), the
// generator for those draws, and its standard output and error.
struct AdminServices {
  FileSystem& files;
  Clock& clock;
  Random& random;
  TextOut& out;
  TextOut& errors;
};

// The exit statuses of gsadmin.
inline constexpr int kexitok = 0;
inline constexpr int kexitproblems = 1;  // check found problems; repair left some
inline constexpr int kexitrefused = 2;   // a wrong command line or argument, a game not set up, a bad import
inline constexpr int kexitfailed = 3;    // a file could not be read or written

// Runs one gsadmin command line and returns its exit status.
int rungsadmin(int argc, const char* const* argv, AdminServices& services);

}  // namespace grimstay
