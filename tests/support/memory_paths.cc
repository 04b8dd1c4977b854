/*
 * Works on path strings and bytes alone: paths are split and joined again part by part, and a
 * reader hands out bytes until the end or a Ctrl-Z.
 */
#include "tests/support/memory_paths.h"

#include <cerrno>
#include <cstring>

namespace grimstay {

std::string parentof(const std::string& path) {
  auto slash = path.rfind('/');
  return slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
}

std::string normalpath(const std::string& path) {
  std::string out;
  std::size_t at = 0;
  while (at <= path.size()) {
    std::size_t end = path.find_first_of(kseparators, at);
    if (end == std::string::npos) end = path.size();
    std::string part = path.substr(at, end - at);
    if (part == "..") {
      // Drops the last part, so "/a/b" becomes "/a"; with nothing left to drop, ".." stays at the
      // root.
      out = out.substr(0, out.empty() ? 0 : out.rfind('/'));
    } else if (!part.empty() && part != ".") {
      out += "/" + part;
    }
    at = end + 1;
  }
  return out.empty() ? "/" : out;
}

Status memoryfailure(const std::string& what, int error) {
  return error == ENOENT ? Status::notfound(what, std::strerror(error)) : Status::error(what, std::strerror(error));
}

int BytesTextFile::get() {
  while (at_ < bytes_.size()) {
    char c = bytes_[at_++];
    if (c == 26) {
      // Moving to the end makes later calls return -1 too.
      at_ = bytes_.size();
      break;
    }
    if (c != '\r') return static_cast<unsigned char>(c);
  }
  return -1;
}

}  // namespace grimstay
