/*
 * Converts text between the process's code page and UTF-16, and turns Windows error numbers into
 * readable text. Both conversions call the API twice, first for the length and then to fill a
 * string of that size.
 */
#include "platform/windows_text.h"

namespace grimstay {

std::wstring widened(std::string_view text) {
  // The API reports a length of zero as an error, so empty text is answered here.
  if (text.empty()) return {};
  const int size = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
  return wide;
}

std::string narrowed(std::wstring_view text) {
  if (text.empty()) return {};
  const int size =
      WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string narrow(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), narrow.data(), size, nullptr, nullptr);
  return narrow;
}

std::string windowserrortext(DWORD error) {
  char buffer[512];
  // Inserts are ignored because no arguments are passed for placeholders such as %1.
  DWORD size = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0, buffer,
                              sizeof buffer, nullptr);
  // The system's text ends in a full stop and a line end, which the
  // programs' own sentences around it do not want.
  while (size > 0 && (buffer[size - 1] == '\n' || buffer[size - 1] == '\r' || buffer[size - 1] == '.')) --size;
  const std::string number = "error " + std::to_string(error);
  // On an English system 5 gives "Access is denied (error 5)"; a number without a system text
  // gives just "error" and the number.
  return size == 0 ? number : std::string(buffer, size) + " (" + number + ")";
}

}  // namespace grimstay
