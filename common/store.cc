#include "common/store.h"

#include "common/filenames.h"

namespace grimstay {
namespace {

template <typename Record, std::size_t Size>
std::string image(const Record* records, int count) {
  std::string bytes(Size * static_cast<std::size_t>(count), '\0');
  auto* out = reinterpret_cast<unsigned char*>(bytes.data());
  for (int i = 0; i < count; ++i) encode(records[i], out + Size * static_cast<std::size_t>(i));
  return bytes;
}

template <typename Record, std::size_t Size>
bool load(FileSystem& files, const char* name, Record* records, int count) {
  auto bytes = files.readraw(name, Size * static_cast<std::size_t>(count));
  if (!bytes) return false;
  const auto* in = reinterpret_cast<const unsigned char*>(bytes->data());
  for (int i = 0; i < count; ++i) {
    std::size_t at = Size * static_cast<std::size_t>(i);
    if (at >= bytes->size()) break;
    decode(records[i], in + at, bytes->size() - at);
  }
  return true;
}

}  // namespace

std::string playersimage(const Tables& t) { return image<PLAYER, kplayersize>(t.player, kslotcount); }
std::string objectsimage(const Tables& t) {
  return image<OBJECT, kobjectsize>(t.object + 1, kobjectcount - 1);
}
std::string squelsimage(const Tables& t) { return image<SQUEL, ksquelsize>(t.nark + 1, knarkcount - 1); }

bool loadobjects(FileSystem& files, Tables& t) {
  return load<OBJECT, kobjectsize>(files, kobjectsfile, t.object + 1, kobjectcount - 1);
}

bool loadplayers(FileSystem& files, Tables& t) {
  return load<PLAYER, kplayersize>(files, kplayersfile, t.player, kslotcount);
}

std::optional<FileError> loadsquels(FileSystem& files, Tables& t) {
  if (load<SQUEL, ksquelsize>(files, ksquelfile, t.nark + 1, knarkcount - 1)) return std::nullopt;
  t.nark[1] = SQUEL{1, 0, t.player[0].location};
  t.nark[2] = SQUEL{2, 1, 55};
  t.nark[3] = SQUEL{2, 0, 78};
  t.nark[4] = SQUEL{1, 1, t.player[1].location};
  for (int i = 5; i < knarkcount; ++i) t.nark[i] = SQUEL{};
  NewFile file{ksquelfile, squelsimage(t)};
  return files.replacefiles({&file, 1});
}

std::optional<FileError> savetables(FileSystem& files, const Tables& t) {
  const NewFile saved[] = {
      {kplayersfile, playersimage(t)},
      {kobjectsfile, objectsimage(t)},
      {ksquelfile, squelsimage(t)},
  };
  return files.replacefiles(saved);
}

}  // namespace grimstay
