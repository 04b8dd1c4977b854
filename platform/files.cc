#include "platform/files.h"

#include <string>
#include <vector>

namespace grimstay {
namespace {

std::string directoryof(const std::string& path) {
  auto slash = path.find_last_of(kseparators);
  if (slash == std::string::npos) return ".";
  if (slash == 0) return path.substr(0, 1);
  return path.substr(0, slash);
}

}  // namespace

bool isabsolutepath(std::string_view path) {
  if (!path.empty() && kseparators.find(path.front()) != std::string_view::npos) return true;
  // A drive letter and a separator: C:\grim (a drive letter alone, C:grim,
  // is relative to that drive's working directory).
  return kdriveletters && path.size() >= 3 && path[1] == ':' && kseparators.find(path[2]) != std::string_view::npos;
}

std::string joinpath(const std::string& directory, std::string_view name) {
  if (directory.empty()) return std::string(name);
  if (kseparators.find(directory.back()) != std::string_view::npos) return directory + std::string(name);
  return directory + kseparator + std::string(name);
}

Result<std::string> writetemporary(FileSystem& files, const NewFile& file, const std::optional<FileMode>& newmode) {
  auto temp = files.createtemporary(file.name + ".");
  if (!temp.ok()) return temp.status().about(file.name);
  WritableFile& written = **temp;
  const std::string name = written.name();
  std::optional<FileMode> mode = newmode;
  if (auto old = files.filemode(file.name); old.ok()) mode = *old;
  Status step;
  if (mode) step = written.setmode(*mode);
  if (step.ok()) step = written.append(file.bytes);
  if (step.ok()) step = written.sync();
  if (step.ok()) step = written.close();
  if (step.ok()) return name;
  temp->reset();
  // A temporary that cannot be removed is only litter beside the data files.
  files.removefile(name).ignore();
  return step.about(file.name);
}

Status replacefiles(FileSystem& files, std::span<const NewFile> newfiles, const std::optional<FileMode>& newmode) {
  std::vector<std::string> temps;  // written and not yet renamed
  Status error;
  for (const NewFile& file : newfiles) {
    auto temp = writetemporary(files, file, newmode);
    if (!temp.ok()) {
      error = temp.status();
      break;
    }
    temps.push_back(*temp);
  }
  for (std::size_t i = 0; error.ok() && i < newfiles.size(); ++i) {
    if (Status renamed = files.replacefile(temps[i], newfiles[i].name); !renamed.ok()) {
      error = renamed.about(newfiles[i].name);
    } else {
      temps[i].clear();
    }
  }
  for (const std::string& temp : temps) {
    // A temporary that cannot be removed is only litter beside the data files.
    if (!temp.empty()) files.removefile(temp).ignore();
  }
  // Until the directory is flushed a power cut may undo the renames.
  if (error.ok() && !newfiles.empty()) error = files.syncdirectory(directoryof(newfiles.front().name));
  return error;
}

}  // namespace grimstay
