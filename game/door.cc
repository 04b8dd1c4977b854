#include "game/door.h"

#include <optional>

#include "dropfile/dropfile.h"
#include "game/options.h"
#include "game/visit.h"
#include "platform/clock.h"
#include "platform/posix_console.h"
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
  int infd = 0;
  int outfd = 1;
  InputProtocol protocol = InputProtocol::plain;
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
    infd = outfd = *line;
    protocol = InputProtocol::telnet;
  } else if (drop.ok() && drop->line.socket) {
    const std::optional<int> handle = drop->line.handle;
    if (!handle || !isopensocket(*handle)) {
      errors << "grimstay: DOOR32.SYS says comm type 2, but its line 2 names no open socket";
      if (handle) errors << " (handle " << *handle << ")";
      errors << "; nothing was loaded\n";
      return 2;
    }
    infd = outfd = *handle;
    protocol = InputProtocol::telnet;
  }
  PosixConsole console(infd, outfd, protocol);
  SystemClock clock;
  Random random;
  Session session(console, clock, random, files, errors);
  session.sysoplevel = command.sysoplevel;
  session.node = command.node != 0 ? command.node : drop.ok() ? drop->node : 0;
  return runvisit(session, drop, command.format);
}

}  // namespace grimstay
