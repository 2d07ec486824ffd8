/*
 * Routes a motion kind to its writer, giving the process exports the options and caption text held
 * in processSource.
 */
#include "export/motion_kinds.h"

#include "export/frames_gif.h"
#include "export/process_frames.h"
#include "export/process_movies.h"

namespace tarn {

ProcessSource processSource;

bool motionKind(const std::string& kind) { return kind == "gif" || kind == "process" || kind == "mp4" || kind == "avi"; }

Err writeMotion(const std::string& kind, ByteVec& out) {
  static const ProcessOptions defaults;
  const ProcessOptions& o = processSource.options ? *processSource.options : defaults;
  const OverlayText& t = processSource.text;
  if (kind == "gif") return saveGIF(out);
  if (kind == "process") return processGIF(out, o, t);
  if (kind == "mp4") return mp4(out, o, t);
  // "avi" lands here, and so does an unknown kind, so motionKind has to be asked first.
  return movie(out, o, t);
}

}  // namespace tarn
