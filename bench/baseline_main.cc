// The least work a visit can do, to compare grimstay with.
//
//   visit_baseline DOORFILE SIZE...
//     Reads the door information file, path.gs and the three data files as
//     start-up does; prints len(SIZE...) pieces of the given sizes, each in
//     one write and each ending in '#', and reads one key after every piece
//     but the last (a visit's prompts); then writes the three data files back
//     as the farewell does (temporary, flushed to disk, renamed) and returns
//     to the start directory.
//   visit_baseline --echo SIZE
//     Prints a piece of SIZE bytes ending in '#' and reads one key, until the
//     input ends: the least a hotel cycle can do.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/filenames.h"
#include "common/records.h"
#include "dropfile/doorinfo.h"
#include "platform/files.h"

namespace {

using namespace grimstay;

// Record counts of the three data files.
constexpr std::size_t kplayersbytes = 41 * kplayersize;
constexpr std::size_t kobjectsbytes = 199 * kobjectsize;
constexpr std::size_t ksquelbytes = 10 * ksquelsize;

bool writeall(const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(1, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// Prints one piece; false when the line is gone.
bool printpiece(std::size_t size) {
  if (size == 0) return true;
  std::string piece(size - 1, '.');
  piece.push_back('#');
  return writeall(piece);
}

// Reads one key; false at the end of the input.
bool readkey() {
  char key = 0;
  for (;;) {
    ssize_t n = read(0, &key, 1);
    if (n < 0 && errno == EINTR) continue;
    return n == 1;
  }
}

std::size_t sizeargument(const char* text) { return static_cast<std::size_t>(std::strtoul(text, nullptr, 10)); }

int echo(std::size_t size) {
  while (printpiece(size) && readkey()) {
  }
  return 0;
}

int visit(const char* doorpath, const std::vector<std::size_t>& pieces) {
  SystemFileSystem files;
  if (!files.readraw(doorpath, DOORBUFSIZE).ok()) return 3;
  const std::string startdir = files.currentdirectory().value_or(".");
  auto path = files.readraw(kpathfile, 79);
  if (!path.ok()) return 1;
  // As in the door, a data directory that cannot be entered leaves the files where the start is.
  files.changedirectory(path->substr(0, path->find('\n'))).ignore();
  auto players = files.readraw(kplayersfile, kplayersbytes);
  auto objects = files.readraw(kobjectsfile, kobjectsbytes);
  auto squels = files.readraw(ksquelfile, ksquelbytes);
  if (!players.ok() || !objects.ok() || !squels.ok()) return 1;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (!printpiece(pieces[i])) break;
    if (i + 1 < pieces.size() && !readkey()) break;
  }
  const NewFile saved[] = {{kplayersfile, *players}, {kobjectsfile, *objects}, {ksquelfile, *squels}};
  if (Status written = replacefiles(files, saved, std::nullopt); !written.ok()) {
    std::fprintf(stderr, "visit_baseline: cannot write %s\n", written.message().c_str());
    return 1;
  }
  files.changedirectory(startdir).ignore();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--echo") return echo(sizeargument(argv[2]));
  if (argc < 3) {
    std::fprintf(stderr, "usage: visit_baseline DOORFILE SIZE... | visit_baseline --echo SIZE\n");
    return 2;
  }
  std::vector<std::size_t> pieces;
  for (int i = 2; i < argc; ++i) pieces.push_back(sizeargument(argv[i]));
  return visit(argv[1], pieces);
}
