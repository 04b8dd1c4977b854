/*
 * Finds the data directory of a game by reading path.gs, resolving the path it holds and checking
 * that the directory and its player and object files are there. The checks run in that order and
 * the first failure ends the search. Failures that setting up the game would cure go through one
 * helper that adds the advice to run initgs.
 */
#include "admin/gamedir.h"

#include "admin/text.h"
#include "common/filenames.h"
#include "common/pathfile.h"

namespace grimstay {
namespace {

Status notsetup(const std::string& gamedir, const std::string& why) {
  return Status::error(gamedir, why + "; run initgs in " + shown(gamedir) + " to set up the game");
}

}  // namespace

Result<std::string> finddatadirectory(FileSystem& files, const std::string& gamedir) {
  // Messages name the game directory in full, also the working directory.
  const std::string named = gamedir.empty() ? files.currentdirectory().value_or(".") : gamedir;
  const std::string pathfile = joinpath(gamedir, kpathfile);
  auto line = readpathfile(files, pathfile);
  // Tested ahead of the general failure, which would otherwise report a missing path.gs without
  // the advice to run initgs.
  if (line.isnotfound()) return notsetup(named, shown(named) + " holds no path.gs");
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
  const std::string datadir = isabsolutepath(data) ? data : joinpath(gamedir, data);
  if (!files.isdirectory(datadir)) {
    return notsetup(named, "path.gs in " + shown(named) + " names " + shown(datadir) + ", which is not a directory");
  }
  for (const char* file : {kplayersfile, kobjectsfile}) {
    const std::string path = joinpath(datadir, file);
    // An error other than not-found passes here, so a file whose mode cannot be read is not
    // mistaken for a game never set up.
    auto there = files.filemode(path);
    if (there.isnotfound() || (there.ok() && files.isdirectory(path))) {
      return notsetup(named, "the data directory " + shown(datadir) + " holds no " + file);
    }
  }
  return datadir;
}

}  // namespace grimstay
