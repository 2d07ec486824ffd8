#ifdef _WIN32
#include "project/wide_path.h"
#include "project/system_messages.h"

#include <windows.h>

namespace tarn {

std::wstring widen(std::string_view s) {
  if (s.empty()) return {};
  int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), int(s.size()), nullptr, 0);
  std::wstring w(size_t(n > 0 ? n : 0), L'\0');
  if (n > 0) MultiByteToWideChar(CP_UTF8, 0, s.data(), int(s.size()), w.data(), n);
  return w;
}

std::string narrow(std::wstring_view w) {
  if (w.empty()) return {};
  int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), int(w.size()), nullptr, 0, nullptr, nullptr);
  std::string s(size_t(n > 0 ? n : 0), '\0');
  if (n > 0) WideCharToMultiByte(CP_UTF8, 0, w.data(), int(w.size()), s.data(), n, nullptr, nullptr);
  return s;
}

std::wstring winPath(const std::string& utf8) {
  std::wstring w = widen(utf8);
  if (w.rfind(L"\\\\?\\", 0) == 0) return w;  // already extended: taken literally
  for (auto& c : w)
    if (c == L'/') c = L'\\';
  // CreateDirectoryW stops at 248 units, the other calls at 260.
  if (w.size() < 248) return w;
  // Given no buffer, the call returns the units needed with the ending null; the second returns
  // the length without it. A result not below full.size() means the path outgrew the buffer in
  // between, and the unextended form is returned.
  DWORD n = GetFullPathNameW(w.c_str(), 0, nullptr, nullptr);
  if (n == 0) return w;
  std::wstring full(n, L'\0');
  n = GetFullPathNameW(w.c_str(), n, full.data(), nullptr);
  if (n == 0 || n >= full.size()) return w;
  full.resize(n);
  if (full.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

std::string winError(unsigned long code) {
  // The program's own words for the common causes; the system's text, in the
  // system's language, only for the rest.
  if (std::string_view m = windowsMessage(code); !m.empty()) return std::string(m);
  wchar_t* text = nullptr;
  DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                           nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring w = n && text ? std::wstring(text, n) : std::wstring();
  if (text) LocalFree(text);
  while (!w.empty() && (w.back() == L'\n' || w.back() == L'\r' || w.back() == L' ' || w.back() == L'.')) w.pop_back();
  if (w.empty()) return "Error del sistema " + std::to_string(code);
  return narrow(w);
}

}  // namespace tarn
#endif
