// Drop files of arbitrary bytes: readdoorfile and the other formats' readers.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "dropfile/dropfile.h"
#include "fuzz/check.h"
#include "tests/support/memory_files.h"

namespace grimstay {
namespace {

// memchr stops at the array's end, so an alias without a NUL is reported here instead of being
// read past its 81 bytes.
bool terminated(const DoorInfo& info) { return std::memchr(info.alias, 0, sizeof info.alias) != nullptr; }

bool same(const DoorInfo& a, const DoorInfo& b) {
  return std::memcmp(a.alias, b.alias, sizeof a.alias) == 0 && a.sl == b.sl && a.ansi == b.ansi;
}

}  // namespace
}  // namespace grimstay

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace grimstay;
  const std::string bytes(reinterpret_cast<const char*>(data), size);

  MemoryFileSystem files;
  files.put("/bbs/door.txt", bytes);
  const Result<DoorInfo> read = readdoorfile(files, "/bbs/door.txt");
  require(read.ok(), "an existing drop file opens");
  const DoorInfo& info = *read;
  require(terminated(info), "the alias ends in a NUL within its array");
  require(same(info, parsechain(std::string_view(bytes).substr(0, DOORBUFSIZE))),
          "readdoorfile reads the first DOORBUFSIZE bytes as CHAIN.TXT");

  for (int number = 0; number <= 40; ++number) {
    const std::string_view line = dropfileline(bytes, number);
    // Empty lines pass first because a line the file does not reach has no data pointer to
    // compare.
    require(line.empty() || (line.data() >= bytes.data() && line.data() + line.size() <= bytes.data() + bytes.size()),
            "a line lies within the file");
    require(line.find_first_of("\r\n") == std::string_view::npos, "a line holds no line end");
  }

  // Called directly, the parsers get the whole input, without the kdropfilebufsize cut.
  require(terminated(parsedoorsys(bytes).info), "DOOR.SYS alias ends in a NUL");
  require(terminated(parsedorinfo(bytes)), "DORINFO alias ends in a NUL");
  const DropFile door32 = parsedoor32(bytes);
  require(terminated(door32.info), "DOOR32.SYS alias ends in a NUL");
  require(!door32.line.handle || *door32.line.handle >= 0, "a socket handle is a descriptor");
  require(door32.line.socket || !door32.line.handle, "only a socket line has a handle");
  return 0;
}
