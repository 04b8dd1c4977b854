// The benchmark's counting door: grimstay's program (door/door.h) on a
// SystemFileSystem wrapped in a CountingFileSystem, which notes how long every
// lock was waited for and held and every read of a data file.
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
#include "door/door.h"
#include "platform/files.h"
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
  grimstay::DescriptorOut errors(2);
  grimstay::SystemFileSystem posix;
  grimstay::bench::CountingFileSystem files(posix);
  const ReportAtExit reporting{files, report, errors};
  return grimstay::rundoor(argc, argv, files);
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
