// Folder calls with UTF-8 paths: the system's own calls on Windows (wide,
// extended-length paths), POSIX and std::filesystem elsewhere; folders are
// made owner-only from the start.
#include "project/folders.h"
#include "project/system_messages.h"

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

#ifndef _WIN32
namespace fs = std::filesystem;
#endif

Err makeOwnerFolder(const std::string& path) {
#ifdef _WIN32
  if (CreateDirectoryW(winPath(path).c_str(), nullptr)) return Err();
  DWORD e = GetLastError();
  if (e == ERROR_ALREADY_EXISTS && isFolder(path)) return Err();
  // A file where the folder should be: said as on other systems.
  return Err(winError(e == ERROR_ALREADY_EXISTS ? ERROR_DIRECTORY : e));
#else
  if (::mkdir(path.c_str(), 0700) == 0) return Err();
  int e = errno;
  if (e == EEXIST && isFolder(path)) return Err();
  return errnoFailure(e == EEXIST ? ENOTDIR : e);
#endif
}

// Works from the top down by recursion: for "a/b/c" with only "a" present, it makes "a/b" and then
// "a/b/c". The first failure ends it, and folders made so far stay.
Err makeOwnerFolders(const std::string& path) {
  if (path.empty() || isFolder(path)) return Err();
  size_t cut = path.find_last_of("/\\");
  // A root ("/", "C:\") or a drive ("C:") is never made.
  if (cut != std::string::npos && cut > 0 && !(cut == 2 && path[1] == ':')) {
    std::string parent = path.substr(0, cut);
    if (!parent.empty() && !parent.ends_with(':'))
      if (Err e = makeOwnerFolders(parent)) return e;
  }
  // For "a/b/" the recursion has already made "a/b"; this call then finds an existing folder,
  // which is a success.
  return makeOwnerFolder(path);
}

#ifdef _WIN32
// The system's own calls: the extended-length form of a long path is not
// understood by every std::filesystem.
Result<std::vector<std::string>> listFolder(const std::string& path) {
  WIN32_FIND_DATAW found;
  HANDLE h = FindFirstFileW((winPath(path) + L"\\*").c_str(), &found);
  if (h == INVALID_HANDLE_VALUE) return std::unexpected(Err(winError(GetLastError())));
  std::vector<std::string> names;
  do {
    std::wstring_view n = found.cFileName;
    // The name is converted before the next FindNextFileW call overwrites the buffer that n points
    // into.
    if (n != L"." && n != L"..") names.push_back(narrow(n));
  } while (FindNextFileW(h, &found));
  // Must be read before FindClose, which may change it. Any code but the normal end of the list
  // discards the names gathered so far.
  DWORD e = GetLastError();
  FindClose(h);
  if (e != ERROR_NO_MORE_FILES) return std::unexpected(Err(winError(e)));
  return names;
}

namespace {
DWORD attributes(const std::string& path) {
  return path.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(winPath(path).c_str());
}
}  // namespace

bool isFolder(const std::string& path) {
  DWORD a = attributes(path);
  // INVALID_FILE_ATTRIBUTES has all bits set, so without the first test a missing path would look
  // like a folder.
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

bool isFile(const std::string& path) {
  DWORD a = attributes(path);
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}
#else
Result<std::vector<std::string>> listFolder(const std::string& path) {
  std::error_code ec;
  fs::directory_iterator it(path, ec);
  if (ec) return std::unexpected(codeFailure(ec));
  std::vector<std::string> names;
  for (; it != fs::directory_iterator(); it.increment(ec)) names.push_back(it->path().filename().string());
  if (ec) return std::unexpected(codeFailure(ec));
  return names;
}

bool isFolder(const std::string& path) {
  std::error_code ec;
  // With the ec overload a path that cannot be examined gives false instead of an exception.
  return !path.empty() && fs::is_directory(path, ec);
}

bool isFile(const std::string& path) {
  std::error_code ec;
  return !path.empty() && fs::is_regular_file(path, ec);
}
#endif

// "a/b.txt" gives "b.txt", and a path that ends in a separator gives an empty string.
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
