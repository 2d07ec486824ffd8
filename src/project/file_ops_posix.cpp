// The file calls on POSIX systems.
#ifndef _WIN32
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "project/file_ops.h"
#include "project/system_messages.h"

namespace tarn {

namespace {

Err sysErr() { return errnoFailure(errno); }

// O_EXCL makes the test for the name and the creation one step. A taken name still returns an
// error, with *exists telling it from other failures.
Err createNew(const std::string& path, FileHandle* h, bool* exists) {
  *exists = false;
  int fd;
  do fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    *exists = errno == EEXIST;
    return sysErr();
  }
  *h = fd;
  return {};
}

// write may take fewer bytes than asked: if 4 of 10 are taken, the loop goes on with the other 6.
// A signal before any byte was written just repeats the call.
Err writeAll(FileHandle h, const uint8_t* p, size_t n) {
  while (n > 0) {
    ssize_t k = ::write(int(h), p, n);
    if (k < 0) {
      if (errno == EINTR) continue;
      return sysErr();
    }
    p += k;
    n -= size_t(k);
  }
  return {};
}

Err flush(FileHandle h) { return ::fsync(int(h)) == 0 ? Err() : sysErr(); }

// Not repeated on EINTR: on Linux the descriptor is already released by then, and its number may
// belong to another file.
Err closeFile(FileHandle h) { return ::close(int(h)) == 0 ? Err() : sysErr(); }

Err renameFile(const std::string& from, const std::string& to) {
  return std::rename(from.c_str(), to.c_str()) == 0 ? Err() : sysErr();
}

// The result is dropped, so other failures go unreported just as a missing file does.
void removeFile(const std::string& path) { ::unlink(path.c_str()); }

Err openRead(const std::string& path, FileHandle* h) {
  int fd;
  // Non-blocking, so that a pipe or device named like a project cannot hang
  // the program on open; such files are refused below.
  do fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) return sysErr();
  struct stat st;
  // Folders pass this test; on Linux the first read then fails with EISDIR.
  if (::fstat(fd, &st) != 0 || !(S_ISREG(st.st_mode) || S_ISDIR(st.st_mode))) {
    ::close(fd);
    return Err("Archivo ilegible");
  }
  *h = fd;
  return {};
}

// May return fewer than n bytes before the end, so callers must read on until *got is 0.
Err readSome(FileHandle h, uint8_t* p, size_t n, size_t* got) {
  for (;;) {
    ssize_t k = ::read(int(h), p, n);
    if (k >= 0) {
      *got = size_t(k);
      return {};
    }
    if (errno != EINTR) return sysErr();
  }
}

size_t sizeHint(FileHandle h) {
  struct stat st;
  if (::fstat(int(h), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0) return 0;
  return size_t(st.st_size);
}

// pwrite takes its own offset, which must advance together with p after a short write.
Err writeAt(FileHandle h, uint64_t offset, const uint8_t* p, size_t n) {
  while (n > 0) {
    ssize_t k = ::pwrite(int(h), p, n, off_t(offset));
    if (k < 0) {
      if (errno == EINTR) continue;
      return sysErr();
    }
    p += k;
    n -= size_t(k);
    offset += uint64_t(k);
  }
  return {};
}

// Follows the links one at a time, as the system would, so that the
// temporary is made in the folder of the file that is finally replaced.
Err targetOf(const std::string& path, std::string* real) {
  std::string p = path;
  for (int links = 0; links <= 40; links++) {
    struct stat st;
    if (::lstat(p.c_str(), &st) != 0) {
      if (errno != ENOENT) return sysErr();
      *real = p;  // a new file
      return {};
    }
    if (S_ISREG(st.st_mode)) {
      *real = p;
      return {};
    }
    if (!S_ISLNK(st.st_mode)) return Err(kNotAFile);
    std::string to(size_t(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
    for (;;) {
      ssize_t n = ::readlink(p.c_str(), to.data(), to.size());
      if (n < 0) return sysErr();
      if (size_t(n) < to.size()) {
        to.resize(size_t(n));
        break;
      }
      to.resize(to.size() * 2);  // the link grew since lstat
    }
    if (to.empty()) return Err(std::strerror(ENOENT));
    if (to[0] != '/') {
      const size_t cut = p.find_last_of('/');
      if (cut != std::string::npos) to = p.substr(0, cut + 1) + to;
    }
    p = std::move(to);
  }
  return Err(std::strerror(ELOOP));
}

const FileOps kSystem = {createNew, writeAll, flush,    closeFile, renameFile,
                         removeFile, openRead, readSome, sizeHint,  writeAt, targetOf};

}  // namespace

const FileOps& systemFileOps() { return kSystem; }

}  // namespace tarn
#endif
