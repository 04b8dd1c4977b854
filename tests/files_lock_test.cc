// The host's locks and replacing renames, as the nodes of one game rely on
// them: each open of a lock file holds its own lock, so two opens in one
// process stand for two nodes.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "platform/files.h"
#include "tests/support/tempdir.h"

namespace grimstay {
namespace {

class HostLocks : public testing::Test {
 protected:
  std::unique_ptr<FileLock> lock(LockMode mode) {
    auto held = files.lockfile(path, mode, files.newfilemode());
    EXPECT_TRUE(held.ok()) << held.status().message();
    return held.ok() ? std::move(*held) : nullptr;
  }
  // True when another node could take the exclusive lock now.
  bool free() {
    auto tried = files.trylockfile(path);
    EXPECT_TRUE(tried.ok()) << tried.status().message();
    return tried.ok() && *tried != nullptr;
  }

  TempDir dir;
  SystemFileSystem files;
  const std::string path = dir.file("grimstay.lock");
};

TEST_F(HostLocks, AnExclusiveLockShutsOutOthersUntilItIsGivenUp) {
  auto held = lock(LockMode::exclusive);
  EXPECT_FALSE(free());
  held.reset();
  EXPECT_TRUE(free());
}

TEST_F(HostLocks, SharedLocksGoTogetherButShutOutAnExclusiveOne) {
  auto first = lock(LockMode::shared);
  auto second = lock(LockMode::shared);
  EXPECT_FALSE(free());
  first.reset();
  EXPECT_FALSE(free());
  second.reset();
  EXPECT_TRUE(free());
}

TEST_F(HostLocks, TheCountAtTheStartOfTheLockFileStaysReadableWhileItIsLocked) {
  auto held = lock(LockMode::exclusive);
  ASSERT_TRUE(held->setcontents("00000042").ok());
  // Another node reads the count without a lock.
  auto count = files.readraw(path, 8);
  ASSERT_TRUE(count.ok()) << count.status().message();
  EXPECT_EQ(*count, "00000042");
  ASSERT_TRUE(held->setcontents("00000043").ok());
  EXPECT_EQ(files.readraw(path, 8).value_or(""), "00000043");
}

TEST_F(HostLocks, AMarkIsHeldForAsLongAsItsLockLives) {
  const std::string mark = dir.file("visit.1");
  auto held = files.markfile(mark, files.newfilemode());
  ASSERT_TRUE(held.ok()) << held.status().message();
  auto tried = files.trylockfile(mark);
  ASSERT_TRUE(tried.ok());
  EXPECT_EQ(*tried, nullptr);
  held->reset();
  tried = files.trylockfile(mark);
  ASSERT_TRUE(tried.ok());
  EXPECT_NE(*tried, nullptr);
}

TEST_F(HostLocks, AMissingFileOrFolderIsNotFound) {
  EXPECT_TRUE(files.trylockfile(dir.file("none")).status().isnotfound());
  EXPECT_TRUE(files.lockfile(dir.file("none/grimstay.lock"), LockMode::shared, files.newfilemode())
                  .status()
                  .isnotfound());
}

TEST(HostReplace, ANewVersionReplacesAFileAnotherNodeIsReading) {
  TempDir dir;
  SystemFileSystem files;
  const std::string name = dir.file("players.gs");
  writebytes(name, "old");
  writebytes(dir.file("players.gs.new"), "new");
  auto reader = files.opentext(name);
  ASSERT_TRUE(reader.ok()) << reader.status().message();
  // The other node reads a moment longer, then lets go; on Windows the
  // rename waits for that.
  std::thread othernode([file = std::move(*reader)]() mutable {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(file->get(), 'o') << "the reader sees the version it opened";
    file.reset();
  });
  const Status replaced = files.replacefile(dir.file("players.gs.new"), name);
  othernode.join();
  ASSERT_TRUE(replaced.ok()) << replaced.message();
  EXPECT_EQ(readbytes(name), "new");
}

}  // namespace
}  // namespace grimstay
