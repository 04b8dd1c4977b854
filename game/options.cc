/*
 * Walks the arguments from left to right and stops at the first path, at "--", at help or version,
 * or at the first mistake. The result carries an exit status only when the program should end, so
 * a caller must test that before using format and path. A new format needs a row in kformats and a
 * line in the usage text.
 */
#include "game/options.h"

#include <string_view>

#include "version.h"

namespace grimstay {
namespace {

constexpr std::string_view kusage =
    "Usage: grimstay [--dropfile=FORMAT] DROPFILE\n"
    "       grimstay --help | --version\n"
    "Runs one caller's visit of the GRIMSTAY door. DROPFILE is the door\n"
    "information file the BBS wrote for the caller; FORMAT names its kind:\n"
    "  chain    CHAIN.TXT-style file (the default)\n"
    "  doorsys  DOOR.SYS\n"
    "  door32   DOOR32.SYS (comm type 2: the caller's socket named on line 2)\n"
    "  dorinfo  DORINFO1.DEF or DORINFOn.DEF\n";

constexpr std::string_view kdropfileoption = "--dropfile=";

struct FormatName {
  std::string_view name;
  DropFormat format;
};

constexpr FormatName kformats[] = {
    {"chain", DropFormat::chain},
    {"doorsys", DropFormat::doorsys},
    {"door32", DropFormat::door32},
    {"dorinfo", DropFormat::dorinfo},
};

CommandLine mistake(TextOut& errors, std::string_view what, std::string_view text) {
  errors << "grimstay: " << what << " '" << text << "'\n" << kusage;
  // The single value fills exitstatus, the first member, so a member added before it would take
  // the 2 instead.
  return {2};
}

}  // namespace

CommandLine parsecommandline(int argc, const char* const* argv, TextOut& out, TextOut& errors) {
  CommandLine command;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--") {
      // This lets a path begin with '-': "-- -x" gives "-x". A "--" at the very end leaves the
      // path null.
      if (i + 1 < argc) command.path = argv[i + 1];
      break;
    }
    // Anything else not starting with '-' (a lone "-" included) is the path.
    if (argument.size() < 2 || argument[0] != '-') {
      command.path = argv[i];
      break;
    }
    if (argument == "--help") {
      out << kusage;
      return {0};
    }
    if (argument == "--version") {
      out << "grimstay " GRIMSTAY_VERSION "\n";
      return {0};
    }
    // The prefix includes the '=', so "--dropfile" alone is an unknown option, while "--dropfile="
    // has an empty name and is refused as a format.
    if (!argument.starts_with(kdropfileoption)) return mistake(errors, "unknown option", argument);
    const std::string_view name = argument.substr(kdropfileoption.size());
    const FormatName* found = nullptr;
    for (const FormatName& known : kformats) {
      if (known.name == name) found = &known;
    }
    if (found == nullptr) return mistake(errors, "unknown drop file format", name);
    // When the option is repeated, the last format wins.
    command.format = found->format;
  }
  return command;
}

}  // namespace grimstay
