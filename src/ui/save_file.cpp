/*
 * Hands each save to saveKind with the process options as they stand in the menus at that moment
 * and a measure-and-draw pair for captions, and returns its error unchanged.
 */
#include "ui/save_file.h"

#include "export/export_kinds.h"
#include "ui/font.h"
#include "ui/kit.h"
#include "ui/menus.h"

namespace tarn {

namespace {
Face& captionFace(std::string_view s) {
  initFonts();
  return faceFor(s, fonts.bold);
}
}  // namespace

OverlayText overlayText() {
  return {[](std::string_view s) { return textWidth(captionFace(s), s); },
          [](Image& im, int x, int y, std::string_view s, RGBA c) { drawText(im, captionFace(s), x, y, s, c); }};
}

Err saveFile(const std::string& path, const std::string& kind, int f) {
  return saveKind(path, kind, f, menus.process, overlayText());
}

}  // namespace tarn
