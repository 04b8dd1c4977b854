#pragma once
#include <windows.h>

#include <string>
#include <string_view>

namespace grimstay {

// Paths and texts cross into the Windows API in the process's code page,
// the one its command line arrives in.
std::wstring widened(std::string_view text);
std::string narrowed(std::wstring_view text);

// The system's own words for a Windows error, with its number.
std::string windowserrortext(DWORD error);

}  // namespace grimstay
