// The pixel commands: they close the open popup, work through the editing
// tools and report in the status line.
#include <cstdio>

#include "engine/engine_state.h"
#include "engine/warp.h"
#include "project/history.h"
#include "tools/canvas_size.h"
#include "tools/fill.h"
#include "tools/image_import.h"
#include "tools/paste.h"
#include "tools/selection.h"
#include "ui/clipboard.h"
#include "ui/host.h"
#include "ui/pixel_ui.h"
#include "ui/studio.h"

namespace tarn {

namespace {

void copyPixels(const std::string& id) {
  kit.popup.clear();
  // A null image ends the command here: the previous clipboard image stays, nothing is removed and
  // the status message is unchanged.
  ImageRef c = copySelection(id == "merged");
  if (!c) return;
  clip.localClip = std::move(c);
  if (windowsAction) windowsAction("clipboard");
  if (id == "cut") alter("remove");
  engine.message = "Copiado";
}

// Opens the text prompt with the current page size, such as 1200x800, already in the field. The
// callback runs later, from accept(), after this function has returned, so fit is captured by
// value. The view is refitted only when resizeTo returns true.
void sizePrompt(bool fit) {
  char text[48];
  std::snprintf(text, sizeof text, "%dx%d", int(engine.doc.W), int(engine.doc.H));
  edit(text, "Ancho x alto en px · Rasteriza las capas", [fit](const std::string& t) {
    if (resizeTo(t, fit)) fitView();
  });
}

void openTransform() {
  if (!canWarp()) {
    kit.popup.clear();
    engine.message = "Elige una capa visible con tinta";
    return;
  }
  // Each opening starts from the default values, because "Cancelar" in transformUI closes the
  // popup without restoring them.
  warping.params = WarpParams{};
  selectionRegion();  // the preview reads the selection's bounds
  kit.popup = "warp";
}

}  // namespace

void openPlacement() {
  checkpoint();
  Placement& p = engine.doc.Place[size_t(engine.layer)];
  // A scale of 0 lies outside the popup slider's 5 to 250, so it becomes 100 first. The checkpoint
  // above comes before this change and so covers it too.
  if (p.Scale == 0) p.Scale = 100;
  kit.popup = "place";
}

void pasteAsLayer(const Image& im, const std::string& title) {
  if (paste(im, title)) openPlacement();
}

bool pixelCommand(const std::string& id) {
  if (id == "copy" || id == "cut" || id == "merged") {
    copyPixels(id);
  } else if (id == "clearSelected") {
    kit.popup.clear();
    // With no selection nothing is removed, yet the id still counts as handled.
    if (engine.selection.sel) alter("remove");
  } else if (id == "crop") {
    kit.popup.clear();
    if (cropToSelection()) fitView();
  } else if (id == "resize" || id == "canvas") {
    sizePrompt(id == "resize");
  } else if (id == "warp") {
    openTransform();
  } else if (id == "place") {
    openPlacement();
  } else {
    return false;
  }
  return true;
}

void importPhoto() {
  const std::string path = choose("base", true);
  if (path.empty()) return;
  // Err tests true on failure, so the placement popup opens only after photoLayer has succeeded.
  if (Err e = photoLayer(path)) {
    ask(e.msg, kAskError);
    return;
  }
  openPlacement();
}

void chooseTexture() {
  const std::string path = choose("base", true);
  if (path.empty()) return;
  if (Err e = setTexture(path)) ask(e.msg, kAskError);
}

}  // namespace tarn
