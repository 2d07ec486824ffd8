// Folder calls through std::filesystem with UTF-8 paths; folders are made
// with the system's own call so that they are owner-only from the start.
#include "project/folders.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

#ifdef _WIN32
#include <windows.h>

#include "project/wide_path.h"
#else
#include <sys/stat.h>
#endif

namespace tarn {

namespace {

namespace fs = std::filesystem;

// The path type must be told that the text is UTF-8, or Windows reads the
// bytes in the local code page.
fs::path pathOf(const std::string& s) {
#ifdef _WIN32
  return fs::path(winPath(s));
#else
  return fs::path(s);
#endif
}

std::string textOf(const fs::path& p) {
  std::u8string u = p.u8string();
  return std::string(u.begin(), u.end());
}

}  // namespace

Err makeOwnerFolder(const std::string& path) {
#ifdef _WIN32
  if (CreateDirectoryW(winPath(path).c_str(), nullptr)) return Err();
  DWORD e = GetLastError();
  if (e == ERROR_ALREADY_EXISTS && isFolder(path)) return Err();
  return Err(winError(e));
#else
  if (::mkdir(path.c_str(), 0700) == 0) return Err();
  int e = errno;
  if (e == EEXIST && isFolder(path)) return Err();
  return Err(std::strerror(e == EEXIST ? ENOTDIR : e));
#endif
}

Err makeOwnerFolders(const std::string& path) {
  if (path.empty() || isFolder(path)) return Err();
  size_t cut = path.find_last_of("/\\");
  // A root ("/", "C:\") or a drive ("C:") is never made.
  if (cut != std::string::npos && cut > 0 && !(cut == 2 && path[1] == ':')) {
    std::string parent = path.substr(0, cut);
    if (!parent.empty() && !parent.ends_with(':'))
      if (Err e = makeOwnerFolders(parent)) return e;
  }
  return makeOwnerFolder(path);
}

Result<std::vector<std::string>> listFolder(const std::string& path) {
  std::error_code ec;
  fs::directory_iterator it(pathOf(path), ec);
  if (ec) return std::unexpected(Err(ec.message()));
  std::vector<std::string> names;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    names.push_back(textOf(it->path().filename()));
  }
  if (ec) return std::unexpected(Err(ec.message()));
  return names;
}

bool isFolder(const std::string& path) {
  std::error_code ec;
  return !path.empty() && fs::is_directory(pathOf(path), ec);
}

bool isFile(const std::string& path) {
  std::error_code ec;
  return !path.empty() && fs::is_regular_file(pathOf(path), ec);
}

std::string lastElement(const std::string& path) {
  size_t cut = path.find_last_of("/\\");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

std::string joinPath(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  char last = folder.back();
  if (last == '/' || last == '\\') return folder + name;
#ifdef _WIN32
  return folder + "\\" + name;
#else
  return folder + "/" + name;
#endif
}

}  // namespace tarn
