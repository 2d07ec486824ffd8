#pragma once
// Folder calls beside the file calls of file_ops.h: owner-only folders,
// listing a folder's names, and the kind of what a path names. Paths are
// UTF-8 on every system.
#include <string>
#include <vector>

#include "codec/err.h"

namespace tarn {

// Makes the folder, only its owner may enter it (0700 on POSIX; on Windows
// it inherits the per-user folder's access rules). An existing folder is
// fine; an existing file of that name is an error.
Err makeOwnerFolder(const std::string& path);
// The same for every missing folder on the way to path.
Err makeOwnerFolders(const std::string& path);

// The names (last elements) of the entries of a folder, in no set order.
Result<std::vector<std::string>> listFolder(const std::string& path);

bool isFolder(const std::string& path);
bool isFile(const std::string& path);

// The last element of a path ("/" or "\" separated).
std::string lastElement(const std::string& path);
// path + separator + name.
std::string joinPath(const std::string& folder, const std::string& name);

}  // namespace tarn
