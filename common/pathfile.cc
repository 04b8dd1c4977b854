/*
 * Reads a file's first line character by character, up to the newline, the file's end or the
 * capacity; an empty file gives an empty string.
 */
#include "common/pathfile.h"

#include "common/filenames.h"

namespace grimstay {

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

}  // namespace grimstay
