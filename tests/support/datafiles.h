#pragma once
#include <initializer_list>
#include <string>

#include "common/store.h"
#include "common/tables.h"

namespace grimstay {

// The tables of a game in progress, for tests of the data files: every
// record holds something, text arrays carry bytes after their NUL, and each
// version gives a different image of every file.
Tables sampletables(int version);

// One commit through the store that makes the data files hold the records of
// `to`: every file whose image differs is written, all of them or none.
Status commitrecords(Store& store, const Tables& to);

// Writes players.gs, objects.gs and squel.gs of the tables into a directory.
void writedatafiles(const std::string& directory, const Tables& tables);

// Names in a directory other than the given ones: temporaries left behind.
std::string strayfiles(const std::string& directory, std::initializer_list<const char*> expected);

// Makes a directory the working directory while it lives.
class InDirectory {
 public:
  explicit InDirectory(const std::string& path);
  ~InDirectory();
  InDirectory(const InDirectory&) = delete;
  InDirectory& operator=(const InDirectory&) = delete;

 private:
  std::string old_;
};

}  // namespace grimstay
