// The file named on the command line: `tarn.exe FILE`, which is also how
// the shell starts the program for a double click on a project or an
// "Open with" on an image.
#include <windows.h>

#include <shellapi.h>

#include <string>
#include <vector>

#include "platform/windows/bridge_windows.h"
#include "project/wide_path.h"
#include "ui/start_file.h"

namespace tarn::win {

namespace {

// The absolute form of a path given relative to the current folder; the
// path as given when the system cannot make one.
std::wstring absolutePath(const std::wstring& given) {
  DWORD need = GetFullPathNameW(given.c_str(), 0, nullptr, nullptr);
  if (need == 0) return given;
  std::vector<wchar_t> buf(need);
  DWORD n = GetFullPathNameW(given.c_str(), need, buf.data(), nullptr);
  return n == 0 || n >= need ? given : std::wstring(buf.data(), n);
}

}  // namespace

void openCommandLine(const wchar_t* commandLine) {
  if (!commandLine || !*commandLine) return;
  int argc = 0;
  LPWSTR* argv = CommandLineToArgvW(commandLine, &argc);
  if (!argv) return;
  std::wstring given = argc > 1 ? argv[1] : L"";
  LocalFree(argv);
  if (given.empty()) return;
  // Restarted by the system after the session's end: the rescue copies.
  if (given == widen(kRescueArgument)) return openAtStart(std::string(kRescueArgument));
  openAtStart(narrow(absolutePath(given)));
}

}  // namespace tarn::win
