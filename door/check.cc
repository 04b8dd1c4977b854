/*
 * Goes through a visit's start-up step by step and reports each finding, in place of the visit
 * itself, when rundoor is given the check option. checkvisit runs the steps in order, because the
 * later ones need what the earlier ones found: the line needs the drop file, and the data files,
 * lock and log need the directory that path.gs names. The helpers that return a bool say whether a
 * visit could get past that step, and checkvisit gathers these into its exit status. The tests
 * here mirror those in rundoor and Store, so a change there has to be followed here.
 */
#include "door/check.h"

#include <optional>

#include <cstdint>
#include <string>

#include "common/filenames.h"
#include "common/log.h"
#include "common/pathfile.h"
#include "common/records.h"
#include "common/store.h"
#include "common/tables.h"
#include "dropfile/dropfile.h"
#include "platform/lines.h"
#include "platform/socketline.h"

namespace grimstay {
namespace {

// Reports the drop file; false when a visit could not read it.
bool checkdropfile(const CommandLine& command, const Result<DropFile>& drop, TextOut& out) {
  out << "drop file: ";
  if (!drop.ok()) {
    out << (command.path ? drop.status().message() : std::string("none named")) << " (" << formatname(command.format)
        << "): the caller would see \"Data file not found\"\n";
    return false;
  }
  // The same choice as in rundoor: a node on the command line goes before the drop file's, and 0
  // stands for none in both.
  const int node = command.node != 0 ? command.node : drop->node;
  out << command.path << " (" << formatname(command.format) << "): alias " << quoted(textof(drop->info.alias))
      << ", level " << drop->info.sl << (drop->info.sl >= command.sysoplevel ? " (operator)" : "") << ", ANSI "
      << (drop->info.ansi != 0 ? "on" : "off") << ", node ";
  if (node != 0) {
    out << node << "\n";
  } else {
    out << "none\n";
  }
  return true;
}

// Reports the caller's line and where the operator's messages go; false when
// a visit would end at once for want of a line.
bool checkline(const CommandLine& command, const DropFile& drop, TextOut& out) {
  // Where the door would look for the caller's line: a --connect line is a
  // socket of its own, never standard error.
  bool errorsonline = false;
  out << "line: ";
  // Tested first, as in rundoor, so a --connect port hides any socket the drop file names. No
  // connection is made, so the port cannot count against the visit here, though rundoor ends with
  // 2 when it cannot connect.
  if (command.connectport != 0) {
    out << "127.0.0.1 port " << command.connectport << " (--connect; not tried)\n";
  } else if (drop.line.socket) {
    const std::optional<int> handle = drop.line.handle;
    // The handle may be missing altogether, so that is tested before it is used. rundoor ends on
    // the same condition before it loads anything.
    if (!handle || !isopensocket(*handle)) {
      out << "DOOR32.SYS says comm type 2, but its line 2 names no open socket";
      if (handle) out << " (handle " << *handle << ")";
      out << "\n";
      return false;
    }
    out << "the socket " << *handle << " that DOOR32.SYS names\n";
    errorsonline = errorsoncallersline(*handle);
  } else {
    out << "standard input, " << linekind(0) << ", and standard output, " << linekind(1) << "\n";
    errorsonline = errorsoncallersline(std::nullopt);
  }
  out << "operator messages: ";
  if (errorsonline) {
    out << "standard error is the caller's line, so they go to the log, or to " << kerrfile
        << " in the start directory while there is none\n";
  } else {
    out << "standard error, " << linekind(2) << "\n";
  }
  return true;
}

// Reports a data file; false when a visit could not open it.
bool checkdatafile(FileSystem& files, const std::string& directory, const char* name, std::uint64_t fullsize,
                   bool created, TextOut& out) {
  const std::string path = joinpath(directory, name);
  out << name << ": ";
  // Asks for no bytes: this only learns whether the file can be opened, and its length is asked
  // for separately below.
  auto opened = files.readraw(path, 0);
  if (!opened.ok()) {
    if (created && opened.status().isnotfound()) {
      out << "not there; a visit creates it with the default squeals\n";
      return true;
    }
    out << opened.status().message() << "; run initgs in the start directory to set up a game\n";
    return created;
  }
  // The file could be opened, so an unknown or short size is reported without stopping the visit:
  // Store::read clears the records first and then fills those the file holds.
  auto size = files.filesize(path);
  if (!size.ok()) {
    out << size.status().message() << "\n";
  } else if (*size < fullsize) {
    out << "holds " << *size << " of its " << fullsize << " bytes; the records it lacks read as empty\n";
  } else {
    out << "whole, " << *size << " bytes\n";
  }
  return true;
}

void checklock(FileSystem& files, const std::string& directory, TextOut& out) {
  const std::string path = joinpath(directory, klockfile);
  out << "lock: ";
  if (!files.filesize(path).ok()) {
    out << path << " is not there yet; the first visit creates it\n";
    return;
  }
  // A result that is ok but holds nothing means another process has the lock; a failed one means
  // it could not be tried. Store::load goes on without the lock in that last case.
  auto lock = files.trylockfile(path);
  if (!lock.ok()) {
    out << lock.status().message() << "; a visit would read the data files without it\n";
  } else if (!*lock) {
    out << path << " is held by another door or gsadmin just now; a visit would wait for it\n";
  } else {
    out << path << " is free\n";
  }
}

void checklog(FileSystem& files, const std::string& directory, TextOut& out) {
  const std::string path = joinpath(directory, klogfile);
  out << "log: " << path;
  if (auto size = files.filesize(path); size.ok()) {
    out << ", " << *size << " bytes\n";
  } else if (size.status().isnotfound()) {
    out << ", not written yet\n";
  } else {
    out << ": " << size.status().message() << "\n";
  }
}

}  // namespace

int checkvisit(const CommandLine& command, FileSystem& files, TextOut& out) {
  const Result<DropFile> drop = readdropfile(files, command.path, command.format);
  bool starts = checkdropfile(command, drop, out);
  // The check stands before the && so that it runs and prints its findings even when starts is
  // already false; the other way round, the first failure would silence the rest.
  if (drop.ok()) starts = checkline(command, *drop, out) && starts;
  // Taken before the change of directory below, which needs it to come back.
  const std::string startdir = files.currentdirectory().value_or("");
  if (auto earlier = files.filesize(joinpath(startdir, kerrfile)); earlier.ok()) {
    out << kerrfile << ": " << joinpath(startdir, kerrfile) << " holds " << *earlier << " bytes of earlier messages\n";
  }
  auto named = readpathfile(files, kpathfile);
  // With no path.gs there is no data directory to look in, so the checks of the data files, lock
  // and log are left out.
  if (!named.ok()) {
    out << "path.gs: none in the start directory " << startdir << " (" << named.status().reason()
        << "); run initgs there to set up the game. The caller would see \"There is a problem\"\n";
    out << "a visit would not start\n";
    return 1;
  }
  out << "path.gs: names " << quoted(*named) << "\n";
  std::string datadir = startdir;
  // Entered and left again: the data directory is found as a visit finds it.
  if (Status entered = files.changedirectory(*named); entered.ok()) {
    // Asked for while still inside, so that a relative name in path.gs becomes a path that can be
    // used from the start directory again.
    datadir = files.currentdirectory().value_or(*named);
    files.changedirectory(startdir).ignore();
    out << "data directory: " << datadir << "\n";
  } else {
    out << "data directory: " << entered.message() << "; the data files are looked for in the start directory "
        << startdir << "\n";
  }
  // Entry 0 of the objects is not kept in the file, so its full size is 199 records; players.gs
  // holds all 41 slots, from 0 on.
  starts = checkdatafile(files, datadir, kobjectsfile, kobjectsize * (kobjectcount - 1), false, out) && starts;
  starts = checkdatafile(files, datadir, kplayersfile, kplayersize * kslotcount, false, out) && starts;
  // A missing squel.gs is made by the visit: it never stops one.
  checkdatafile(files, datadir, ksquelfile, ksquelsize * (knarkcount - 1), true, out);
  // Neither the lock nor the log changes the result: a held lock only makes a visit wait, and a
  // log may not have been written yet.
  checklock(files, datadir, out);
  checklog(files, datadir, out);
  out << (starts ? "a visit would start\n" : "a visit would not start\n");
  return starts ? 0 : 1;
}

}  // namespace grimstay
