/*
 * Converts records to and from their file images by walking a table of fields, so one pair of
 * templates serves all three record types. Each table entry gives a field's type, its place in the
 * image and access to the member. The tables must agree with the size constants, which set the
 * length of the scratch image in decodefields.
 */
#include "common/records.h"

#include <cstring>
#include <iterator>

#include "common/fields.h"

namespace grimstay {
namespace {

template <typename Record, std::size_t N>
void encodefields(const Record& r, const Field<Record> (&fields)[N], unsigned char* out) {
  for (const Field<Record>& f : fields) {
    if (f.type == FieldType::text) {
      std::memcpy(out + f.offset, f.textof(r), f.size);
      continue;
    }
    // Made unsigned first, so that a negative value splits into plain bytes: -2 is 0xfffe and is
    // stored as fe, ff.
    const auto raw = static_cast<std::uint16_t>(f.of(r));
    out[f.offset] = static_cast<unsigned char>(raw & 0xff);
    out[f.offset + 1] = static_cast<unsigned char>(raw >> 8);
  }
}

// Reads `size` bytes of an image (fewer for a cut-short record) over the
// record: the fields past the end keep their values.
template <typename Record, std::size_t N, std::size_t Size>
void decodefields(Record& r, const Field<Record> (&fields)[N], const unsigned char* in, std::size_t size) {
  unsigned char image[Size];
  // The current values fill the image first, so bytes the input lacks keep them: 3 bytes for a
  // SQUEL replace only decision and the low byte of player.
  encodefields(r, fields, image);
  std::memcpy(image, in, size < Size ? size : Size);
  for (const Field<Record>& f : fields) {
    if (f.type == FieldType::text) {
      std::memcpy(f.textof(r), image + f.offset, f.size);
    } else {
      f.of(r) = static_cast<std::int16_t>(image[f.offset] | (image[f.offset + 1] << 8));
    }
  }
}

}  // namespace

void encode(const PLAYER& r, unsigned char* out) { encodefields(r, kplayerfields, out); }
void encode(const OBJECT& r, unsigned char* out) { encodefields(r, kobjectfields, out); }
void encode(const SQUEL& r, unsigned char* out) { encodefields(r, ksquelfields, out); }

void decode(PLAYER& r, const unsigned char* in, std::size_t size) {
  decodefields<PLAYER, std::size(kplayerfields), kplayersize>(r, kplayerfields, in, size);
}
void decode(OBJECT& r, const unsigned char* in, std::size_t size) {
  decodefields<OBJECT, std::size(kobjectfields), kobjectsize>(r, kobjectfields, in, size);
}
void decode(SQUEL& r, const unsigned char* in, std::size_t size) {
  decodefields<SQUEL, std::size(ksquelfields), ksquelsize>(r, ksquelfields, in, size);
}

}  // namespace grimstay
