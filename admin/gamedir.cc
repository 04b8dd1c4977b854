#include "admin/gamedir.h"

#include "admin/text.h"
#include "common/filenames.h"

namespace grimstay {
namespace {

// The first line of path.gs as the door reads it: at most kpathcapacity
// characters, the line end included when it comes within them.
Result<std::string> readpathfile(FileSystem& files, const std::string& path) {
  auto opened = files.opentext(path);
  if (!opened.ok()) return opened.status();
  TextFile& file = **opened;
  std::string line;
  for (int c = file.get(); c != -1 && line.size() < kpathcapacity; c = file.get()) {
    line.push_back(static_cast<char>(c));
    if (c == '\n') break;
  }
  return line;
}

Status notsetup(const std::string& gamedir, const std::string& why) {
  return Status::error(gamedir, why + "; run initgs in " + shown(gamedir) + " to set up the game");
}

}  // namespace

Result<std::string> finddatadirectory(FileSystem& files, const std::string& gamedir) {
  // Messages name the game directory in full, also the working directory.
  const std::string named = gamedir.empty() ? files.currentdirectory().valueor(".") : gamedir;
  const std::string pathfile = joinpath(gamedir, kpathfile);
  auto line = readpathfile(files, pathfile);
  if (!line.ok() && !files.filemode(pathfile).ok()) return notsetup(named, shown(named) + " holds no path.gs");
  if (!line.ok()) {
    return Status::error(named, "path.gs in " + shown(named) + " cannot be read (" + line.status().reason() + ")");
  }
  const std::string& data = *line;
  if (data.empty()) return notsetup(named, "path.gs in " + shown(named) + " is empty");
  if (data.back() == '\n') {
    return Status::error(named, "path.gs in " + shown(named) +
                                    " ends in a line end, so the door cannot enter the directory it names; remove "
                                    "the line end (initgs writes path.gs without one)");
  }
  const std::string datadir = data.front() == kseparator ? data : joinpath(gamedir, data);
  if (!files.isdirectory(datadir)) {
    return notsetup(named, "path.gs in " + shown(named) + " names " + shown(datadir) + ", which is not a directory");
  }
  for (const char* file : {kplayersfile, kobjectsfile}) {
    const std::string path = joinpath(datadir, file);
    if (!files.filemode(path).ok() || files.isdirectory(path)) {
      return notsetup(named, "the data directory " + shown(datadir) + " holds no " + file);
    }
  }
  return datadir;
}

}  // namespace grimstay
