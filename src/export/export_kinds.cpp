/*
 * Routes a save request to the writer for its kind. Animation and process exports are collected in
 * memory and written in one go at the end; other kinds pass straight to save.
 */
#include "export/export_kinds.h"

#include <algorithm>

#include "engine/engine_state.h"
#include "engine/process_replay.h"
#include "export/frames_gif.h"
#include "export/process_frames.h"
#include "export/process_movies.h"
#include "project/pages.h"
#include "project/project_file.h"

namespace tarn {

bool exportKind(const std::string& kind) {
  static constexpr const char* kKinds[] = {"gif", "clearGIF", "process", "mp4", "avi"};
  return std::any_of(std::begin(kKinds), std::end(kKinds), [&](const char* k) { return kind == k; });
}

Err saveKind(const std::string& path, const std::string& kind, int f, const ProcessOptions& o, const OverlayText& t) {
  finishReplay();
  if (!exportKind(kind)) return save(path, kind, f);
  syncPage();
  ByteVec out;
  Err e;
  if (kind == "gif" || kind == "clearGIF") {
    // The flag is shared engine state, so it is put back before the error is looked at, on failure
    // too.
    const bool was = engine.transparent;
    engine.transparent = kind == "clearGIF";
    e = saveGIF(out);
    engine.transparent = was;
  } else if (kind == "process") {
    e = processGIF(out, o, t);
  } else if (kind == "mp4") {
    e = mp4(out, o, t);
  } else {
    // Only "avi" is left here, as exportKind has turned away unknown kinds.
    e = movie(out, o, t);
  }
  // Returning before atomicWrite leaves the file at path untouched.
  if (e) return e;
  return atomicWrite(path, out);
}

}  // namespace tarn
