// DOOR.SYS, DOOR32.SYS and DORINFO1.DEF of arbitrary bytes, read from a file
// as the door reads them: the 4096-byte limit and the end at a Ctrl-Z.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "dropfile/dropfile.h"
#include "fuzz/check.h"
#include "tests/support/memory_files.h"

namespace grimstay {
namespace {

// The whole alias array is compared, bytes after the NUL too; this works because setalias zeroes
// all 81 bytes before it copies the name.
bool same(const DropFile& a, const DropFile& b) {
  return std::memcmp(a.info.alias, b.info.alias, sizeof a.info.alias) == 0 && a.info.sl == b.info.sl &&
         a.info.ansi == b.info.ansi && a.line.socket == b.line.socket && a.line.handle == b.line.handle;
}

DropFile parse(std::string_view bytes, DropFormat format) {
  switch (format) {
    case DropFormat::doorsys: return parsedoorsys(bytes);
    case DropFormat::door32: return parsedoor32(bytes);
    case DropFormat::dorinfo: return DropFile{parsedorinfo(bytes), {}};
    // Leads to the return after the switch, so chain gives a value as well; the loop below never
    // passes it.
    case DropFormat::chain: break;
  }
  return DropFile{parsechain(bytes), {}};
}

}  // namespace
}  // namespace grimstay

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace grimstay;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  MemoryFileSystem files;
  files.put("/bbs/dropfile", bytes);
  const std::string_view head = std::string_view(bytes).substr(0, kdropfilebufsize);
  // CHAIN.TXT is left out because its rules differ: readdropfile cuts it at DOORBUFSIZE bytes, and
  // parsechain reads on past a Ctrl-Z.
  for (DropFormat format : {DropFormat::doorsys, DropFormat::door32, DropFormat::dorinfo}) {
    const auto drop = readdropfile(files, "/bbs/dropfile", format);
    require(drop.ok(), "an existing drop file opens");
    require(same(*drop, parse(head, format)), "the reader reads the first 4096 bytes");
    // Without a Ctrl-Z, find gives npos and substr keeps the whole head; with one at index 5,
    // those five bytes alone must give the same result.
    require(same(*drop, parse(head.substr(0, head.find('\x1a')), format)), "a Ctrl-Z ends the file");
    require(std::strlen(drop->info.alias) <= 80, "the name holds at most 80 characters");
  }
  require(!readdropfile(files, "/bbs/missing", DropFormat::door32).ok(), "a missing file gives nothing");
  return 0;
}
