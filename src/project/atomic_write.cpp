// Crash-safe replacement of a file: the data goes to a new temporary file
// beside the target, which is flushed and then renamed over it, so a reader
// sees either the old file or the complete new one. A target reached through
// symbolic links is the file at their end, and only regular files are
// replaced.
#include <random>

#include "project/file_ops.h"
#include "project/project_file.h"
#include "project/stream_write.h"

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

// A new file beside the target, named ".tarn-" and ten letters or digits.
Err createTemporary(const std::string& target, std::string* temp, FileHandle* h) {
  const std::string dir = directoryOf(target);
  Err err;
  // A few names, in case one is taken already.
  for (int attempt = 0; attempt < 16; attempt++) {
    *temp = dir + ".tarn-" + randomSuffix();
    bool exists = false;
    err = fileOps().createNew(*temp, h, &exists);
    if (!err || !exists) break;
  }
  return err;
}

}  // namespace

Err beginStream(StreamFile& f, const std::string& path) {
  f = StreamFile{};
  f.path = path;
  // A link stays a link: its target is the file replaced.
  if (Err e = fileOps().target(path, &f.target)) return e;
  if (Err e = createTemporary(f.target, &f.temp, &f.h)) return e;
  f.open = true;
  return {};
}

Err append(StreamFile& f, std::span<const uint8_t> data) {
  if (Err e = fileOps().write(f.h, data.data(), data.size())) return e;
  f.size += data.size();
  return {};
}

Err patch(StreamFile& f, uint64_t at, std::span<const uint8_t> data) {
  return fileOps().writeAt(f.h, at, data.data(), data.size());
}

Err commitStream(StreamFile& f) {
  const FileOps& ops = fileOps();
  Err werr = ops.flush(f.h);
  Err cerr = ops.close(f.h);
  f.open = false;
  if (!werr) werr = cerr;
  // What stands at the target may have changed while the file was written.
  std::string now;
  if (!werr) werr = ops.target(f.target, &now);
  if (!werr && now != f.target) werr = Err(kNotAFile);  // it became a link meanwhile
  if (!werr) werr = ops.rename(f.temp, f.target);
  // After a successful rename the name is gone and this does nothing.
  ops.remove(f.temp);
  return werr;
}

void abandonStream(StreamFile& f) {
  if (!f.open) return;
  fileOps().close(f.h);
  fileOps().remove(f.temp);
  f.open = false;
}

Err atomicWrite(const std::string& path, std::span<const uint8_t> data) {
  StreamFile f;
  if (Err e = beginStream(f, path)) return e;
  if (Err e = append(f, data)) {
    abandonStream(f);
    return e;
  }
  return commitStream(f);
}

}  // namespace tarn
