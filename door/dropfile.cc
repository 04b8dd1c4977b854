/*
 * Cuts a drop file's bytes into numbered lines and fills DoorInfo from three of them; readdoorfile
 * reads the file and replaces info only once the read has succeeded.
 */
#include "door/dropfile.h"

#include <algorithm>
#include <cstring>

namespace grimstay {

std::string_view dropfileline(std::string_view bytes, int number) {
  std::size_t start = 0;
  for (int line = 1;; ++line) {
    if (start >= bytes.size()) return {};
    std::size_t end = bytes.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = bytes.size();
    if (line == number) return bytes.substr(start, end - start);
    if (end == bytes.size()) return {};
    start = end + 1;
    if (bytes[end] == '\r' && start < bytes.size() && bytes[start] == '\n') ++start;
  }
}

void setalias(DoorInfo& info, std::string_view name) {
  std::size_t size = std::min(name.size(), sizeof info.alias - 1);
  // Clearing first leaves a zero after the text, even at the longest cut.
  std::memset(info.alias, 0, sizeof info.alias);
  std::memcpy(info.alias, name.data(), size);
}

DoorInfo parsechain(std::string_view bytes) {
  DoorInfo info;
  setalias(info, dropfileline(bytes, 2));
  info.sl = toint16(dropfileline(bytes, 11));
  info.ansi = toint16(dropfileline(bytes, 14));
  return info;
}

int readdoorfile(FileSystem& files, const std::string& path, DoorInfo& info) {
  auto bytes = files.readraw(path, DOORBUFSIZE);
  if (!bytes) return -1;
  info = parsechain(*bytes);
  return 0;
}

}  // namespace grimstay
