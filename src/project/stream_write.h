#pragma once
// A file too large to build in memory, written as it is made: into a
// temporary beside the target that replaces it only when complete, as
// atomicWrite does, so the old file stays whole on every failure.
#include <cstdint>
#include <span>
#include <string>

#include "codec/err.h"
#include "project/file_ops.h"

namespace tarn {

struct StreamFile {
  std::string path;    // as asked for
  std::string target;  // the file replaced: path with its links followed
  std::string temp;
  FileHandle h = 0;
  bool open = false;
  uint64_t size = 0;  // bytes appended so far
};

// Creates the temporary for a file at path, beside the file its links lead
// to; a target that is not a regular file is refused and nothing is made.
Err beginStream(StreamFile& f, const std::string& path);
Err append(StreamFile& f, std::span<const uint8_t> data);
// Overwrites bytes already appended; only once nothing more is appended.
Err patch(StreamFile& f, uint64_t at, std::span<const uint8_t> data);
// Flushes and closes the temporary and renames it over the target, which
// must still be a regular file or absent.
Err commitStream(StreamFile& f);
// Closes and removes the temporary; the target is untouched.
void abandonStream(StreamFile& f);

}  // namespace tarn
