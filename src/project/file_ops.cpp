#include "project/file_ops.h"

namespace tarn {

// The operations in use: the system's, unless a test put others in.
FileOps& fileOps() {
  static FileOps current = systemFileOps();
  return current;
}

}  // namespace tarn
