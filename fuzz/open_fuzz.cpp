// libFuzzer target: opening a project file as the program does (read, parse,
// validate, make current, replay the open page), for files whose pages are
// small enough to replay quickly. Replay is where a hostile page that passes
// validation would break the engine.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/engine_state.h"
#include "project/pages.h"
#include "project/project_file.h"

using namespace tarn;

namespace {

// Larger pages only cost time: validation treats every size alike.
bool smallPages(std::span<const uint8_t> b) {
  auto book = parseBook(b);
  if (!book) return true;  // the refusal is cheap
  auto small = [](const Doc& d) { return d.W <= 128 && d.H <= 128; };
  if (!small(book->page)) return false;
  for (const Doc& d : book->Pages)
    if (!small(d)) return false;
  return true;
}

// The file that each input is opened from, removed when the run ends.
const std::string& scratchFile() {
  static const std::string path = "/dev/shm/tarn-fuzz-open-" + std::to_string(getpid()) + ".tarn";
  // Registered after the name exists, so it runs before the name goes away.
  static const bool removedAtExit = std::atexit([] { std::remove(path.c_str()); }) == 0;
  (void)removedAtExit;
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::span<const uint8_t> b(data, size);
  if (!smallPages(b)) return 0;
  if (atomicWrite(scratchFile(), b)) std::abort();
  resetEngine();
  resetBook();
  Err e = load(scratchFile(), false);
  if (!e && (book.pages.empty() || engine.doc.W > 128 || engine.doc.H > 128)) {
    std::fprintf(stderr, "broken promise: an opened project without its page\n");
    std::abort();
  }
  return 0;
}
