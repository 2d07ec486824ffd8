#include "export/save_kinds.h"

#include "book/flipbook.h"
#include "codec/codec.h"
#include "engine/compose.h"
#include "engine/engine_state.h"
#include "engine/process_replay.h"
#include "export/image_exports.h"
#include "export/motion_kinds.h"
#include "project/pages.h"
#include "project/project_file.h"

namespace tarn {

Err save(const std::string& path, const std::string& kind, int f) {
  finishReplay();  // the page whole, whatever asked for the file
  ByteVec out;
  bool project = kind == "single";
  if (kind == "png") {
    Image im(int(engine.doc.W), int(engine.doc.H));
    render(im, f);
    // The fast level: the same pixels, about the same size for drawings, a
    // fraction of the time of the library defaults.
    out = codec::encodePng(im, codec::PngLevel::fast);
  } else if (motionKind(kind)) {
    syncPage();
    if (Err e = writeMotion(kind, out)) return e;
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
  // A project that reports saved must open again: what is about to be written
  // gets the checks of opening, and on a fault the old file stays as it was.
  if (project)
    if (Err e = checkProject(out)) return e;
  return atomicWrite(path, out);
}

}  // namespace tarn
