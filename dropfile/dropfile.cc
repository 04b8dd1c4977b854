#include "dropfile/dropfile.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace grimstay {
namespace {

// A DOS text file may end in Ctrl-Z; nothing from there on belongs to it.
std::string_view beforectrlz(std::string_view bytes) { return bytes.substr(0, bytes.find('\x1a')); }

bool equalsignoringcase(std::string_view text, std::string_view upper) {
  return text.size() == upper.size() && std::equal(text.begin(), text.end(), upper.begin(), [](char a, char b) {
           return (a >= 'a' && a <= 'z' ? static_cast<char>(a - 'a' + 'A') : a) == b;
         });
}

// A descriptor as DOOR32.SYS writes it: decimal digits, blanks around them
// allowed. Anything else, or a number too large for a descriptor, is none.
std::optional<int> handleof(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return std::nullopt;
  const std::size_t last = text.find_last_not_of(" \t");
  long long value = 0;
  for (char c : text.substr(first, last - first + 1)) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
    if (value > INT_MAX) return std::nullopt;
  }
  return static_cast<int>(value);
}

bool isminusone(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return false;
  return text.substr(first, text.find_last_not_of(" \t") - first + 1) == "-1";
}

// A node number as a drop file writes it; 0 for anything that is none.
int nodeof(std::string_view line) {
  const std::int16_t node = toint16(line);
  return node > 0 ? node : 0;
}

}  // namespace

const char* formatname(DropFormat format) {
  switch (format) {
    case DropFormat::chain: return "chain";
    case DropFormat::doorsys: return "doorsys";
    case DropFormat::door32: return "door32";
    case DropFormat::dorinfo: return "dorinfo";
  }
  return "chain";
}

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
  std::memset(info.alias, 0, sizeof info.alias);
  // copy_n, not memcpy: a line the file does not reach has no data pointer.
  std::copy_n(name.data(), size, info.alias);
}

DoorInfo parsechain(std::string_view bytes) {
  DoorInfo info;
  setalias(info, dropfileline(bytes, 2));
  info.sl = toint16(dropfileline(bytes, 11));
  info.ansi = toint16(dropfileline(bytes, 14));
  return info;
}

DropFile parsedoorsys(std::string_view bytes) {
  bytes = beforectrlz(bytes);
  DropFile drop;
  std::string_view alias = dropfileline(bytes, 36);
  setalias(drop.info, alias.empty() ? dropfileline(bytes, 10) : alias);
  drop.info.sl = toint16(dropfileline(bytes, 15));
  drop.info.ansi = equalsignoringcase(dropfileline(bytes, 20), "GR") ? 1 : 0;
  drop.node = nodeof(dropfileline(bytes, 4));
  return drop;
}

DropFile parsedoor32(std::string_view bytes) {
  bytes = beforectrlz(bytes);
  DropFile drop;
  // Comm type 2 is a telnet socket, but a handle of -1 names none: a BBS
  // that runs the door on a terminal writes it so, and the caller is on
  // standard input and output.
  const std::string_view handle = dropfileline(bytes, 2);
  if (toint16(dropfileline(bytes, 1)) == 2 && !isminusone(handle)) {
    drop.line.socket = true;
    drop.line.handle = handleof(handle);
  }
  std::string_view alias = dropfileline(bytes, 7);
  setalias(drop.info, alias.empty() ? dropfileline(bytes, 6) : alias);
  drop.info.sl = toint16(dropfileline(bytes, 8));
  drop.info.ansi = toint16(dropfileline(bytes, 10));
  drop.node = nodeof(dropfileline(bytes, 11));
  return drop;
}

DoorInfo parsedorinfo(std::string_view bytes) {
  bytes = beforectrlz(bytes);
  DoorInfo info;
  std::string name(dropfileline(bytes, 7));
  std::string_view last = dropfileline(bytes, 8);
  if (!last.empty()) name.append(" ").append(last);
  setalias(info, name);
  info.ansi = toint16(dropfileline(bytes, 10));
  info.sl = toint16(dropfileline(bytes, 11));
  return info;
}

Result<DoorInfo> readdoorfile(FileSystem& files, const std::string& path) {
  auto bytes = files.readraw(path, DOORBUFSIZE);
  if (!bytes.ok()) return bytes.status();
  return parsechain(*bytes);
}

Result<DropFile> readdropfile(FileSystem& files, const char* path, DropFormat format) {
  if (path == nullptr) return Status::error("the drop file", "the command line names none");
  if (format == DropFormat::chain) {
    auto info = readdoorfile(files, path);
    if (!info.ok()) return info.status();
    return DropFile{*info, DoorLine{}};
  }
  auto bytes = files.readraw(path, kdropfilebufsize);
  if (!bytes.ok()) return bytes.status();
  if (format == DropFormat::door32) return parsedoor32(*bytes);
  if (format == DropFormat::doorsys) return parsedoorsys(*bytes);
  return DropFile{parsedorinfo(*bytes), DoorLine{}};
}

}  // namespace grimstay
