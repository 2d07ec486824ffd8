#pragma once
// A file's last-modified time, read and set, in nanoseconds since
// 1970-01-01 UTC (the file system keeps what it can: 100 ns on NTFS, 1 s on
// some). Paths are UTF-8 on every system.
#include <cstdint>
#include <string>

#include "codec/err.h"

namespace tarn {

Result<int64_t> modifiedAt(const std::string& path);
Err setModifiedAt(const std::string& path, int64_t ns);

}  // namespace tarn
