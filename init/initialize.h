#pragma once

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/random.h"
#include "platform/textout.h"

namespace grimstay {

// The operator's set-up program: asks once, then makes the data directory
// grimdir below the working directory, writes path.gs naming it, moves the
// five texts into it, writes a fresh objects.gs and players.gs there and
// deletes its squel.gs. Returns the exit status.
int initgs(Console& console, Clock& clock, Random& random, FileSystem& files, TextOut& errors);

}  // namespace grimstay
