#pragma once
// The pixel commands as the interface runs them: copy, cut, copy merged,
// paste into a layer, clearing, the transform and placement popups, crop and
// the canvas size prompts, and the image import commands.
#include <string>

#include "codec/image.h"

namespace tarn {

// "copy", "cut", "merged", "clearSelected", "crop", "resize", "canvas",
// "warp" and "place"; true when the id was one of them.
bool pixelCommand(const std::string& id);

// "place": one checkpoint covers every edit made in the placement popup.
void openPlacement();
// The paste of the clipboard: the image as a new layer, then the placement
// popup on it.
void pasteAsLayer(const Image& im, const std::string& title);
// "photo" and "texture": an image file chosen in the dialog becomes a new
// layer (then the placement popup) or the bucket's texture; failures in an
// error box.
void importPhoto();
void chooseTexture();

// The placement popup (kit.popup "place") and the transform popup ("warp").
void collageUI();
void transformUI();

}  // namespace tarn
