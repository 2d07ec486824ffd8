#include "export/save_kinds.h"

#include <algorithm>

#include "book/flipbook.h"
#include "codec/codec.h"
#include "engine/compose.h"
#include "engine/engine_state.h"
#include "export/image_exports.h"
#include "project/project_file.h"

namespace tarn {

namespace {

// The kinds whose writers are not part of the program yet.
bool laterKind(const std::string& kind) {
  static constexpr const char* kLater[] = {"gif", "clearGIF", "mp4", "avi", "process"};
  return std::any_of(std::begin(kLater), std::end(kLater), [&](const char* k) { return kind == k; });
}

}  // namespace

Err save(const std::string& path, const std::string& kind, int f) {
  if (laterKind(kind)) return kNotYet;
  ByteVec out;
  bool project = kind == "single";
  if (kind == "png") {
    Image im(int(engine.doc.W), int(engine.doc.H));
    render(im, f);
    out = codec::encodePng(im, codec::PngLevel::standard);
  } else if (kind == "flip") {
    if (Err e = flip(out)) return e;
  } else if (isExportKind(kind)) {
    if (Err e = other(out, kind, f)) return e;
  } else {
    project = true;
    out = encodeBook();
  }
  // Below the reader's limit, so every project written can be read back.
  if (project && out.size() > kMaxProjectWrite) return "Proyecto mayor de 95 MB";
  return atomicWrite(path, out);
}

}  // namespace tarn
