#include "tests/support/images.h"

namespace grimstay {
namespace {

template <typename Record, std::size_t Size>
Record recordat(const std::string& image, int index) {
  Record r{};
  decode(r, reinterpret_cast<const unsigned char*>(image.data()) + index * Size, Size);
  return r;
}

template <typename Record, std::size_t Size>
void putrecord(std::string& image, int index, const Record& r) {
  encode(r, reinterpret_cast<unsigned char*>(image.data()) + index * Size);
}

template <typename Record, std::size_t Size>
std::string imageofrecord(const Record& r) {
  std::string bytes(Size, '\0');
  encode(r, reinterpret_cast<unsigned char*>(bytes.data()));
  return bytes;
}

}  // namespace

PLAYER playerat(const std::string& image, int slot) { return recordat<PLAYER, kplayersize>(image, slot); }
void putplayer(std::string& image, int slot, const PLAYER& p) { putrecord<PLAYER, kplayersize>(image, slot, p); }
OBJECT objectat(const std::string& image, int number) { return recordat<OBJECT, kobjectsize>(image, number - 1); }
void putobject(std::string& image, int number, const OBJECT& o) {
  putrecord<OBJECT, kobjectsize>(image, number - 1, o);
}
std::string imageof(const PLAYER& p) { return imageofrecord<PLAYER, kplayersize>(p); }
std::string imageof(const SQUEL& q) { return imageofrecord<SQUEL, ksquelsize>(q); }

}  // namespace grimstay
