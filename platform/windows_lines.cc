/*
 * Tells whether two descriptor numbers lead to the same place, and names in words the kind of
 * thing one leads to. Both functions first turn the number into a Windows handle and count null
 * and INVALID_HANDLE_VALUE as not open. They only query handles and close none.
 */
#include <windows.h>

#include <cstdint>

#include "platform/lines.h"

namespace grimstay {
namespace {

HANDLE handleof(int fd) {
  switch (fd) {
    case 0: return GetStdHandle(STD_INPUT_HANDLE);
    case 1: return GetStdHandle(STD_OUTPUT_HANDLE);
    case 2: return GetStdHandle(STD_ERROR_HANDLE);
    // Any other number is taken as the handle value itself, not as a C runtime descriptor. The
    // widening keeps the sign, so -1 becomes INVALID_HANDLE_VALUE, which the callers reject.
    default: return reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(fd));
  }
}

bool isconsole(HANDLE handle) {
  DWORD mode = 0;
  return GetConsoleMode(handle, &mode) != 0;
}

}  // namespace

bool sameline(int fd, int other) {
  HANDLE one = handleof(fd);
  HANDLE two = handleof(other);
  if (one == nullptr || one == INVALID_HANDLE_VALUE || two == nullptr || two == INVALID_HANDLE_VALUE) return false;
  if (one == two) return true;
  // A process has one console: its input and its screen are the one line.
  if (isconsole(one) && isconsole(two)) return true;
  // Two different handles can still be open on one file: the volume's serial number and both
  // halves of the file index must agree.
  BY_HANDLE_FILE_INFORMATION first{};
  BY_HANDLE_FILE_INFORMATION second{};
  if (!GetFileInformationByHandle(one, &first) || !GetFileInformationByHandle(two, &second)) return false;
  return first.dwVolumeSerialNumber == second.dwVolumeSerialNumber && first.nFileIndexHigh == second.nFileIndexHigh &&
         first.nFileIndexLow == second.nFileIndexLow;
}

std::string linekind(int fd) {
  HANDLE handle = handleof(fd);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return "not open";
  switch (GetFileType(handle)) {
    case FILE_TYPE_CHAR: return isconsole(handle) ? "a console" : "a device";
    case FILE_TYPE_PIPE: return "a pipe or a socket";
    case FILE_TYPE_DISK: return "a file";
    default: return "not open";
  }
}

}  // namespace grimstay
