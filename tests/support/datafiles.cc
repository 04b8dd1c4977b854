/*
 * Fills game tables with values computed from a version number, puts them into the data files, and
 * checks what a directory holds afterwards. The tables reach the disk in two ways: writedatafiles
 * writes the images straight to the files, while commitrecords goes through the store's
 * transaction. InDirectory changes the working directory of the whole process, so its effect
 * reaches every relative path used while it lives.
 */
#include "tests/support/datafiles.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <iterator>
#include <filesystem>
#include <stdexcept>

#include "common/store.h"
#include "tests/support/tempdir.h"

namespace grimstay {

Tables sampletables(int version) {
  Tables t;
  for (int slot = 0; slot < kslotcount; ++slot) {
    PLAYER& p = t.player[slot];
    // The remainder keeps rooms within 1 to 99: slot 2 of version 1 gives 1 + 15 % 99 = 16.
    p.location = static_cast<std::int16_t>(1 + (slot * 7 + version) % 99);
    p.target = static_cast<std::int16_t>((slot + 1) % ktakeableslots);
    p.kills = static_cast<std::int16_t>(version * 100 + slot);
    p.status = 1;
    p.moves = static_cast<std::int16_t>(50 - version);
    p.day = 3;
    p.used = slot < 12 ? 1 : 0;
    std::string name = slot < 12 ? "Player " + std::to_string(slot) : "";
    // The extra byte copies the NUL. The longest name, "Player 11", ends well before byte 70,
    // which is set next.
    std::memcpy(p.playername, name.c_str(), name.size() + 1);
    p.playername[70] = static_cast<char>('a' + version % 26);  // after the NUL
  }
  for (int i = 1; i < kobjectcount; ++i) {
    OBJECT& o = t.object[i];
    o.location = static_cast<std::int16_t>((i + version) % 97);
    std::strcpy(o.objname, i < 100 ? "knife" : "shield");
    o.objname[25] = static_cast<char>(version);
    o.type = i < 100 ? 0 : 1;
    o.ID = static_cast<std::int16_t>(1 + i % 4);
  }
  for (int i = 1; i < knarkcount; ++i) t.nark[i] = SQUEL{1, static_cast<std::int16_t>(i), static_cast<std::int16_t>(version + i)};
  return t;
}

Status commitrecords(Store& store, const Tables& to) {
  Tables view;
  return store.transact(view, [&](Tables& now) {
    // Rooms are not copied: no data file holds them.
    std::copy(std::begin(to.player), std::end(to.player), std::begin(now.player));
    std::copy(std::begin(to.object), std::end(to.object), std::begin(now.object));
    std::copy(std::begin(to.nark), std::end(to.nark), std::begin(now.nark));
  });
}

void writedatafiles(const std::string& directory, const Tables& t) {
  writebytes(directory + "/players.gs", playersimage(t));
  writebytes(directory + "/objects.gs", objectsimage(t));
  writebytes(directory + "/squel.gs", squelsimage(t));
}

std::string strayfiles(const std::string& directory, std::initializer_list<const char*> expected) {
  std::string stray;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    std::string name = entry.path().filename().string();
    if (std::none_of(expected.begin(), expected.end(), [&](const char* e) { return name == e; })) stray += name + " ";
  }
  return stray;
}

InDirectory::InDirectory(const std::string& path) : old_(std::filesystem::current_path().string()) {
  std::error_code error;
  std::filesystem::current_path(path, error);
  // A throwing constructor runs no destructor, and none is needed, as the directory has not
  // changed.
  if (error) throw std::runtime_error("cannot enter " + path);
}

InDirectory::~InDirectory() {
  std::error_code error;
  std::filesystem::current_path(old_, error);
  // A destructor must not throw, and going on in the wrong directory would misplace later files.
  if (error) std::terminate();
}

}  // namespace grimstay
