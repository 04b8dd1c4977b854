/*
 * Finds control bytes in names or overwrites them with kcontrolstandin, one byte for one, so
 * lengths never change.
 */
#include "common/names.h"

namespace grimstay {

std::optional<unsigned char> firstcontrol(std::string_view text) {
  for (char c : text) {
    if (iscontrol(c)) return static_cast<unsigned char>(c);
  }
  return std::nullopt;
}

std::string cleanname(std::string_view text) {
  std::string clean(text);
  for (char& c : clean) {
    if (iscontrol(c)) c = kcontrolstandin;
  }
  return clean;
}

bool cleanfield(char* field, std::size_t size) {
  bool cleaned = false;
  // The size test comes first, so an array without a NUL is not read past its end.
  for (std::size_t i = 0; i < size && field[i] != '\0'; ++i) {
    if (iscontrol(field[i])) {
      field[i] = kcontrolstandin;
      cleaned = true;
    }
  }
  return cleaned;
}

}  // namespace grimstay
