// The benchmark's counting door: grimstay's main (game/grimstay_main.cc) with
// its PosixFileSystem wrapped in a CountingFileSystem, which notes how long
// every lock was waited for and held and every read of a data file.
//
//   bench_door [--report=PATH] [grimstay's options and arguments]
//
// --report, when it comes first, names the file where the events go, one
// line each, when the door exits (see bench/doorreport.h). The rest is
// grimstay's command line, read as grimstay reads it.
#include <string>
#include <string_view>
#include <vector>

#include "bench/counting_files.h"
#include "dropfile/dropfile.h"
#include "game/options.h"
#include "game/visit.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/posix_console.h"
#include "platform/random.h"
#include "platform/signals.h"
#include "platform/socketline.h"
#include "platform/textout.h"

namespace {

// Writes the report however main returns.
struct ReportAtExit {
  const grimstay::bench::CountingFileSystem& files;
  std::string path;
  grimstay::DescriptorOut& errors;
  ~ReportAtExit() {
    if (!path.empty() && !files.writereport(path)) errors << "bench_door: cannot write the report " << path << "\n";
  }
};

int door(int argc, char** argv, const std::string& report) {
  using namespace grimstay;
  DescriptorOut out(1);
  DescriptorOut errors(2);
  PosixFileSystem posix;
  bench::CountingFileSystem files(posix);
  const ReportAtExit reporting{files, report, errors};
  const CommandLine command = parsecommandline(argc, argv, out, errors);
  if (command.exitstatus) return *command.exitstatus;
  catchhangupsignals();
  // From here on as in grimstay's main.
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
    if (!isopensocket(drop->line.handle)) {
      errors << "grimstay: DOOR32.SYS says comm type 2, but its line 2 names no open socket";
      if (drop->line.handle >= 0) errors << " (handle " << drop->line.handle << ")";
      errors << "; nothing was loaded\n";
      return 2;
    }
    infd = outfd = drop->line.handle;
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

}  // namespace

int main(int argc, char** argv) {
  constexpr std::string_view reportoption = "--report=";
  std::string report;
  std::vector<char*> args(argv, argv + argc);
  if (args.size() > 1 && std::string_view(args[1]).starts_with(reportoption)) {
    report = args[1] + reportoption.size();
    args.erase(args.begin() + 1);
  }
  args.push_back(nullptr);
  return door(static_cast<int>(args.size()) - 1, args.data(), report);
}
