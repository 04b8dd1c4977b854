/*
 * Turns the arguments into a CommandLine, reading from left to right and stopping at the path, at
 * "--", at help or version, or at the first mistake. An option's text goes through valueof, which
 * splits off the value, and then through numberin or the list of format names, which check it. An
 * exit status in the result means the program is to end; without one, the other fields describe
 * the visit. When an option is repeated, the last value stands.
 */
#include "door/options.h"

#include <charconv>
#include <initializer_list>
#include <string_view>

#include "version.h"

namespace grimstay {
namespace {

constexpr std::string_view kusage =
    "Usage: grimstay [OPTION]... DROPFILE\n"
    "       grimstay --check [OPTION]... DROPFILE\n"
    "       grimstay --help | --version\n"
    "Runs one caller's visit of the GRIMSTAY door. DROPFILE is the door\n"
    "information file the BBS wrote for the caller.\n"
    "  --dropfile=FORMAT  the kind of DROPFILE:\n"
    "                       chain    CHAIN.TXT-style file (the default)\n"
    "                       doorsys  DOOR.SYS\n"
    "                       door32   DOOR32.SYS (comm type 2: the caller's socket\n"
    "                                named on line 2; handle -1: standard I/O)\n"
    "                       dorinfo  DORINFO1.DEF or DORINFOn.DEF\n"
    "  --connect=PORT     connect to PORT on the loopback address and serve the\n"
    "                     caller on that connection (a BBS that listens for its door)\n"
    "  --sysop-level=N    the security level that opens the operator keys (254)\n"
    "  --node=N           the BBS's node, for the log and the list of visits,\n"
    "                     where the drop file names none\n"
    "  --check            play nothing and change nothing: print what a visit\n"
    "                     would find (the drop file, the line, path.gs, the data\n"
    "                     directory and files, the lock, the log) on standard\n"
    "                     output; exit status 0 when a visit would start, 1 when not\n";

CommandLine mistake(TextOut& errors, std::string_view what, std::string_view text) {
  errors << "grimstay: " << what << " '" << text << "'\n" << kusage;
  // The braces fill exitstatus because it is the first field of CommandLine; moving that field
  // would change what this returns.
  return {2};
}

// The value of "--name=value" when argument is that option.
std::optional<std::string_view> valueof(std::string_view argument, std::string_view name) {
  // The length test comes before the index, so "--node" alone is turned down without reading past
  // its end, and "--nodes=3" fails on the 's'. "--node=" passes and yields an empty value.
  if (!argument.starts_with(name) || argument.size() <= name.size() || argument[name.size()] != '=') {
    return std::nullopt;
  }
  return argument.substr(name.size() + 1);
}

// A whole decimal number from low to high, or nothing.
std::optional<int> numberin(std::string_view text, int low, int high) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first character it cannot use, so "12x" leaves end at the x and is
  // refused. An empty text, a leading '+' or blank, and a number too large for int come back as
  // errors.
  if (error != std::errc() || end != text.data() + text.size() || value < low || value > high) return std::nullopt;
  return value;
}

}  // namespace

CommandLine parsecommandline(int argc, const char* const* argv, TextOut& out, TextOut& errors) {
  CommandLine command;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--") {
      // After "--" a path may begin with '-'; with nothing after it, path stays null.
      if (i + 1 < argc) command.path = argv[i + 1];
      break;
    }
    // Anything else not starting with '-' (a lone "-" included) is the path.
    if (argument.size() < 2 || argument[0] != '-') {
      // Only the pointer is kept, so argv must outlive the command.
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
    if (argument == "--check") {
      command.check = true;
    } else if (auto name = valueof(argument, "--dropfile")) {
      std::optional<DropFormat> found;
      for (DropFormat known : {DropFormat::chain, DropFormat::doorsys, DropFormat::door32, DropFormat::dorinfo}) {
        if (formatname(known) == *name) found = known;
      }
      if (!found) return mistake(errors, "unknown drop file format", *name);
      command.format = *found;
    } else if (auto port = valueof(argument, "--connect")) {
      auto value = numberin(*port, 1, 65535);
      if (!value) return mistake(errors, "--connect needs a port from 1 to 65535, not", *port);
      command.connectport = *value;
    } else if (auto level = valueof(argument, "--sysop-level")) {
      auto value = numberin(*level, -32768, 32767);
      if (!value) return mistake(errors, "--sysop-level needs a level from -32768 to 32767, not", *level);
      // The range check above makes this narrowing lossless.
      command.sysoplevel = static_cast<std::int16_t>(*value);
    } else if (auto node = valueof(argument, "--node")) {
      auto value = numberin(*node, 1, 65535);
      if (!value) return mistake(errors, "--node needs a node number from 1 to 65535, not", *node);
      command.node = *value;
    } else {
      // An option that needs a value but came without '=' also ends here, as does "--check=1".
      return mistake(errors, "unknown option", argument);
    }
  }
  return command;
}

}  // namespace grimstay
