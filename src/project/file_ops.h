#pragma once
// The few file-system calls that the project files need, behind a table of
// function pointers: the platform fills it (POSIX here, Windows through its
// own shim) and tests replace entries to inject faults. Every call reports
// failure as an error text: the program's message for the common causes
// (system_messages.h), the system's text for the rest.
#include <cstddef>
#include <cstdint>
#include <string>

#include "codec/err.h"

namespace tarn {

using FileHandle = intptr_t;

struct FileOps {
  // Creates a new file exclusively; *exists is set when the name is taken.
  Err (*createNew)(const std::string& path, FileHandle* h, bool* exists);
  // Writes all n bytes.
  Err (*write)(FileHandle h, const uint8_t* p, size_t n);
  // Flushes the file to stable storage.
  Err (*flush)(FileHandle h);
  Err (*close)(FileHandle h);
  // Renames from over to, replacing any file there.
  Err (*rename)(const std::string& from, const std::string& to);
  // Removes a file; a missing file is not an error.
  void (*remove)(const std::string& path);
  Err (*openRead)(const std::string& path, FileHandle* h);
  // Reads up to n bytes; *got = 0 at the end of the file.
  Err (*read)(FileHandle h, uint8_t* p, size_t n, size_t* got);
  // A size hint for reading, or 0 when unknown.
  size_t (*sizeHint)(FileHandle h);
  // Overwrites n bytes already written, at offset; only after the last write,
  // since where the next write would go is left unspecified.
  Err (*writeAt)(FileHandle h, uint64_t offset, const uint8_t* p, size_t n);
  // The file a write to path replaces: symbolic links (on Windows, reparse
  // points that link) followed to their end. A missing file is the path
  // itself; anything there that is not a regular file (a device, a pipe, a
  // socket, a folder) is refused with kNotAFile.
  Err (*target)(const std::string& path, std::string* real);
};

// The refusal of a write whose target exists and is not a regular file.
inline constexpr const char* kNotAFile = "El destino no es un archivo";

// The platform's calls.
const FileOps& systemFileOps();
// The table in use; tests may change entries and must put them back.
FileOps& fileOps();

}  // namespace tarn
