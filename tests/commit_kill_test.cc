// A commit of all three data files killed outright (SIGKILL) at each of its
// steps in turn, on a real data directory, and the processes that come to
// the files next: the next reader or writer finds one whole game, the old
// one when the kill came before the journal was in place and the new one
// after, and the next commit leaves nothing behind. Also the settling of
// such a commit when a step of the settling fails in turn.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <set>
#include <string>
#include <vector>

#include "common/journal.h"
#include "common/store.h"
#include "tests/support/datafiles.h"
#include "tests/support/faulty_files.h"
#include "tests/support/tempdir.h"

namespace grimstay {
namespace {

// Wraps a file system and kills the process at one of its steps instead of
// taking it. The steps are those that change something on the disk: taking
// a lock, writing, creating, setting the mode of, appending to, flushing and
// closing a file, marking the lock file, renaming, removing and flushing the
// directory. They are numbered from 1; an append that is killed writes half
// of its bytes first, as a write cut short does. Before each step its name
// goes to `log` (a pipe to the test), so that the test knows where the kill
// came. The log's appends and the visits' marks are no steps of a commit.
class KillingFileSystem : public ForwardingFileSystem {
 public:
  KillingFileSystem(FileSystem& inner, int killat, int log) : ForwardingFileSystem(inner), killat_(killat), log_(log) {}

  Status makedirectory(const std::string& path) override {
    step("makedirectory", path);
    return inner_.makedirectory(path);
  }
  Status renamefile(const std::string& from, const std::string& to) override {
    step("rename", to);
    return inner_.renamefile(from, to);
  }
  Status removefile(const std::string& path) override {
    step("remove", path);
    return inner_.removefile(path);
  }
  Status writefile(const std::string& path, const std::string& bytes) override {
    step("writefile", path);
    return inner_.writefile(path, bytes);
  }
  Result<std::unique_ptr<WritableFile>> createtemporary(const std::string& prefix) override {
    step("create", prefix);
    auto file = inner_.createtemporary(prefix);
    if (!file.ok()) return file.status();
    return std::unique_ptr<WritableFile>(std::make_unique<File>(*this, std::move(*file)));
  }
  Status replacefile(const std::string& from, const std::string& to) override {
    step("replace", to);
    return inner_.replacefile(from, to);
  }
  Status syncdirectory(const std::string& path) override {
    step("syncdirectory", path);
    return inner_.syncdirectory(path);
  }
  Result<std::unique_ptr<FileLock>> lockfile(const std::string& path, LockMode mode, const FileMode& newmode) override {
    step("lock", path);
    auto lock = inner_.lockfile(path, mode, newmode);
    if (!lock.ok()) return lock.status();
    return std::unique_ptr<FileLock>(std::make_unique<Lock>(*this, std::move(*lock), path));
  }

 private:
  class File : public WritableFile {
   public:
    File(KillingFileSystem& fs, std::unique_ptr<WritableFile> inner) : fs_(fs), inner_(std::move(inner)) {}
    const std::string& name() const override { return inner_->name(); }
    Status append(std::string_view bytes) override {
      fs_.step("append", name(), [&] { inner_->append(bytes.substr(0, bytes.size() / 2)).ignore(); });
      return inner_->append(bytes);
    }
    Status setmode(const FileMode& mode) override {
      fs_.step("setmode", name());
      return inner_->setmode(mode);
    }
    Status sync() override {
      fs_.step("sync", name());
      return inner_->sync();
    }
    Status close() override {
      fs_.step("close", name());
      return inner_->close();
    }

   private:
    KillingFileSystem& fs_;
    std::unique_ptr<WritableFile> inner_;
  };

  class Lock : public FileLock {
   public:
    Lock(KillingFileSystem& fs, std::unique_ptr<FileLock> inner, std::string path)
        : fs_(fs), inner_(std::move(inner)), path_(std::move(path)) {}
    Status setcontents(std::string_view bytes) override {
      fs_.step("mark", path_);
      return inner_->setcontents(bytes);
    }

   private:
    KillingFileSystem& fs_;
    std::unique_ptr<FileLock> inner_;
    std::string path_;
  };

  // Logs a step as "kind name" (the name within its directory); at the
  // step to kill, does what is given and dies.
  void step(const std::string& kind, const std::string& path, const std::function<void()>& before = {}) {
    const bool killing = ++steps_ == killat_;
    const std::string line = kind + " " + path.substr(path.rfind('/') + 1) + (killing ? " KILLED" : "") + "\n";
    [[maybe_unused]] const auto written = ::write(log_, line.data(), line.size());
    if (!killing) return;
    if (before) before();
    raise(SIGKILL);
  }

  const int killat_;
  const int log_;
  int steps_ = 0;
};

const char* const kdatafiles[] = {"players.gs", "objects.gs", "squel.gs"};

std::string imageof(const std::string& name, const Tables& t) {
  return name == "players.gs" ? playersimage(t) : name == "objects.gs" ? objectsimage(t) : squelsimage(t);
}

std::string imagesof(const Tables& t) { return playersimage(t) + objectsimage(t) + squelsimage(t); }

// How a child that commits came to its end: the steps it logged, the last
// one marked " KILLED" when the kill came.
struct Ending {
  bool killed = false;
  bool committed = false;  // it ran to its end and the commit succeeded
  std::vector<std::string> steps;
  // Whether the step named was taken before the end.
  bool took(const std::string& step) const {
    const auto last = killed ? steps.end() - 1 : steps.end();
    return std::find(steps.begin(), last, step) != last;
  }
};

// Forks a process that commits `to` over the files of `directory` through
// the killing file system; with killat 0 nothing kills it.
Ending commitinchild(const std::string& directory, const Tables& to, int killat) {
  int log[2];
  if (pipe(log) != 0) throw std::runtime_error("no pipe");
  const pid_t pid = fork();
  if (pid == 0) {
    close(log[0]);
    SystemFileSystem disk;
    KillingFileSystem killing(disk, killat, log[1]);
    Store store(killing, directory);
    _exit(commitrecords(store, to).ok() ? 0 : 1);
  }
  close(log[1]);
  std::string text;
  char buffer[512];
  for (ssize_t got; (got = read(log[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(got));
  close(log[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  Ending ending;
  ending.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
  ending.committed = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  for (std::size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) {
    ending.steps.push_back(text.substr(at, end - at));
  }
  return ending;
}

// The kinds of the steps, "replace players.gs KILLED" reading "replace".
std::string kindof(const std::string& step) { return step.substr(0, step.find(' ')); }

// The change the next writer makes: one player and one squeal, so that it
// is a journalled commit of two files over whatever the files hold.
void nextchange(Tables& t) {
  t.player[5].kills = static_cast<std::int16_t>(t.player[5].kills + 1);
  t.nark[1].location = 42;
}

Tables changed(Tables t) {
  nextchange(t);
  return t;
}

// The next process to come to the files after the kill: one that reads
// them, or one that commits a change.
enum class Next { load, refresh, commit };

struct NextCase {
  const char* name;
  Next next;
};
void PrintTo(const NextCase& c, std::ostream* out) { *out << c.name; }

class KilledCommit : public testing::TestWithParam<NextCase> {
 protected:
  // A data directory holding the old game, read by a visit beforehand.
  void startover() {
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) std::filesystem::remove(entry.path());
    writedatafiles(data(), old);
    visit = std::make_unique<Store>(files, data());
    view = Tables{};
    EXPECT_TRUE(visit->load(view).unlocked.ok());
  }
  std::string data() const { return dir.path().string(); }
  std::string contents(const std::string& name) const { return readbytes(dir.file(name)); }
  std::string stray() const { return strayfiles(data(), {"players.gs", "objects.gs", "squel.gs", klockfile}); }
  // The game the files hold: "old", "new", either with the next writer's
  // change ("old changed", "new changed"), "third" (the next commit's), or
  // "a mix" of several.
  std::string ondisk() const {
    std::string images;
    for (const char* name : kdatafiles) images += contents(name);
    return gameof(images);
  }
  // The same for the images of three files.
  std::string gameof(const std::string& images) const {
    const std::pair<const char*, Tables> games[] = {
        {"old", old}, {"new", now}, {"old changed", changed(old)}, {"new changed", changed(now)}, {"third", third}};
    for (const auto& [name, game] : games) {
      if (images == imagesof(game)) return name;
    }
    return "a mix";
  }

  TempDir dir;
  SystemFileSystem disk;
  FaultyFileSystem files{disk};  // the visit's: it fails a step only when asked to
  const Tables old = sampletables(1);
  const Tables now = sampletables(2);
  const Tables third = sampletables(3);
  std::unique_ptr<Store> visit;
  Tables view;
};

TEST_P(KilledCommit, TheNextProcessFindsTheWholeOldOrNewGameAndTheNextCommitLeavesNothingBehind) {
  std::set<std::string> kinds;
  std::set<std::string> outcomes;
  for (int killat = 1;; ++killat) {
    startover();
    const Ending ending = commitinchild(data(), now, killat);
    ASSERT_FALSE(ending.steps.empty());
    if (!ending.killed) {
      ASSERT_TRUE(ending.committed);
      EXPECT_EQ(ondisk(), "new");
      EXPECT_EQ(stray(), "");
      break;
    }
    const std::string killedat = ending.steps.back();
    SCOPED_TRACE(killedat);
    kinds.insert(kindof(killedat));
    // No file is ever torn, whatever is in place.
    for (const char* name : kdatafiles) {
      EXPECT_TRUE(contents(name) == imageof(name, old) || contents(name) == imageof(name, now)) << name;
    }
    // The commit stands once its journal is in place.
    const bool stands = ending.took("replace grimstay.journal");
    outcomes.insert(stands ? "new" : "old");
    switch (GetParam().next) {
      case Next::load: {
        Tables read;
        const Loaded loaded = Store(disk, data()).load(read);
        ASSERT_TRUE(loaded.objects && loaded.players && loaded.unlocked.ok());
        EXPECT_EQ(gameof(imagesof(read)), stands ? "new" : "old") << "loaded";
        EXPECT_EQ(ondisk(), stands ? "new" : "old");
        break;
      }
      case Next::refresh:
        ASSERT_TRUE(visit->refresh(view).ok());
        EXPECT_EQ(gameof(imagesof(view)), stands ? "new" : "old") << "refreshed";
        EXPECT_EQ(ondisk(), stands ? "new" : "old");
        break;
      case Next::commit:
        // A visit whose view is the old game commits its change: on the
        // game as the files hold it once the broken commit is settled.
        ASSERT_TRUE(visit->transact(view, nextchange).ok());
        EXPECT_EQ(ondisk(), stands ? "new changed" : "old changed");
        EXPECT_EQ(gameof(imagesof(view)), stands ? "new changed" : "old changed") << "the view committed";
        break;
    }
    ASSERT_TRUE(commitrecords(*visit, third).ok());
    EXPECT_EQ(stray(), "") << "after the next commit";
    EXPECT_EQ(ondisk(), "third");
  }
  EXPECT_EQ(kinds, (std::set<std::string>{"lock", "create", "setmode", "append", "sync", "close", "mark", "replace",
                                          "syncdirectory", "remove"}));
  EXPECT_EQ(outcomes, (std::set<std::string>{"old", "new"}));
}

// The failed step of the file system's log since `from`; empty when none failed.
std::string failedsince(const FaultyFileSystem& files, std::size_t from) {
  for (std::size_t i = from; i < files.log().size(); ++i) {
    if (files.log()[i].ends_with(" FAILED")) return files.log()[i];
  }
  return "";
}

// A commit killed with its journal in place, before any of its renames;
// then the next process's settling of it fails at each of its steps in turn
// (and, for a writer, each step of its own commit). No file is torn, and the
// next process after that, or the failing one at its next refresh, finishes
// the broken commit whole, with the failing writer's change only where its
// own journal was in place.
TEST_P(KilledCommit, AFailingStepOfTheSettlingLeavesTheCommitForTheNextProcessToFinishWhole) {
  startover();
  const Ending uninterrupted = commitinchild(data(), now, 0);
  const auto rename = std::find(uninterrupted.steps.begin(), uninterrupted.steps.end(), "replace players.gs");
  ASSERT_NE(rename, uninterrupted.steps.end());
  const int firstrename = static_cast<int>(rename - uninterrupted.steps.begin()) + 1;

  std::set<std::string> kinds;
  bool finished = false;
  for (int step = 1; !finished; ++step) {
    // The process after the failing one is another, or the failing one
    // itself at its next refresh, before anyone else comes to the files.
    for (const bool itself : {false, true}) {
      SCOPED_TRACE(itself ? "then its own refresh" : "then another process");
      startover();
      ASSERT_TRUE(commitinchild(data(), now, firstrename).killed);
      const std::size_t logged = files.log().size();
      files.failat = files.steps() + step;
      bool ok = false;
      switch (GetParam().next) {
        case Next::load: {
          visit = std::make_unique<Store>(files, data());
          view = Tables{};
          const Loaded loaded = visit->load(view);
          ok = loaded.objects && loaded.players && loaded.unlocked.ok() && loaded.failed.ok();
          break;
        }
        case Next::refresh: ok = visit->refresh(view).ok(); break;
        case Next::commit: ok = visit->transact(view, nextchange).ok(); break;
      }
      files.failat = 0;
      const std::string failed = failedsince(files, logged);
      // Only a writer that renamed a file of its own into place, after its
      // own journal, has its change stand.
      const auto ownjournal = std::find(files.log().begin() + static_cast<std::ptrdiff_t>(logged), files.log().end(),
                                        "replace " + dir.file(kjournalfile));
      const bool ownstands =
          GetParam().next == Next::commit && std::any_of(ownjournal, files.log().end(), [&](const std::string& line) {
            return line.starts_with("replace ") && !line.ends_with(" FAILED") && line != *ownjournal;
          });
      const std::string settled = ownstands ? "new changed" : "new";
      if (failed.empty()) {
        EXPECT_TRUE(ok);
        EXPECT_EQ(gameof(imagesof(view)), settled);
        finished = true;
        break;
      }
      SCOPED_TRACE(failed);
      kinds.insert(kindof(failed));
      EXPECT_EQ(files.locksheld(), 0);
      for (const char* name : kdatafiles) {
        const std::string bytes = contents(name);
        EXPECT_TRUE(bytes == imageof(name, old) || bytes == imageof(name, now) || bytes == imageof(name, changed(now)))
            << name << " is torn";
      }
      // A process that reports no failure has settled the commit.
      if (ok) {
        EXPECT_EQ(gameof(imagesof(view)), settled);
      }
      if (itself) {
        ASSERT_TRUE(visit->refresh(view).ok());
        EXPECT_EQ(gameof(imagesof(view)), settled) << "at the failing process's next refresh";
      } else {
        Tables later;
        const Loaded loaded = Store(disk, data()).load(later);
        ASSERT_TRUE(loaded.objects && loaded.players && loaded.unlocked.ok());
        EXPECT_EQ(gameof(imagesof(later)), settled) << "read by the next process";
      }
      EXPECT_EQ(ondisk(), settled);
      Store next(disk, data());
      ASSERT_TRUE(commitrecords(next, third).ok());
      EXPECT_EQ(stray(), "") << "after the next commit";
      EXPECT_EQ(ondisk(), "third");
    }
  }
  // The settling's own steps failed among the others.
  for (const char* kind : {"lock", "mark", "replace"}) EXPECT_EQ(kinds.count(kind), 1u) << kind;
}

INSTANTIATE_TEST_SUITE_P(Next, KilledCommit,
                         testing::Values(NextCase{"load", Next::load}, NextCase{"refresh", Next::refresh},
                                         NextCase{"commit", Next::commit}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace grimstay
