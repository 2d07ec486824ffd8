#include "project/file_times.h"

#include <cerrno>
#include <cstring>

#ifdef _WIN32
#include <windows.h>

#include "project/wide_path.h"
#else
#include <fcntl.h>
#include <sys/stat.h>
#endif

namespace tarn {

#ifdef _WIN32
namespace {

// FILETIME counts 100 ns from 1601-01-01.
constexpr int64_t kFrom1601 = 116444736000000000LL;

HANDLE openForTimes(const std::string& path, DWORD access) {
  return CreateFileW(winPath(path).c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                     OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

}  // namespace

Result<int64_t> modifiedAt(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA a;
  if (!GetFileAttributesExW(winPath(path).c_str(), GetFileExInfoStandard, &a))
    return std::unexpected(Err(winError(GetLastError())));
  int64_t ticks = (int64_t(a.ftLastWriteTime.dwHighDateTime) << 32) | a.ftLastWriteTime.dwLowDateTime;
  return (ticks - kFrom1601) * 100;
}

Err setModifiedAt(const std::string& path, int64_t ns) {
  HANDLE h = openForTimes(path, FILE_WRITE_ATTRIBUTES);
  if (h == INVALID_HANDLE_VALUE) return Err(winError(GetLastError()));
  uint64_t ticks = uint64_t(ns / 100 + kFrom1601);
  FILETIME ft{DWORD(ticks & 0xFFFFFFFFu), DWORD(ticks >> 32)};
  BOOL ok = SetFileTime(h, nullptr, nullptr, &ft);
  DWORD e = GetLastError();
  CloseHandle(h);
  return ok ? Err() : Err(winError(e));
}
#else
Result<int64_t> modifiedAt(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return std::unexpected(Err(std::strerror(errno)));
  return int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

Err setModifiedAt(const std::string& path, int64_t ns) {
  struct timespec times[2];
  times[0].tv_sec = 0;
  times[0].tv_nsec = UTIME_OMIT;  // the access time stays
  int64_t s = ns / 1000000000, rest = ns % 1000000000;
  if (rest < 0) s -= 1, rest += 1000000000;
  times[1].tv_sec = time_t(s);
  times[1].tv_nsec = long(rest);
  if (::utimensat(AT_FDCWD, path.c_str(), times, 0) != 0) return Err(std::strerror(errno));
  return Err();
}
#endif

}  // namespace tarn
