// A rename behaves as on DOS, on the real disk and on the test double in
// memory alike: onto a name that exists it fails and replaces nothing
// (POSIX rename() would silently replace the file standing there).
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/files.h"
#include "tests/support/memory_files.h"
#include "tests/support/names.h"
#include "tests/support/tempdir.h"

namespace grimstay {
namespace {

// A file system to rename on, and a look at its files that does not go
// through the file system under test.
class Disk {
 public:
  virtual ~Disk() = default;
  virtual FileSystem& files() = 0;
  // The path of a name in the folder the test works in.
  virtual std::string path(const std::string& name) const = 0;
  virtual void put(const std::string& name, const std::string& bytes) = 0;
  virtual void makefolder(const std::string& name) = 0;
  // A file's bytes; nothing where no file is.
  virtual std::optional<std::string> bytes(const std::string& name) const = 0;
};

class RealDisk : public Disk {
 public:
  FileSystem& files() override { return files_; }
  std::string path(const std::string& name) const override { return dir_.file(name); }
  void put(const std::string& name, const std::string& bytes) override { writebytes(path(name), bytes); }
  void makefolder(const std::string& name) override { std::filesystem::create_directory(path(name)); }
  std::optional<std::string> bytes(const std::string& name) const override {
    if (!std::filesystem::is_regular_file(path(name))) return std::nullopt;
    return readbytes(path(name));
  }

 private:
  TempDir dir_;
  SystemFileSystem files_;
};

class MemoryDisk : public Disk {
 public:
  MemoryDisk() { files_.makedirectory("/bbs").ignore(); }  // a fresh disk: it cannot fail
  FileSystem& files() override { return files_; }
  std::string path(const std::string& name) const override { return "/bbs/" + name; }
  void put(const std::string& name, const std::string& bytes) override { files_.put(path(name), bytes); }
  void makefolder(const std::string& name) override { files_.makedirectory(path(name)).ignore(); }
  std::optional<std::string> bytes(const std::string& name) const override { return files_.get(path(name)); }

 private:
  MemoryFileSystem files_;
};

struct DiskCase {
  const char* what;
  std::function<std::unique_ptr<Disk>()> make;
};

void PrintTo(const DiskCase& c, std::ostream* out) { *out << c.what; }

class Rename : public testing::TestWithParam<DiskCase> {
 protected:
  std::unique_ptr<Disk> disk = GetParam().make();
  Status rename(const std::string& from, const std::string& to) {
    return disk->files().renamefile(disk->path(from), disk->path(to));
  }
};

TEST_P(Rename, OntoAnExistingFileFailsAndLeavesBothFilesAsTheyWere) {
  disk->put("players.gs", "the new image");
  disk->put("players.old", "the old image");
  const Status renamed = rename("players.gs", "players.old");
  EXPECT_FALSE(renamed.ok());
  EXPECT_EQ(renamed.what(), disk->path("players.gs"));
  EXPECT_NE(renamed.reason(), "");
  EXPECT_EQ(disk->bytes("players.gs"), "the new image");
  EXPECT_EQ(disk->bytes("players.old"), "the old image");
}

TEST_P(Rename, OntoAnExistingFolderFailsAndLeavesBoth) {
  disk->put("map1.gs", "MAP1");
  disk->makefolder("grimdir");
  EXPECT_FALSE(rename("map1.gs", "grimdir").ok());
  EXPECT_EQ(disk->bytes("map1.gs"), "MAP1");
  EXPECT_TRUE(disk->files().isdirectory(disk->path("grimdir")));
}

TEST_P(Rename, ToAFreeNameMovesTheFile) {
  disk->put("map1.gs", "MAP1");
  EXPECT_TRUE(rename("map1.gs", "map2.gs").ok());
  EXPECT_EQ(disk->bytes("map1.gs"), std::nullopt);
  EXPECT_EQ(disk->bytes("map2.gs"), "MAP1");
}

TEST_P(Rename, OfAMissingFileFailsAndMakesNothing) {
  EXPECT_FALSE(rename("missing.gs", "map2.gs").ok());
  EXPECT_EQ(disk->bytes("map2.gs"), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(Disks, Rename,
                         testing::Values(DiskCase{"posix", [] { return std::make_unique<RealDisk>(); }},
                                         DiskCase{"memory", [] { return std::make_unique<MemoryDisk>(); }}),
                         NamedByWhat());

}  // namespace
}  // namespace grimstay
