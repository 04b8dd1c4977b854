/*
 * Runs the command-line parser on whole argument lists and compares the command it returns with
 * the text it writes to its two streams. Each test goes through parse(), which supplies the
 * program name and captures both streams, so no process is started. Accepted and rejected command
 * lines are two tables of cases, named after their arguments by argumentsname(). The usage text is
 * not written out in full here: a --help run provides it, and the tests of mistakes and of the
 * manual page compare against that.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <vector>

#include "door/options.h"
#include "tests/support/names.h"

namespace grimstay {
namespace {

struct Parsed {
  CommandLine command;
  std::string out;
  std::string errors;
};

// The vector is a copy that is gone on return, but the strings it points to are literals in these
// tests, so a path that points at one of them stays usable in the result.
Parsed parse(std::vector<const char*> arguments) {
  // The parser expects the layout main() gets, with the program's name at index 0; an empty list
  // therefore becomes a count of 1.
  arguments.insert(arguments.begin(), "grimstay");
  StringOut out, errors;
  // Unlike main()'s argv, this array has no null pointer after its last element, so the parser has
  // to stop by the count. The two strings start empty because the streams hold their text only
  // once this call is over.
  Parsed parsed{parsecommandline(static_cast<int>(arguments.size()), arguments.data(), out, errors), "", ""};
  parsed.out = out.str();
  parsed.errors = errors.str();
  return parsed;
}

struct VisitCase {
  std::vector<const char*> arguments;
  DropFormat format;
  const char* path;  // null: no path given
};

// A case named after its arguments, every byte spelled out.
std::string argumentsname(const std::vector<const char*>& arguments) {
  std::string name;
  for (const char* argument : arguments) name += (name.empty() ? "" : "_") + bytesname(argument);
  // GoogleTest does not accept an empty test name, which the case without arguments would
  // otherwise get.
  return name.empty() ? "no_arguments" : name;
}

// GoogleTest finds this by the namespace of VisitCase, so it has to stay beside the type; without
// it a failing case is shown as raw bytes.
void PrintTo(const VisitCase& c, std::ostream* out) {
  *out << "grimstay";
  for (const char* argument : c.arguments) *out << " " << argument;
}

class CommandLineVisit : public testing::TestWithParam<VisitCase> {};

TEST_P(CommandLineVisit, ChoosesTheFormatAndPath) {
  const Parsed parsed = parse(GetParam().arguments);
  EXPECT_FALSE(parsed.command.exitstatus);
  EXPECT_EQ(parsed.command.format, GetParam().format);
  if (GetParam().path == nullptr) {
    EXPECT_EQ(parsed.command.path, nullptr);
  } else {
    ASSERT_NE(parsed.command.path, nullptr);
    // Compares the characters; EXPECT_EQ on two char pointers would compare addresses.
    EXPECT_STREQ(parsed.command.path, GetParam().path);
  }
  EXPECT_EQ(parsed.out, "");
  EXPECT_EQ(parsed.errors, "");
}

// Names come from the arguments alone and GoogleTest wants them unique, so two rows cannot have
// the same arguments. Where an option is repeated the last one counts: doorsys, then dorinfo,
// gives dorinfo.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineVisit,
    testing::Values(
        // The plain form: one path, read CHAIN.TXT-style whatever the file is called.
        VisitCase{{"/bbs/node1/chain.txt"}, DropFormat::chain, "/bbs/node1/chain.txt"},
        VisitCase{{"door.sys"}, DropFormat::chain, "door.sys"},
        VisitCase{{"DOOR32.SYS"}, DropFormat::chain, "DOOR32.SYS"},
        VisitCase{{"dorinfo1.def"}, DropFormat::chain, "dorinfo1.def"},
        // Arguments after the path are ignored, options among them too.
        VisitCase{{"chain.txt", "--dropfile=door32", "--bogus"}, DropFormat::chain, "chain.txt"},
        VisitCase{{"--dropfile=chain", "chain.txt"}, DropFormat::chain, "chain.txt"},
        VisitCase{{"--dropfile=doorsys", "door.sys"}, DropFormat::doorsys, "door.sys"},
        VisitCase{{"--dropfile=door32", "door32.sys"}, DropFormat::door32, "door32.sys"},
        VisitCase{{"--dropfile=dorinfo", "DORINFO3.DEF"}, DropFormat::dorinfo, "DORINFO3.DEF"},
        VisitCase{{"--dropfile=doorsys", "--dropfile=dorinfo", "x"}, DropFormat::dorinfo, "x"},
        // "--" ends the options; a lone "-" is a path.
        VisitCase{{"--dropfile=door32", "--", "--help"}, DropFormat::door32, "--help"},
        VisitCase{{"-"}, DropFormat::chain, "-"},
        // No path: start-up reports the door information file as not found.
        VisitCase{{}, DropFormat::chain, nullptr}, VisitCase{{"--dropfile=doorsys"}, DropFormat::doorsys, nullptr},
        VisitCase{{"--"}, DropFormat::chain, nullptr}),
    [](const testing::TestParamInfo<VisitCase>& info) { return argumentsname(info.param.arguments); });

TEST(CommandLineEnd, HelpPrintsTheUsageWithEveryFormatAndEndsWith0) {
  // The second list shows that a valid option in front does not keep --help from ending the run.
  for (auto arguments : {std::vector<const char*>{"--help"}, std::vector<const char*>{"--dropfile=door32", "--help"}}) {
    const Parsed parsed = parse(arguments);
    EXPECT_EQ(parsed.command.exitstatus, 0);
    // Searching backwards from position 0 can match only at the very start, so this is a test for
    // a prefix.
    EXPECT_EQ(parsed.out.rfind("Usage: grimstay [OPTION]... DROPFILE\n", 0), 0u) << parsed.out;
    // The spaces around each name tie the match to an entry of the list; "--dropfile=chain"
    // elsewhere in the text would not count as "  chain ".
    for (const char* format : {"  chain ", "  doorsys ", "  door32 ", "  dorinfo "}) {
      EXPECT_NE(parsed.out.find(format), std::string::npos) << format;
    }
    EXPECT_EQ(parsed.errors, "");
  }
}

// --check comes first here, to show that it does not end the parsing: the options and the path
// after it still take effect.
TEST(CommandLineCheck, AsksForTheReportWithTheOtherOptionsAndThePath) {
  const Parsed checked = parse({"--check", "--dropfile=doorsys", "--node=3", "DOOR.SYS"});
  EXPECT_FALSE(checked.command.exitstatus);
  EXPECT_TRUE(checked.command.check);
  EXPECT_EQ(checked.command.format, DropFormat::doorsys);
  EXPECT_EQ(checked.command.node, 3);
  EXPECT_STREQ(checked.command.path, "DOOR.SYS");
  EXPECT_FALSE(parse({"DOOR.SYS"}).command.check);
  EXPECT_FALSE(parse({"--", "--check"}).command.check) << "after -- it is the path";
}

// Every option the usage lists is described in the manual page, as a
// paragraph of its own.
TEST(CommandLineEnd, TheManualPageDescribesEveryOptionOfTheUsage) {
  // The page is read from the source tree, whose path the build has to define as
  // GRIMSTAY_SOURCE_DIR.
  std::ifstream page(std::string(GRIMSTAY_SOURCE_DIR) + "/man/grimstay.6");
  ASSERT_TRUE(page);
  // The extra parentheses around the first argument keep this from being read as the declaration
  // of a function.
  const std::string manual((std::istreambuf_iterator<char>(page)), std::istreambuf_iterator<char>());
  const std::string usage = parse({"--help"}).out;
  // The name ends at the first character that is neither a lower-case letter nor a hyphen, so
  // "--dropfile=door32" yields "dropfile".
  const std::regex option("--([a-z][a-z-]*)");
  int found = 0;
  for (auto it = std::sregex_iterator(usage.begin(), usage.end(), option); it != std::sregex_iterator(); ++it) {
    std::string name = (*it)[1];
    std::string escaped;
    // The page writes each hyphen as \- in roff, so "sysop-level" is looked for as "sysop\-level".
    for (char c : name) escaped += c == '-' ? std::string("\\-") : std::string(1, c);
    // The leading newline asks for a macro line of the option's own, not a mention in running
    // text: .B for a plain option, .BI with "=" for one that takes a value.
    const bool described = manual.find("\n.B \\-\\-" + escaped) != std::string::npos ||
                           manual.find("\n.BI \\-\\-" + escaped + "=") != std::string::npos;
    EXPECT_TRUE(described) << "--" << name;
    ++found;
  }
  // Guards against an empty pass: if the pattern matched nothing, the loop would check nothing.
  // Occurrences are counted, so an option the usage names twice adds two.
  EXPECT_GE(found, 7) << usage;
}

TEST(CommandLineEnd, VersionPrintsNameAndVersionAndEndsWith0) {
  const Parsed parsed = parse({"--version"});
  EXPECT_EQ(parsed.command.exitstatus, 0);
  EXPECT_EQ(parsed.out, "grimstay 1.4\n");
  EXPECT_EQ(parsed.errors, "");
}

struct MistakeCase {
  std::vector<const char*> arguments;
  const char* message;
};

void PrintTo(const MistakeCase& c, std::ostream* out) { *out << c.message; }

class CommandLineMistake : public testing::TestWithParam<MistakeCase> {};

// The usage has to follow the message on the error stream, exactly as --help prints it on the
// other one, which stays empty here.
TEST_P(CommandLineMistake, PrintsOneLineAndTheUsageAndEndsWith2) {
  const Parsed parsed = parse(GetParam().arguments);
  EXPECT_EQ(parsed.command.exitstatus, 2);
  EXPECT_EQ(parsed.out, "");
  const std::string usage = parse({"--help"}).out;
  EXPECT_EQ(parsed.errors, std::string(GetParam().message) + "\n" + usage);
}

// The numbers lie just outside their ranges: 0 and 65536 for a port, 32768 for a level. "80x"
// shows that trailing characters spoil a number, "DOORSYS" that formats are case-sensitive. An
// option that needs a value but has no "=" is unknown as a whole, and the first mistake ends the
// parsing, so --help after --bogus is not obeyed.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineMistake,
    testing::Values(MistakeCase{{"--dropfile=door64", "door.sys"}, "grimstay: unknown drop file format 'door64'"},
                    MistakeCase{{"--dropfile=DOORSYS", "door.sys"}, "grimstay: unknown drop file format 'DOORSYS'"},
                    MistakeCase{{"--dropfile=", "door.sys"}, "grimstay: unknown drop file format ''"},
                    MistakeCase{{"--dropfile", "door32", "door32.sys"}, "grimstay: unknown option '--dropfile'"},
                    MistakeCase{{"--colour", "chain.txt"}, "grimstay: unknown option '--colour'"},
                    MistakeCase{{"-h"}, "grimstay: unknown option '-h'"},
                    MistakeCase{{"--bogus", "--help"}, "grimstay: unknown option '--bogus'"},
                    MistakeCase{{"--connect=0", "x"}, "grimstay: --connect needs a port from 1 to 65535, not '0'"},
                    MistakeCase{{"--connect=65536", "x"}, "grimstay: --connect needs a port from 1 to 65535, not '65536'"},
                    MistakeCase{{"--connect=80x", "x"}, "grimstay: --connect needs a port from 1 to 65535, not '80x'"},
                    MistakeCase{{"--connect", "x"}, "grimstay: unknown option '--connect'"},
                    MistakeCase{{"--sysop-level=32768", "x"},
                                "grimstay: --sysop-level needs a level from -32768 to 32767, not '32768'"},
                    MistakeCase{{"--sysop-level=", "x"}, "grimstay: --sysop-level needs a level from -32768 to 32767, not ''"},
                    MistakeCase{{"--node=0", "x"}, "grimstay: --node needs a node number from 1 to 65535, not '0'"},
                    MistakeCase{{"--node=-2", "x"}, "grimstay: --node needs a node number from 1 to 65535, not '-2'"}),
    [](const testing::TestParamInfo<MistakeCase>& info) { return argumentsname(info.param.arguments); });

// The options for the BBS: what each sets, and what is left when none is given.
TEST(CommandLineBbsOptions, SetTheLineTheOperatorLevelAndTheNode) {
  const Parsed none = parse({"chain.txt"});
  // Port 0 and node 0 lie outside what the options accept, so they can only mean "not given"; 254
  // is a level that --sysop-level accepts too.
  EXPECT_EQ(none.command.connectport, 0);
  EXPECT_EQ(none.command.sysoplevel, 254);
  EXPECT_EQ(none.command.node, 0);
  const Parsed all = parse({"--connect=2323", "--sysop-level=100", "--node=3", "--dropfile=door32", "door32.sys"});
  EXPECT_FALSE(all.command.exitstatus);
  EXPECT_EQ(all.command.connectport, 2323);
  EXPECT_EQ(all.command.sysoplevel, 100);
  EXPECT_EQ(all.command.node, 3);
  EXPECT_EQ(all.command.format, DropFormat::door32);
  EXPECT_STREQ(all.command.path, "door32.sys");
  // A minus sign after the "=" belongs to the value, since levels go down to -32768.
  EXPECT_EQ(parse({"--sysop-level=-5", "x"}).command.sysoplevel, -5);
}

}  // namespace
}  // namespace grimstay
