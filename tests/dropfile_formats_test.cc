/*
 * Checks that four drop file formats are reduced to the same caller record, and that two of them
 * also yield a node number. Most cases build the bytes in memory and call the parser for the
 * format directly, so they test line choice and conversion without a size limit from reading a
 * file. The DOOR32.SYS cases also check how the connection is described. The last fixture goes
 * through the disk, where the number of bytes read depends on the format asked for.
 */
#include <gtest/gtest.h>

#include <map>
#include <optional>

#include "dropfile/dropfile.h"
#include "tests/support/dropfiles.h"
#include "tests/support/names.h"
#include "tests/support/tempdir.h"

namespace grimstay {
namespace {

// A drop file of `count` lines: line n holds "x<n>" unless `given` names its
// text, and every line ends with `end`.
std::string dropfile(int count, const std::map<int, std::string>& given, const std::string& end = "\r\n") {
  // An unset line is useful as a number too: "x15" converts to 0, which is why cases that leave
  // out the level or the mode expect 0.
  return droplines(count, given, end, Filler::numbered);
}

// The same file without its final line end, ended by a Ctrl-Z instead.
std::string withctrlz(std::string bytes, const std::string& end = "\r\n") {
  // The caller must pass the line end the file was built with, since its length is cut off
  // unchecked: "x11\r\n" becomes "x11" and Ctrl-Z.
  bytes.resize(bytes.size() - end.size());
  return bytes + "\x1a";
}

// Twenty characters longer than an alias may be.
const std::string kname100(100, 'n');

struct FormatCase {
  const char* what;
  DropFormat format;
  std::string bytes;
  std::string alias;
  int sl;
  int ansi;
};

// Without this, googletest would print a failing case as a dump of the struct's bytes. It is found
// through the argument's type, so it must stay in the same namespace as FormatCase.
void PrintTo(const FormatCase& c, std::ostream* out) { *out << c.what; }

class DropFileFormats : public testing::TestWithParam<FormatCase> {};

TEST_P(DropFileFormats, GiveTheCallersNameLevelAndAnsi) {
  const FormatCase& c = GetParam();
  DoorInfo info;
  // The DOOR.SYS and DOOR32.SYS parsers return a whole DropFile, of which only the caller part is
  // compared here; the other two return that part directly.
  switch (c.format) {
    case DropFormat::chain: info = parsechain(c.bytes); break;
    case DropFormat::doorsys: info = parsedoorsys(c.bytes).info; break;
    case DropFormat::door32: info = parsedoor32(c.bytes).info; break;
    case DropFormat::dorinfo: info = parsedorinfo(c.bytes); break;
  }
  EXPECT_EQ(std::string(info.alias), c.alias);
  // The level follows the 16-bit rule in each format: "65535" gives -1, "32768" gives -32768 and
  // "12abc" gives 12.
  EXPECT_EQ(info.sl, c.sl);
  // DOOR.SYS compares the whole mode text without regard to case, so "gr" gives 1 but "GRX" gives
  // 0. The other formats hand their number on unchanged, so the flag may also be 2 or -1.
  EXPECT_EQ(info.ansi, c.ansi);
}

// CHAIN.TXT-style: line 2 the alias, 11 the level, 14 the ANSI flag.
INSTANTIATE_TEST_SUITE_P(
    Chain, DropFileFormats,
    testing::Values(FormatCase{"crlf", DropFormat::chain, dropfile(21, {{2, "Tester"}, {11, "254"}, {14, "1"}}),
                               "Tester", 254, 1},
                    FormatCase{"lf", DropFormat::chain, dropfile(21, {{2, "Tester"}, {11, "  253"}, {14, "-1"}}, "\n"),
                               "Tester", 253, -1}),
    NamedByWhat());

// DOOR.SYS: line 10 the user's name, 15 the level, 20 the graphics mode, 36 the alias.
INSTANTIATE_TEST_SUITE_P(
    DoorSys, DropFileFormats,
    testing::Values(
        FormatCase{"crlf", DropFormat::doorsys,
                   dropfile(52, {{10, "John Doe"}, {15, "254"}, {20, "GR"}, {36, "Shadow"}}), "Shadow", 254, 1},
        FormatCase{"lf, empty alias gives the name, gr in small letters", DropFormat::doorsys,
                   dropfile(52, {{10, "John Doe"}, {15, "30"}, {20, "gr"}, {36, ""}}, "\n"), "John Doe", 30, 1},
        FormatCase{"cr, plain text", DropFormat::doorsys,
                   dropfile(52, {{10, "John Doe"}, {15, "  30"}, {20, "NG"}, {36, "Shadow"}}, "\r"), "Shadow", 30, 0},
        FormatCase{"a mode that only begins with GR is plain", DropFormat::doorsys,
                   dropfile(52, {{20, "GRX"}, {36, "Shadow"}}), "Shadow", 0, 0},
        FormatCase{"short file without line 36", DropFormat::doorsys,
                   dropfile(31, {{10, "John Doe"}, {15, "20"}, {20, "GR"}}), "John Doe", 20, 1},
        FormatCase{"too short for the name", DropFormat::doorsys, dropfile(9, {}), "", 0, 0},
        FormatCase{"empty file", DropFormat::doorsys, "", "", 0, 0},
        FormatCase{"long paths put the alias past byte 1024", DropFormat::doorsys,
                   dropfile(52, {{33, std::string(1500, 'p')}, {34, std::string(1500, 'q')}, {36, "Shadow"}}),
                   "Shadow", 0, 0},
        FormatCase{"alias on the last line, Ctrl-Z and no final line end", DropFormat::doorsys,
                   withctrlz(dropfile(36, {{15, "100"}, {20, "GR"}, {36, "Shadow"}})), "Shadow", 100, 1},
        FormatCase{"long alias cut to 80", DropFormat::doorsys, dropfile(52, {{36, kname100}}),
                   std::string(80, 'n'), 0, 0},
        FormatCase{"odd levels", DropFormat::doorsys, dropfile(52, {{15, "65535"}, {36, "A"}}), "A", -1, 0},
        FormatCase{"level followed by text", DropFormat::doorsys, dropfile(52, {{15, "12abc"}, {36, "A"}}), "A",
                   12, 0}),
    NamedByWhat());

// DOOR32.SYS: line 6 the real name, 7 the alias, 8 the level, 10 the emulation.
INSTANTIATE_TEST_SUITE_P(
    Door32, DropFileFormats,
    testing::Values(
        FormatCase{"crlf", DropFormat::door32,
                   dropfile(11, {{1, "2"}, {2, "5"}, {6, "John Doe"}, {7, "Shadow"}, {8, "254"}, {10, "1"}}),
                   "Shadow", 254, 1},
        FormatCase{"lf, empty alias gives the real name", DropFormat::door32,
                   dropfile(11, {{1, "0"}, {6, "John Doe"}, {7, ""}, {8, "10"}, {10, "0"}}, "\n"), "John Doe", 10, 0},
        FormatCase{"cr, emulation 2 is ANSI", DropFormat::door32,
                   dropfile(11, {{7, "Shadow"}, {8, " 99"}, {10, "2"}}, "\r"), "Shadow", 99, 2},
        FormatCase{"Ctrl-Z and no final line end", DropFormat::door32,
                   withctrlz(dropfile(11, {{7, "Shadow"}, {8, "7"}, {10, "1"}, {11, "3"}})), "Shadow", 7, 1},
        FormatCase{"emulation on the last line before Ctrl-Z", DropFormat::door32,
                   withctrlz(dropfile(10, {{7, "Shadow"}, {10, "1"}})), "Shadow", 0, 1},
        FormatCase{"too short for the name", DropFormat::door32, dropfile(5, {{1, "2"}, {2, "5"}}), "", 0, 0},
        FormatCase{"long alias cut to 80", DropFormat::door32, dropfile(11, {{7, kname100}}), std::string(80, 'n'),
                   0, 0},
        FormatCase{"odd numbers", DropFormat::door32, dropfile(11, {{7, "A"}, {8, "-5"}, {10, "x"}}), "A", -5,
                   0}),
    NamedByWhat());

// DORINFO1.DEF: lines 7 and 8 the first and last name, 10 the graphics mode, 11 the level.
INSTANTIATE_TEST_SUITE_P(
    DorInfo, DropFileFormats,
    testing::Values(
        FormatCase{"crlf", DropFormat::dorinfo,
                   dropfile(13, {{7, "JOHN"}, {8, "DOE"}, {10, "1"}, {11, "110"}}), "JOHN DOE", 110, 1},
        FormatCase{"lf, no last name", DropFormat::dorinfo,
                   dropfile(13, {{7, "SHADOW"}, {8, ""}, {10, "0"}, {11, "5"}}, "\n"), "SHADOW", 5, 0},
        FormatCase{"cr, graphics mode 2 is ANSI", DropFormat::dorinfo,
                   dropfile(13, {{7, "JOHN"}, {8, "DOE"}, {10, "2"}, {11, "254"}}, "\r"), "JOHN DOE", 254, 2},
        FormatCase{"both name lines empty", DropFormat::dorinfo, dropfile(13, {{7, ""}, {8, ""}}), "", 0, 0},
        FormatCase{"Ctrl-Z and no final line end", DropFormat::dorinfo,
                   withctrlz(dropfile(11, {{7, "JOHN"}, {8, "DOE"}, {10, "1"}, {11, "60"}})), "JOHN DOE", 60, 1},
        FormatCase{"too short for the name", DropFormat::dorinfo, dropfile(6, {}), "", 0, 0},
        FormatCase{"first name alone in a short file", DropFormat::dorinfo, dropfile(7, {{7, "JOHN"}}), "JOHN", 0,
                   0},
        FormatCase{"long names joined, then cut to 80", DropFormat::dorinfo,
                   dropfile(13, {{7, std::string(50, 'f')}, {8, std::string(50, 'l')}}),
                   std::string(50, 'f') + " " + std::string(29, 'l'), 0, 0},
        FormatCase{"odd level", DropFormat::dorinfo, dropfile(13, {{7, "A"}, {8, ""}, {11, "32768"}}), "A", -32768, 0}),
    NamedByWhat());

// The two results are separate because a file can ask for a socket and yet give no usable handle;
// that case is socket true with an empty handle.
struct LineCase {
  const char* what;
  std::string bytes;
  bool socket;
  // Optional rather than a special number, because 0 is a valid handle and must differ from none.
  std::optional<int> handle;
};

void PrintTo(const LineCase& c, std::ostream* out) { *out << c.what; }

class Door32Line : public testing::TestWithParam<LineCase> {};

TEST_P(Door32Line, CommTypeTwoNamesTheSocketHandle) {
  const DoorLine line = parsedoor32(GetParam().bytes).line;
  EXPECT_EQ(line.socket, GetParam().socket);
  EXPECT_EQ(line.handle, GetParam().handle);
}

// The last two cases have no final line end: "2" alone still gives the type, and the Ctrl-Z after
// 0 is not part of the handle.
INSTANTIATE_TEST_SUITE_P(
    Cases, Door32Line,
    testing::Values(LineCase{"telnet", dropfile(11, {{1, "2"}, {2, "5"}}), true, 5},
                    LineCase{"blanks around the handle", dropfile(11, {{1, "2"}, {2, " 12 "}}, "\n"), true, 12},
                    LineCase{"local", dropfile(11, {{1, "0"}, {2, "5"}}), false, std::nullopt},
                    LineCase{"serial", dropfile(11, {{1, "1"}, {2, "3"}}), false, std::nullopt},
                    LineCase{"text", dropfile(11, {{1, "2"}, {2, "abc"}}), true, std::nullopt},
                    LineCase{"negative", dropfile(11, {{1, "2"}, {2, "-3"}}), true, std::nullopt},
                    LineCase{"no socket: standard input and output", dropfile(11, {{1, "2"}, {2, "-1"}}), false, std::nullopt},
                    LineCase{"no socket, with blanks", dropfile(11, {{1, "2"}, {2, " -1 "}}), false, std::nullopt},
                    LineCase{"digits and text", dropfile(11, {{1, "2"}, {2, "5x"}}), true, std::nullopt},
                    LineCase{"too large", dropfile(11, {{1, "2"}, {2, "99999999999"}}), true, std::nullopt},
                    LineCase{"empty", dropfile(11, {{1, "2"}, {2, ""}}), true, std::nullopt},
                    LineCase{"missing", "2", true, std::nullopt},
                    LineCase{"handle 0 before Ctrl-Z", "2\r\n0\x1a", true, 0}),
    NamedByWhat());

// The node, for the operator's log: DOOR.SYS line 4, DOOR32.SYS line 11;
// anything that is no node number gives none.
TEST(DropFileNode, ComesFromTheLineEachFormatKeepsItOn) {
  const struct {
    const char* what;
    DropFile drop;
    // 0 stands for no node, whether the line is missing, negative or not a number.
    int node;
  } cases[] = {
      {"DOOR.SYS", parsedoorsys(dropfile(52, {{4, "3"}, {11, "9"}})), 3},
      {"DOOR.SYS without one", parsedoorsys(dropfile(52, {{4, "x"}})), 0},
      {"DOOR.SYS, a negative one", parsedoorsys(dropfile(52, {{4, "-2"}})), 0},
      {"DOOR32.SYS", parsedoor32(dropfile(11, {{4, "3"}, {11, "12"}})), 12},
      {"DOOR32.SYS cut short", parsedoor32(dropfile(10, {})), 0},
  };
  for (const auto& c : cases) EXPECT_EQ(c.drop.node, c.node) << c.what;
}

// Reading from disk: each format's byte limit, and a file that cannot be opened.
class ReadDropFile : public testing::Test {
 protected:
  // The file has the same name for all formats, so only the format argument can decide how it is
  // read. Each call overwrites the file of the one before.
  Result<DropFile> read(const std::string& bytes, DropFormat format) {
    writebytes(dir.file("door.sys"), bytes);
    return readdropfile(files, dir.file("door.sys").c_str(), format);
  }

  TempDir dir;
  SystemFileSystem files;
};

TEST_F(ReadDropFile, NewFormatsReadUpTo4096Bytes) {
  // Line 36 begins at byte 4091; its first five letters are within the limit.
  const std::string bytes = dropfile(52, {{33, std::string(2000, 'p')}, {34, std::string(1931, 'q')}, {36, "Shadowed"}});
  ASSERT_EQ(bytes.find("Shadowed"), 4091u);
  auto drop = read(bytes, DropFormat::doorsys);
  ASSERT_TRUE(drop.ok());
  // A name cut by the limit is kept as far as it goes, and the read still succeeds.
  EXPECT_STREQ(drop->info.alias, "Shado");
}

TEST_F(ReadDropFile, ChainStaysWithin1024BytesWhateverTheFileIsCalled) {
  const std::string chain = dropfile(21, {{2, "Tester"}, {11, "254"}, {14, "1"}});
  auto drop = read(chain, DropFormat::chain);
  ASSERT_TRUE(drop.ok());
  EXPECT_STREQ(drop->info.alias, "Tester");
  EXPECT_EQ(drop->info.sl, 254);
  EXPECT_EQ(drop->info.ansi, 1);
  EXPECT_FALSE(drop->line.socket);

  // The first line and its end take 1032 bytes, so the alias starts past the limit and comes back
  // empty. Reading too far would give "Tester".
  drop = read(std::string(1030, 'a') + "\r\nTester\r\n", DropFormat::chain);
  ASSERT_TRUE(drop.ok());
  EXPECT_STREQ(drop->info.alias, "");
}

TEST_F(ReadDropFile, Door32GivesItsLineAndTheOthersNever) {
  const std::string bytes = dropfile(11, {{1, "2"}, {2, "7"}, {7, "Shadow"}});
  auto drop = read(bytes, DropFormat::door32);
  ASSERT_TRUE(drop.ok());
  EXPECT_TRUE(drop->line.socket);
  EXPECT_EQ(drop->line.handle, 7);
  // The same bytes are read again under the other formats, where "2" and "7" on the first two
  // lines say nothing about a connection.
  for (DropFormat format : {DropFormat::chain, DropFormat::doorsys, DropFormat::dorinfo}) {
    EXPECT_FALSE(read(bytes, format)->line.socket);
  }
}

TEST_F(ReadDropFile, MissingFileOrNoPathGivesNothing) {
  for (DropFormat format : {DropFormat::chain, DropFormat::doorsys, DropFormat::door32, DropFormat::dorinfo}) {
    EXPECT_FALSE(readdropfile(files, dir.file("missing").c_str(), format).ok());
    // A null path is accepted as input and gives a failed result, like a file that is not there.
    EXPECT_FALSE(readdropfile(files, nullptr, format).ok());
  }
}

}  // namespace
}  // namespace grimstay
