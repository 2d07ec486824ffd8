// The file calls on Windows: UTF-8 paths through the wide API, a replacing
// rename written through to the disk, and a flush of the file's buffers.
#ifdef _WIN32
#include <windows.h>

#include <algorithm>

#include "project/file_ops.h"
#include "project/wide_path.h"

namespace tarn {

namespace {

// ReadFile and WriteFile take 32-bit counts.
constexpr size_t kChunk = size_t(1) << 30;

Err lastErr() { return Err(winError(GetLastError())); }
HANDLE handleOf(FileHandle h) { return reinterpret_cast<HANDLE>(h); }

Err createNew(const std::string& path, FileHandle* h, bool* exists) {
  *exists = false;
  HANDLE f = CreateFileW(winPath(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) {
    DWORD e = GetLastError();
    *exists = e == ERROR_FILE_EXISTS || e == ERROR_ALREADY_EXISTS;
    return Err(winError(e));
  }
  *h = reinterpret_cast<FileHandle>(f);
  return {};
}

Err writeAll(FileHandle h, const uint8_t* p, size_t n) {
  while (n > 0) {
    DWORD done = 0;
    if (!WriteFile(handleOf(h), p, DWORD(std::min(n, kChunk)), &done, nullptr)) return lastErr();
    if (done == 0) return Err(winError(ERROR_WRITE_FAULT));
    p += done;
    n -= done;
  }
  return {};
}

Err flush(FileHandle h) { return FlushFileBuffers(handleOf(h)) ? Err() : lastErr(); }

Err closeFile(FileHandle h) { return CloseHandle(handleOf(h)) ? Err() : lastErr(); }

Err renameFile(const std::string& from, const std::string& to) {
  if (MoveFileExW(winPath(from).c_str(), winPath(to).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return {};
  return lastErr();
}

void removeFile(const std::string& path) { DeleteFileW(winPath(path).c_str()); }

Err openRead(const std::string& path, FileHandle* h) {
  HANDLE f = CreateFileW(winPath(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (f == INVALID_HANDLE_VALUE) return lastErr();
  *h = reinterpret_cast<FileHandle>(f);
  return {};
}

Err readSome(FileHandle h, uint8_t* p, size_t n, size_t* got) {
  DWORD done = 0;
  if (!ReadFile(handleOf(h), p, DWORD(std::min(n, kChunk)), &done, nullptr)) {
    if (GetLastError() == ERROR_BROKEN_PIPE) done = 0;  // the writing end of a pipe closed: the end
    else return lastErr();
  }
  *got = done;
  return {};
}

size_t sizeHint(FileHandle h) {
  LARGE_INTEGER size;
  if (GetFileType(handleOf(h)) != FILE_TYPE_DISK || !GetFileSizeEx(handleOf(h), &size) || size.QuadPart < 0) return 0;
  return size_t(size.QuadPart);
}

// Positioned writes on a synchronous handle: the offset comes in the
// OVERLAPPED record, and the call returns once the bytes are written.
Err writeAt(FileHandle h, uint64_t offset, const uint8_t* p, size_t n) {
  while (n > 0) {
    OVERLAPPED at{};
    at.Offset = DWORD(offset & 0xFFFFFFFFu);
    at.OffsetHigh = DWORD(offset >> 32);
    DWORD done = 0;
    if (!WriteFile(handleOf(h), p, DWORD(std::min(n, kChunk)), &done, &at)) return lastErr();
    if (done == 0) return Err(winError(ERROR_WRITE_FAULT));
    p += done;
    n -= done;
    offset += done;
  }
  return {};
}

// The path the system reached through the handle, in the extended form.
std::string finalPath(HANDLE h) {
  std::wstring w(MAX_PATH, L'\0');
  for (int tries = 0; tries < 2; tries++) {
    DWORD n = GetFinalPathNameByHandleW(h, w.data(), DWORD(w.size()), FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (n == 0) return {};
    if (n < w.size()) {
      w.resize(n);
      return narrow(w);
    }
    w.resize(n + 1);
  }
  return {};
}

// Opening the name follows its links, as writing through it would; the
// handle then tells what is there. Only attributes are asked for, so a file
// another program holds open is still looked at.
Err targetOf(const std::string& path, std::string* real) {
  const std::wstring w = winPath(path);
  const DWORD own = GetFileAttributesW(w.c_str());  // of the name itself: a link is not followed
  HANDLE h = CreateFileW(w.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD e = GetLastError();
    if (own == INVALID_FILE_ATTRIBUTES && (e == ERROR_FILE_NOT_FOUND || e == ERROR_PATH_NOT_FOUND)) {
      *real = path;  // a new file
      return {};
    }
    // A link to nothing, or a name the system refuses to open.
    return Err(winError(e));
  }
  BY_HANDLE_FILE_INFORMATION info{};
  const bool file = GetFileType(h) == FILE_TYPE_DISK && GetFileInformationByHandle(h, &info) &&
                    !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
  // The name the system reached: the end of any links on the way (also the
  // links Wine makes as the host's own). When it cannot tell, the path as given.
  std::string reached = file ? finalPath(h) : std::string();
  CloseHandle(h);
  if (!file) return Err(kNotAFile);
  *real = reached.empty() ? path : reached;
  return {};
}

const FileOps kSystem = {createNew, writeAll, flush,    closeFile, renameFile,
                         removeFile, openRead, readSome, sizeHint,  writeAt, targetOf};

}  // namespace

const FileOps& systemFileOps() { return kSystem; }

}  // namespace tarn
#endif
