// The power-cut file system: what a cut keeps of each kind of change, by
// whether a flush of the file or of its directory came after it.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "tests/support/powercut_files.h"

namespace grimstay {
namespace {

// Writes a new file beside the others in /d, flushing its bytes when sync is set.
std::string temporary(PowercutFileSystem& fs, const std::string& bytes, bool sync) {
  auto file = fs.createtemporary("/d/new.");
  // EXPECT, not ASSERT, because a fatal assertion can only be used in a function that returns
  // void.
  EXPECT_TRUE(file.ok());
  EXPECT_TRUE((*file)->append(bytes).ok());
  // Flushes the bytes alone. The new name in /d stays unflushed until the caller runs syncd(), and
  // the close below flushes nothing either, as the case of the unsynced file shows.
  if (sync) {
    EXPECT_TRUE((*file)->sync().ok());
  }
  EXPECT_TRUE((*file)->close().ok());
  return (*file)->name();
}

// A failed ASSERT here returns from this helper only; the calling case goes on.
void syncd(PowercutFileSystem& fs) { ASSERT_TRUE(fs.syncdirectory("/d").ok()); }

using Files = std::map<std::string, std::string>;

// One row of the table: change runs on a fresh file system, the power is cut, and /d must then
// hold exactly the names and bytes in after.
struct Case {
  const char* name;
  std::function<void(PowercutFileSystem&)> change;
  Files after;  // what /d holds after the cut
};

// /d holds old.gs, durable, when each change begins; a new temporary is
// named new.000001.
const Case kcases[] = {
    {"SyncedFileWithUnsyncedRenameStaysUnderItsOwnName",
     [](PowercutFileSystem& fs) {
       // Bytes and entry are both durable before the rename, so the cut undoes the rename alone
       // and both files are there under their own names.
       const std::string name = temporary(fs, "NEW", true);
       syncd(fs);
       ASSERT_TRUE(fs.replacefile(name, "/d/old.gs").ok());
     },
     {{"old.gs", "OLD"}, {"new.000001", "NEW"}}},
    {"SyncedFileWithSyncedRenameReplacesTheOld",
     [](PowercutFileSystem& fs) {
       // A single directory flush after the rename is enough: it makes the new file's creation and
       // its move onto old.gs durable together.
       ASSERT_TRUE(fs.replacefile(temporary(fs, "NEW", true), "/d/old.gs").ok());
       syncd(fs);
     },
     {{"old.gs", "NEW"}}},
    {"RenameOfAnUnsyncedFileKeepsOnlyItsEntry",
     [](PowercutFileSystem& fs) {
       // The rename is durable but the bytes never were, so old.gs comes back empty and the old
       // contents are lost too. This is why a file has to be flushed before it replaces another.
       ASSERT_TRUE(fs.replacefile(temporary(fs, "NEW", false), "/d/old.gs").ok());
       syncd(fs);
     },
     {{"old.gs", ""}}},
    {"FileCreatedAfterTheLastDirectorySyncIsGone", [](PowercutFileSystem& fs) { temporary(fs, "NEW", true); },
     {{"old.gs", "OLD"}}},
    {"EntrySyncedBeforeTheDataComesBackWithTheDataSyncedLater",
     [](PowercutFileSystem& fs) {
       // The entry is flushed while the file is still empty. The later sync of the file needs no
       // second directory flush to bring "NEW" back, but the bytes appended after that sync are
       // lost.
       auto file = fs.createtemporary("/d/new.");
       ASSERT_TRUE(file.ok());
       syncd(fs);
       ASSERT_TRUE((*file)->append("NEW").ok());
       ASSERT_TRUE((*file)->sync().ok());
       ASSERT_TRUE((*file)->append(" AND MORE").ok());
     },
     {{"old.gs", "OLD"}, {"new.000001", "NEW"}}},
    {"UnsyncedUnlinkIsUndone", [](PowercutFileSystem& fs) { ASSERT_TRUE(fs.removefile("/d/old.gs").ok()); },
     {{"old.gs", "OLD"}}},
    {"SyncedUnlinkStays",
     [](PowercutFileSystem& fs) {
       ASSERT_TRUE(fs.removefile("/d/old.gs").ok());
       syncd(fs);
     },
     {}},
    {"UnsyncedRenameOfANewNameIsUndone",
     [](PowercutFileSystem& fs) { ASSERT_TRUE(fs.renamefile("/d/old.gs", "/d/other.gs").ok()); },
     {{"old.gs", "OLD"}}},
    {"WritesInPlaceAreNotFlushed",
     [](PowercutFileSystem& fs) {
       // Flushing the directory saves names, not bytes: old.gs falls back to its last flushed
       // contents, and written.gs keeps its entry but is empty.
       ASSERT_TRUE(fs.writefile("/d/old.gs", "WRITTEN").ok());
       ASSERT_TRUE(fs.appendfile("/d/old.gs", "+", fs.newfilemode()).ok());
       ASSERT_TRUE(fs.writefile("/d/written.gs", "W").ok());
       syncd(fs);
     },
     {{"old.gs", "OLD"}, {"written.gs", ""}}},
    {"ALocksContentsAreNotFlushed",
     [](PowercutFileSystem& fs) {
       // The lock object goes out of scope before the cut, so neither setting the contents nor the
       // end of the lock may count as a flush.
       auto lock = fs.lockfile("/d/old.gs", LockMode::exclusive, fs.newfilemode());
       ASSERT_TRUE(lock.ok());
       ASSERT_TRUE((*lock)->setcontents("N").ok());
     },
     {{"old.gs", "OLD"}}},
    {"SyncOfAnotherDirectoryFlushesNoEntryOfThisOne",
     [](PowercutFileSystem& fs) {
       // Neither the parent's flush nor a sibling's reaches the entries of /d, so the removal is
       // undone and the new file is gone.
       ASSERT_TRUE(fs.removefile("/d/old.gs").ok());
       temporary(fs, "NEW", true);
       ASSERT_TRUE(fs.syncdirectory("/").ok());
       ASSERT_TRUE(fs.syncdirectory("/e").ok());
     },
     {{"old.gs", "OLD"}}},
};

class Cut : public testing::TestWithParam<Case> {};

TEST_P(Cut, KeepsWhatWasFlushedAndNothingElse) {
  PowercutFileSystem fs;
  fs.put("/d/old.gs", "OLD");
  fs.put("/e/else.gs", "E");
  // A failed ASSERT inside the change leaves only the lambda, so the cut and the comparisons below
  // run even then.
  GetParam().change(fs);
  fs.powercut();
  Files found;
  // A name without file contents gets a text that no case expects, so it shows up as a mismatch
  // instead of being left out.
  for (const std::string& name : fs.namesin("/d")) found[name] = fs.get("/d/" + name).value_or("(not a file)");
  EXPECT_EQ(found, GetParam().after);
  EXPECT_EQ(fs.get("/e/else.gs"), "E");
}

INSTANTIATE_TEST_SUITE_P(Changes, Cut, testing::ValuesIn(kcases),
                         [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// Two renames and a removal not flushed; a cut keeps the ones chosen, each
// rename with both its names.
TEST(Cut, KeepsTheEntryChangesItIsGivenOfThoseNotFlushed) {
  // The numbers index pendingchanges(): 0 is the rename of a.new, 1 that of b.new, 2 the removal
  // of the journal. With {0, 2} a holds A2 and the journal is gone, while b and b.new stand as
  // before.
  const std::set<int> keeps[] = {{}, {2}, {0, 2}, {0, 1, 2}};
  const Files afters[] = {
      {{"a", "A"}, {"a.new", "A2"}, {"b", "B"}, {"b.new", "B2"}, {"journal", "J"}},
      {{"a", "A"}, {"a.new", "A2"}, {"b", "B"}, {"b.new", "B2"}},
      {{"a", "A2"}, {"b", "B"}, {"b.new", "B2"}},
      {{"a", "A2"}, {"b", "B2"}},
  };
  for (std::size_t i = 0; i < std::size(keeps); ++i) {
    PowercutFileSystem fs;
    // Keeping nothing must give back the starting state, so the first expected result also serves
    // as the setup.
    for (const auto& [name, bytes] : afters[0]) fs.put("/d/" + name, bytes);
    ASSERT_TRUE(fs.replacefile("/d/a.new", "/d/a").ok());
    ASSERT_TRUE(fs.replacefile("/d/b.new", "/d/b").ok());
    ASSERT_TRUE(fs.removefile("/d/journal").ok());
    // Changes are listed in the order they were made, on which the index sets above rely.
    EXPECT_EQ(fs.pendingchanges(), (std::vector<std::string>{"rename /d/a.new /d/a", "rename /d/b.new /d/b",
                                                             "remove /d/journal"}));
    fs.powercut(keeps[i]);
    Files found;
    for (const std::string& name : fs.namesin("/d")) found[name] = fs.get("/d/" + name).value_or("");
    EXPECT_EQ(found, afters[i]) << "case " << i;
    EXPECT_TRUE(fs.pendingchanges().empty());
  }
}

// A change kept without one before it that it needs is not kept either.
TEST(Cut, KeepsNoChangeWithoutTheEarlierOnesItNeeds) {
  PowercutFileSystem fs;
  fs.put("/d/log", "OLD");
  ASSERT_TRUE(fs.replacefile("/d/log", "/d/log.1").ok());
  ASSERT_TRUE(fs.appendfile("/d/log", "new", fs.newfilemode()).ok());
  ASSERT_TRUE(fs.makedirectory("/d/sub").ok());
  ASSERT_TRUE(fs.writefile("/d/sub/file", "F").ok());
  // Flushes the entry of file inside sub, which is why it is not in the list below; the entry of
  // sub in /d is still pending.
  ASSERT_TRUE(fs.syncdirectory("/d/sub").ok());
  ASSERT_TRUE(fs.writefile("/d/other", "O").ok());
  ASSERT_EQ(fs.pendingchanges(), (std::vector<std::string>{"rename /d/log /d/log.1", "create /d/log",
                                                           "create /d/sub", "create /d/other"}));
  // Change 1 creates the new log and needs change 0 to have moved the old one away; as 0 is not
  // kept, 1 is dropped too. Change 3 depends on no other and stays, and sub, change 2, was not
  // chosen.
  fs.powercut({1, 3});
  EXPECT_EQ(fs.namesin("/d"), (std::set<std::string>{"log", "other"}));
  EXPECT_EQ(fs.get("/d/log"), "OLD") << "the new log's creation needs the old one renamed away";
}

TEST(Cut, ADirectoryNotFlushedIntoItsParentTakesItsFilesWithIt) {
  PowercutFileSystem fs;
  fs.put("/d/old.gs", "OLD");
  ASSERT_TRUE(fs.makedirectory("/d/sub").ok());
  ASSERT_TRUE(fs.writefile("/d/sub/file", "F").ok());
  // The file's entry in sub is now durable, but no flush of /d follows, so after the cut no
  // durable entry leads to sub.
  ASSERT_TRUE(fs.syncdirectory("/d/sub").ok());
  fs.powercut();
  EXPECT_FALSE(fs.isdirectory("/d/sub"));
  EXPECT_EQ(fs.namesin("/d"), std::set<std::string>{"old.gs"});
  EXPECT_TRUE(fs.makedirectory("/d/sub").ok()) << "the name is free again";
}

TEST(Cut, AfterTheCountedCallTheNextThrowsAndTheDiskStaysDeadUntilRestarted) {
  PowercutFileSystem fs;
  fs.put("/d/old.gs", "OLD");
  // Two more calls succeed and the one after them throws.
  fs.cutafter(2);
  auto file = fs.createtemporary("/d/new.");  // call 1
  ASSERT_TRUE(file.ok());
  ASSERT_TRUE((*file)->append("NEW").ok());  // call 2
  EXPECT_THROW((*file)->sync().ok(), PowerCut);
  EXPECT_TRUE(fs.cut());
  // The call that threw is not in the log, so the log ends with the last call that took effect.
  EXPECT_EQ(fs.calls(), (std::vector<std::string>{"createtemporary /d/new.", "append /d/new.000001"}));
  // Only the first call after the limit throws; later ones return an error until restart().
  EXPECT_FALSE(fs.readraw("/d/old.gs", 10).ok());
  EXPECT_FALSE(fs.readraw("/d/old.gs", 10).status().isnotfound()) << "a dead disk is no missing file";
  // The cut first settles what the disk holds, and the restart then lets a new process use it.
  fs.powercut();
  fs.restart();
  // The temporary's entry was never flushed into /d, so nothing of it is left.
  EXPECT_EQ(fs.namesin("/d"), std::set<std::string>{"old.gs"});
  EXPECT_FALSE((*file)->append("MORE").ok()) << "a file of the process before the cut";
  EXPECT_EQ(fs.calls().size(), 2u) << "which is no call of the process after it";
  EXPECT_EQ(fs.readraw("/d/old.gs", 10).value_or(""), "OLD");
}

TEST(Cut, DropsEveryLockAndMarkAndTheirEndsChangeNothingAfterwards) {
  PowercutFileSystem fs;
  // The lock file is put in place durable, so that the cut takes away the lock but not the file.
  fs.put("/d/grimstay.lock", "");
  auto lock = fs.lockfile("/d/grimstay.lock", LockMode::exclusive, fs.newfilemode());
  auto mark = fs.markfile("/d/node1.mark", fs.newfilemode());
  ASSERT_TRUE(lock.ok() && mark.ok());
  fs.powercut();
  EXPECT_EQ(fs.locksheld(), 0);
  auto again = fs.lockfile("/d/grimstay.lock", LockMode::exclusive, fs.newfilemode());
  ASSERT_TRUE(again.ok()) << "the lock of the process before the cut is gone";
  // Both handles belong to the process before the cut. Ending them now must not release the lock
  // taken since, although it is on the same path, so the count stays at 1.
  lock->reset();
  mark->reset();
  EXPECT_EQ(fs.locksheld(), 1);
  // Even a shared lock is refused, which shows that the exclusive one taken after the cut is still
  // in force.
  auto nested = fs.lockfile("/d/grimstay.lock", LockMode::shared, fs.newfilemode());
  EXPECT_FALSE(nested.ok());
  EXPECT_FALSE(fs.namesin("/d").count("node1.mark")) << "a mark never flushed into its directory";
}

TEST(Cut, ARenameOntoAnExistingNameFailsAndAReplaceDoesNot) {
  PowercutFileSystem fs;
  fs.put("/d/a", "A");
  fs.put("/d/b", "B");
  // The refused rename must leave /d/a where it is, since the replace below still needs it.
  EXPECT_FALSE(fs.renamefile("/d/a", "/d/b").ok());
  EXPECT_TRUE(fs.replacefile("/d/a", "/d/b").ok());
  EXPECT_EQ(fs.get("/d/b"), "A");
  EXPECT_EQ(fs.get("/d/a"), std::nullopt);
  // A name moved away reads as not found, unlike any read from a disk stopped by a cut, which
  // fails with another status.
  EXPECT_TRUE(fs.readraw("/d/a", 1).status().isnotfound());
}

}  // namespace
}  // namespace grimstay
