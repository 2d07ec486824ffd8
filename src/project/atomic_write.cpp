// Crash-safe replacement of a file: the data goes to a new temporary file
// beside the target, which is flushed and then renamed over it, so a reader
// sees either the old file or the complete new one.
#include <random>

#include "project/file_ops.h"
#include "project/project_file.h"

namespace tarn {

namespace {

std::string directoryOf(const std::string& path) {
  size_t cut = path.find_last_of("/\\");
  if (cut == std::string::npos) return "";
  return path.substr(0, cut + 1);
}

std::string randomSuffix() {
  thread_local std::mt19937_64 rng{std::random_device{}()};
  static constexpr char kChars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::string s(10, ' ');
  for (char& c : s) c = kChars[rng() % 36];
  return s;
}

}  // namespace

Err atomicWrite(const std::string& path, std::span<const uint8_t> data) {
  const FileOps& ops = fileOps();
  std::string dir = directoryOf(path), temp;
  FileHandle h = 0;
  Err err;
  // A few names, in case one is taken already.
  for (int attempt = 0; attempt < 16; attempt++) {
    temp = dir + ".tarn-" + randomSuffix();
    bool exists = false;
    err = ops.createNew(temp, &h, &exists);
    if (!err || !exists) break;
  }
  if (err) return err;
  Err werr = ops.write(h, data.data(), data.size());
  if (!werr) werr = ops.flush(h);
  Err cerr = ops.close(h);
  if (!werr) werr = cerr;
  if (!werr) werr = ops.rename(temp, path);
  // After a successful rename the name is gone and this does nothing.
  ops.remove(temp);
  return werr;
}

}  // namespace tarn
