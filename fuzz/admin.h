#pragma once
// gsadmin on a game directory in memory, for the fuzz targets of its
// commands: /game holds path.gs, which names the data directory
// /game/grimdir.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "admin/command.h"
#include "platform/random.h"
#include "platform/textout.h"
#include "tests/support/memory_files.h"
#include "tests/support/scripted_console.h"

namespace grimstay {

inline constexpr const char* kadmindir = "/game/grimdir";

class AdminGame {
 public:
  AdminGame() { files.put("/game/path.gs", "/game/grimdir"); }

  // Puts a data file in place, or leaves it missing.
  void put(const std::string& name, const std::optional<std::string>& bytes) {
    if (bytes) files.put(pathof(name), *bytes);
  }
  std::optional<std::string> get(const std::string& name) const { return files.get(pathof(name)); }

  // Runs "gsadmin --dir /game ARGS..." and returns its exit status; out and
  // errors then hold what that run printed.
  int run(const std::vector<std::string>& args) {
    std::vector<std::string> words = {"gsadmin", "--dir", "/game"};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<const char*> argv;
    for (const std::string& word : words) argv.push_back(word.c_str());
    StringOut printed, complained;
    AdminServices services{files, clock, random, printed, complained};
    const int status = rungsadmin(static_cast<int>(argv.size()), argv.data(), services);
    out = printed.str();
    errors = complained.str();
    return status;
  }

  // Every file of the data directory by name, the log left out.
  std::map<std::string, std::string> datafiles() const {
    std::map<std::string, std::string> found;
    for (const std::string& path : files.filesin(kadmindir)) {
      const std::string name = path.substr(path.rfind('/') + 1);
      if (name != "grimstay.log") found[name] = *files.get(path);
    }
    return found;
  }

  static std::string pathof(const std::string& name) { return std::string(kadmindir) + "/" + name; }

  MemoryFileSystem files;
  FakeClock clock;
  Random random;
  std::string out, errors;
};

}  // namespace grimstay
