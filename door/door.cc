#include "door/door.h"

#include <optional>

#include "common/log.h"
#include "door/check.h"
#include "door/options.h"
#include "door/visit.h"
#include "dropfile/dropfile.h"
#include "platform/clock.h"
#include "platform/line.h"
#include "platform/lines.h"
#include "platform/random.h"
#include "platform/signals.h"
#include "platform/socketline.h"
#include "platform/textout.h"

namespace grimstay {

int rundoor(int argc, const char* const* argv, FileSystem& files) {
  DescriptorOut out(1);
  DescriptorOut standarderror(2);
  SystemClock clock;
  OperatorOut errors(standarderror, files, clock, "grimstay", joinpath(files.currentdirectory().value_or(""), kerrfile));
  // Until the caller's line is known it is standard input and output.
  errors.setcallersline(errorsoncallersline(std::nullopt));
  StringOut mistake;
  const CommandLine command = parsecommandline(argc, argv, out, mistake);
  if (!errorsoncallersline(std::nullopt)) {
    standarderror << mistake.str();
  } else if (!mistake.str().empty()) {
    // Only the line that names the mistake: the usage after it is for a
    // terminal of the operator's, which --help serves.
    errors << mistake.str().substr(0, mistake.str().find('\n') + 1);
  }
  if (command.exitstatus) return *command.exitstatus;
  if (command.check) return checkvisit(command, files, out);
  catchhangupsignals();
  // The drop file is read before the console exists: a DOOR32.SYS may name
  // the socket that is the caller's line.
  const Result<DropFile> drop = readdropfile(files, command.path, command.format);
  const int node = command.node != 0 ? command.node : drop.ok() ? drop->node : 0;
  errors.setnode(node);
  std::optional<int> socket;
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
    const std::optional<int> handle = drop->line.handle;
    if (!handle || !isopensocket(*handle)) {
      errors << "grimstay: DOOR32.SYS says comm type 2, but its line 2 names no open socket";
      if (handle) errors << " (handle " << *handle << ")";
      errors << "; nothing was loaded\n";
      return 2;
    }
    socket = *handle;
  }
  errors.setcallersline(errorsoncallersline(socket));
  const std::unique_ptr<Console> console = opencallersline(socket);
  Random random;
  Session session(*console, clock, random, files, errors);
  errors.uselog(session.log);
  session.sysoplevel = command.sysoplevel;
  session.node = node;
  return runvisit(session, drop, command.format);
}

}  // namespace grimstay
