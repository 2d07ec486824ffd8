#include "cli/thumbnail_command.h"

#include <cstdio>
#include <cstdlib>

#include "codec/codec.h"
#include "engine/compose.h"
#include "engine/engine_state.h"
#include "project/file_thumbnail.h"
#include "project/pages.h"
#include "project/project_file.h"

namespace tarn {

namespace {

constexpr int kMaxThumbnailSize = 4096;

int failWith(const Err& e) {
  std::fprintf(stderr, "%s\n", e.msg.c_str());
  return 1;
}

// The first page rendered, for a file that keeps no picture of its own (or a
// damaged one): the file is opened as the program opens it.
Result<Image> rendered(const std::string& file) {
  if (Err e = load(file, false)) return std::unexpected(e);
  if (book.page != 0) activate(0);
  Image im(int(engine.doc.W), int(engine.doc.H));
  render(im, 0);
  return im;
}

}  // namespace

int thumbnailCommand(const std::vector<std::string>& args) {
  if (args.size() != 3) {
    std::fputs("usage: tarn-cli thumbnail FILE OUT.png SIZE\n", stderr);
    return 2;
  }
  const std::string &file = args[0], &out = args[1];
  char* end = nullptr;
  long size = std::strtol(args[2].c_str(), &end, 10);
  if (args[2].empty() || *end != '\0' || size < 1 || size > kMaxThumbnailSize) {
    std::fprintf(stderr, "tarn-cli thumbnail: SIZE is a number of pixels from 1 to %d\n", kMaxThumbnailSize);
    return 2;
  }
  auto bytes = readFile(file, kMaxProjectRead);
  if (!bytes) return failWith(bytes.error());
  Result<Image> im = fileThumbnail(*bytes);
  if (!im || im->w == 0) im = rendered(file);
  if (!im) return failWith(im.error());
  if (Err e = atomicWrite(out, codec::encodePng(fitThumbnail(*im, int(size))))) return failWith(e);
  return 0;
}

}  // namespace tarn
