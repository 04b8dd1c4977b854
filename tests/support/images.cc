/*
 * Converts between single records and their places in the byte image of a data file, using the
 * encode and decode functions of the records. The templates do the offset arithmetic for a record
 * size fixed at compile time, and the named functions choose the type, the size and the number of
 * the first record. Tests can thus read or change one record of an image, or turn three images
 * back into tables.
 */
#include "tests/support/images.h"

namespace grimstay {
namespace {

template <typename Record, std::size_t Size>
Record recordat(const std::string& image, int index) {
  const std::size_t at = static_cast<std::size_t>(index) * Size;
  // The check avoids substr throwing when the record starts beyond the end. With a Size of 10 and
  // 25 bytes of image, index 2 takes 5 bytes and gains 5 zeros, and index 3 is all zeros.
  std::string bytes = at < image.size() ? image.substr(at, Size) : "";
  bytes.resize(Size, '\0');
  Record r{};
  decode(r, reinterpret_cast<const unsigned char*>(bytes.data()), Size);
  return r;
}

template <typename Record, std::size_t Size>
void putrecord(std::string& image, int index, const Record& r) {
  // Writes in place and never grows the image, which must already hold the whole record.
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
// Objects and squeals are numbered from 1 but stored from offset 0, so object 1 is the first
// record. Player slots start at 0 and need no shift.
OBJECT objectat(const std::string& image, int number) { return recordat<OBJECT, kobjectsize>(image, number - 1); }
SQUEL squelat(const std::string& image, int number) { return recordat<SQUEL, ksquelsize>(image, number - 1); }
void putplayer(std::string& image, int slot, const PLAYER& p) { putrecord<PLAYER, kplayersize>(image, slot, p); }
void putobject(std::string& image, int number, const OBJECT& o) {
  putrecord<OBJECT, kobjectsize>(image, number - 1, o);
}

Tables tablesof(const std::string& players, const std::string& objects, const std::string& squels) {
  Tables t;
  for (int slot = 0; slot < kslotcount; ++slot) t.player[slot] = playerat(players, slot);
  // Entry 0 has no record in the file, and asking for it would give index -1.
  for (int number = 1; number < kobjectcount; ++number) t.object[number] = objectat(objects, number);
  for (int number = 1; number < knarkcount; ++number) t.nark[number] = squelat(squels, number);
  return t;
}

std::string imageof(const PLAYER& p) { return imageofrecord<PLAYER, kplayersize>(p); }
std::string imageof(const SQUEL& q) { return imageofrecord<SQUEL, ksquelsize>(q); }

}  // namespace grimstay
