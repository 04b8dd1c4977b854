/*
 * Builds the text of a door's drop file line by line, from a map that names only the lines of
 * interest.
 */
#include "tests/support/dropfiles.h"

namespace grimstay {

std::string droplines(int count, const std::map<int, std::string>& given, const std::string& end, Filler filler) {
  std::string bytes;
  for (int line = 1; line <= count; ++line) {
    const auto text = given.find(line);
    if (text != given.end()) {
      bytes += text->second;
    } else if (filler == Filler::zero) {
      bytes += '0';
    } else {
      bytes += 'x';
      bytes += std::to_string(line);
    }
    // The last line gets its ending too, and a count of 0 gives an empty string.
    bytes += end;
  }
  return bytes;
}

std::string chaindropfile(const std::string& name, int level, int ansi, const std::string& lineend) {
  return droplines(21, {{2, name}, {11, std::to_string(level)}, {14, std::to_string(ansi)}}, lineend);
}

}  // namespace grimstay
