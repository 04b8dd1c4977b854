#include "common/records.h"

#include <cstring>

namespace grimstay {
namespace {

// Walks a record image field by field, in either direction.
class Image {
 public:
  explicit Image(unsigned char* bytes) : bytes_(bytes) {}
  void put(std::int16_t value) {
    auto raw = static_cast<std::uint16_t>(value);
    bytes_[at_++] = static_cast<unsigned char>(raw & 0xff);
    bytes_[at_++] = static_cast<unsigned char>(raw >> 8);
  }
  void put(const char* text, std::size_t size) {
    std::memcpy(bytes_ + at_, text, size);
    at_ += size;
  }
  void get(std::int16_t& value) {
    value = static_cast<std::int16_t>(bytes_[at_] | (bytes_[at_ + 1] << 8));
    at_ += 2;
  }
  void get(char* text, std::size_t size) {
    std::memcpy(text, bytes_ + at_, size);
    at_ += size;
  }

 private:
  unsigned char* bytes_;
  std::size_t at_ = 0;
};

template <typename Io>
void fields(PLAYER& r, Io& io) {
  for (std::int16_t* f : {&r.location, &r.target, &r.kills, &r.weop, &r.defs, &r.status, &r.moves,
                          &r.day, &r.stop, &r.used}) {
    io.get(*f);
  }
  io.get(r.playername, sizeof r.playername);
}

template <typename Io>
void fields(OBJECT& r, Io& io) {
  io.get(r.location);
  io.get(r.select);
  io.get(r.objname, sizeof r.objname);
  io.get(r.type);
  io.get(r.ID);
}

template <typename Io>
void fields(SQUEL& r, Io& io) {
  io.get(r.decision);
  io.get(r.player);
  io.get(r.location);
}

template <typename Record, std::size_t Size>
void decodeover(Record& record, const unsigned char* in, std::size_t size) {
  unsigned char image[Size];
  encode(record, image);
  std::memcpy(image, in, size < Size ? size : Size);
  Image from(image);
  fields(record, from);
}

}  // namespace

void encode(const PLAYER& r, unsigned char* out) {
  Image to(out);
  for (std::int16_t f : {r.location, r.target, r.kills, r.weop, r.defs, r.status, r.moves, r.day,
                         r.stop, r.used}) {
    to.put(f);
  }
  to.put(r.playername, sizeof r.playername);
}

void encode(const OBJECT& r, unsigned char* out) {
  Image to(out);
  to.put(r.location);
  to.put(r.select);
  to.put(r.objname, sizeof r.objname);
  to.put(r.type);
  to.put(r.ID);
}

void encode(const SQUEL& r, unsigned char* out) {
  Image to(out);
  to.put(r.decision);
  to.put(r.player);
  to.put(r.location);
}

void decode(PLAYER& r, const unsigned char* in, std::size_t size) {
  decodeover<PLAYER, kplayersize>(r, in, size);
}
void decode(OBJECT& r, const unsigned char* in, std::size_t size) {
  decodeover<OBJECT, kobjectsize>(r, in, size);
}
void decode(SQUEL& r, const unsigned char* in, std::size_t size) {
  decodeover<SQUEL, ksquelsize>(r, in, size);
}

}  // namespace grimstay
