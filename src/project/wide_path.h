#pragma once
// Windows only: the program keeps every text in UTF-8 and the system's wide
// calls take UTF-16. Invalid sequences either way become U+FFFD.
#ifdef _WIN32
#include <string>
#include <string_view>

namespace tarn {

std::wstring widen(std::string_view utf8);
std::string narrow(std::wstring_view utf16);

// A path for the wide file calls: separators made "\", and past the classic
// 260-unit limit the absolute extended-length form ("\\?\C:\...",
// "\\?\UNC\server\share\..."), which reaches 32,767 units.
std::wstring winPath(const std::string& utf8);

// The program's message for an error code (GetLastError) when it has one for
// the cause, else the system's text without the line end.
std::string winError(unsigned long code);

}  // namespace tarn
#endif
