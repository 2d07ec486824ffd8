#pragma once
// A fresh temporary folder per test, reached through UTF-8 paths.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "project/wide_path.h"

namespace wintest {

// Creates a unique folder under the system's temporary folder; removed
// with its files (one level deep) at the end of the test.
struct TempDir {
  std::string path;
  TempDir() {
    wchar_t base[MAX_PATH + 1];
    DWORD n = GetTempPathW(MAX_PATH + 1, base);
    std::string root = tarn::narrow(std::wstring_view(base, n));
    for (unsigned k = GetTickCount() ^ GetCurrentProcessId();; k++) {
      path = root + "tarn-test-" + std::to_string(k);
      if (CreateDirectoryW(tarn::winPath(path).c_str(), nullptr)) break;
    }
  }
  ~TempDir() { removeTree(tarn::winPath(path)); }
  static void removeTree(const std::wstring& dir) {
    WIN32_FIND_DATAW fd;
    HANDLE h = FindFirstFileW((dir + L"\\*").c_str(), &fd);
    if (h != INVALID_HANDLE_VALUE) {
      do {
        std::wstring name = fd.cFileName;
        if (name == L"." || name == L"..") continue;
        std::wstring full = dir + L"\\" + name;
        if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) removeTree(full);
        else DeleteFileW(full.c_str());
      } while (FindNextFileW(h, &fd));
      FindClose(h);
    }
    RemoveDirectoryW(dir.c_str());
  }
};

}  // namespace wintest
