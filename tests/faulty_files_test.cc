// The fault file system's failing reads: the one numbered fails with an I/O
// error that is no "not found", and, when the fault stays, so does every
// later read of that path and of no other.
#include <gtest/gtest.h>

#include "tests/support/faulty_files.h"
#include "tests/support/memory_files.h"

namespace grimstay {
namespace {

struct ReadCase {
  const char* name;
  bool stays;
  std::vector<bool> fails;  // reads 1 to 5: a, mode of b, a, list of /d, a
};

class FailingRead : public testing::TestWithParam<ReadCase> {};

TEST_P(FailingRead, FailsWithAnIOErrorAsNumbered) {
  MemoryFileSystem disk;
  disk.put("/d/a", "A");
  disk.put("/d/b", "B");
  FaultyFileSystem files(disk);
  files.readfailat = 3;
  files.readfaultstays = GetParam().stays;
  const Status reads[] = {files.readraw("/d/a", 9).status(), files.filemode("/d/b").status(),
                          files.readraw("/d/a", 9).status(), files.listdirectory("/d").status(),
                          files.opentext("/d/a").status()};
  for (std::size_t i = 0; i < std::size(reads); ++i) {
    EXPECT_EQ(!reads[i].ok(), GetParam().fails[i]) << "read " << i + 1;
    if (!reads[i].ok()) {
      EXPECT_FALSE(reads[i].isnotfound());
      EXPECT_EQ(reads[i].reason(), "Input/output error");
    }
  }
  EXPECT_EQ(files.reads(), 5);
  EXPECT_EQ(files.log()[1], "read /d/a FAILED") << "a mode asked is logged only when it fails";
}

INSTANTIATE_TEST_SUITE_P(Faults, FailingRead,
                         testing::Values(ReadCase{"Once", false, {false, false, true, false, false}},
                                         ReadCase{"Staying", true, {false, false, true, false, true}}),
                         [](const testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace grimstay
