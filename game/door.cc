/*
 * Turns a command line into one visit: it settles the options, reads the drop file, finds the
 * caller's line and hands a Session to runvisit, whose result is the exit status. A port on the
 * command line comes before a socket named in the drop file. A line that fails ends the program
 * with status 2 before the session exists, while an unreadable drop file is passed on to runvisit.
 */
#include "game/door.h"

#include "dropfile/dropfile.h"
#include "game/options.h"
#include "game/visit.h"
#include "platform/clock.h"
#include "platform/line.h"
#include "platform/random.h"
#include "platform/signals.h"
#include "platform/socketline.h"
#include "platform/textout.h"

namespace grimstay {

int rundoor(int argc, const char* const* argv, FileSystem& files) {
  DescriptorOut out(1);
  DescriptorOut errors(2);
  const CommandLine command = parsecommandline(argc, argv, out, errors);
  if (command.exitstatus) return *command.exitstatus;
  catchhangupsignals();
  // The drop file is read before the console exists: a DOOR32.SYS may name
  // the socket that is the caller's line.
  const Result<DropFile> drop = readdropfile(files, command.path, command.format);
  // Without a port or a socket in the drop file, opencallersline is given -1.
  int socket = -1;
  if (command.connectport != 0) {
    auto line = connectloopback(command.connectport);
    if (!line.ok()) {
      errors << "grimstay: cannot connect to the caller's line at " << line.status().message()
             << "; nothing was loaded\n";
      return 2;
    }
    if (!isopensocket(*line) || peerhasclosed(*line)) {
      errors << "grimstay: the caller's line at 127.0.0.1 port " << command.connectport
             << " closed at once; nothing was loaded\n";
      return 2;
    }
    socket = *line;
  } else if (drop.ok() && drop->line.socket) {
    if (!isopensocket(drop->line.handle)) {
      errors << "grimstay: DOOR32.SYS says comm type 2, but its line 2 names no open socket";
      // A negative handle is left out of the message; 7 would add "(handle 7)".
      if (drop->line.handle >= 0) errors << " (handle " << drop->line.handle << ")";
      errors << "; nothing was loaded\n";
      return 2;
    }
    socket = drop->line.handle;
  }
  const std::unique_ptr<Console> console = opencallersline(socket);
  SystemClock clock;
  Random random;
  Session session(*console, clock, random, files, errors);
  session.sysoplevel = command.sysoplevel;
  // Node 0 on the command line counts as not given: the drop file's node is used then, or 0 if it
  // could not be read.
  session.node = command.node != 0 ? command.node : drop.ok() ? drop->node : 0;
  return runvisit(session, drop, command.format);
}

}  // namespace grimstay
