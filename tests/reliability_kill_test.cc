// A process killed outright (SIGKILL) at random moments while it saves over
// and over: each data file is always one whole image, never a torn one.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <random>

#include "common/store.h"
#include "tests/support/datafiles.h"
#include "tests/support/tempdir.h"

namespace grimstay {
namespace {

constexpr int kversions = 4;

// Forks a process that saves the versions of the sample tables in turn, for
// ever, beginning with version `first`; it writes one byte to `done` after
// each save.
pid_t startsaving(int first, int done) {
  pid_t pid = fork();
  if (pid == 0) {
    SystemFileSystem disk;
    Tables versions[kversions];
    for (int v = 0; v < kversions; ++v) versions[v] = sampletables(v);
    for (int v = first;; v = (v + 1) % kversions) {
      Store store(disk);
      if (!commitrecords(store, versions[v]).ok()) _exit(1);
      [[maybe_unused]] auto written = write(done, "s", 1);
    }
  }
  return pid;
}

TEST(KilledWhileSaving, EveryDataFileIsAlwaysAWholeImageOfItsExactSize) {
  TempDir dir;
  InDirectory inside(dir.path().string());
  writedatafiles(dir.path().string(), sampletables(0));
  std::string images[3][kversions];
  for (int v = 0; v < kversions; ++v) {
    Tables t = sampletables(v);
    images[0][v] = playersimage(t);
    images[1][v] = objectsimage(t);
    images[2][v] = squelsimage(t);
  }
  const char* names[3] = {"players.gs", "objects.gs", "squel.gs"};

  // Each kill comes after a few whole saves, at a random moment of the next
  // ones, however fast or slow the machine is.
  std::mt19937 random(12345);
  std::uniform_int_distribution<int> saves(0, 2);
  std::uniform_int_distribution<int> delay(0, 2000);  // microseconds
  int changed = 0;     // kills after which some file held another version than before
  std::size_t litter = 0;  // temporaries that kills caught being written
  std::string before[3];
  for (int i = 0; i < 3; ++i) before[i] = readbytes(dir.file(names[i]));
  int current = 0;  // the version of players.gs
  for (int kill = 0; kill < 150; ++kill) {
    int done[2];
    ASSERT_EQ(pipe(done), 0);
    pid_t saver = startsaving((current + 1) % kversions, done[1]);
    ASSERT_GT(saver, 0);
    close(done[1]);
    char byte;
    for (int n = saves(random); n > 0; --n) ASSERT_EQ(read(done[0], &byte, 1), 1) << "the saver failed a save";
    usleep(static_cast<useconds_t>(delay(random)));
    ::kill(saver, SIGKILL);
    close(done[0]);
    int status = 0;
    ASSERT_EQ(waitpid(saver, &status, 0), saver);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the saver failed a save";
    bool differs = false;
    for (int i = 0; i < 3; ++i) {
      const std::string now = readbytes(dir.file(names[i]));
      ASSERT_EQ(now.size(), images[i][0].size()) << names[i] << " after kill " << kill;
      bool whole = false;
      for (const std::string& image : images[i]) whole = whole || now == image;
      ASSERT_TRUE(whole) << names[i] << " is torn after kill " << kill;
      differs = differs || now != before[i];
      before[i] = now;
      if (i == 0) current = static_cast<int>(std::find(images[0], images[0] + kversions, now) - images[0]);
    }
    changed += differs;
    // Temporaries that a kill left behind are litter, never a data file.
    const std::string stray = strayfiles(dir.path().string(), {"players.gs", "objects.gs", "squel.gs", klockfile});
    litter = std::max<std::size_t>(litter, static_cast<std::size_t>(std::count(stray.begin(), stray.end(), ' ')));
  }
  // The kills did land in the middle of saves, and saves went on between them.
  EXPECT_GT(litter, 0u);
  EXPECT_GT(changed, 0);
}

}  // namespace
}  // namespace grimstay
