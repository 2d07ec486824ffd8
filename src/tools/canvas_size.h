#pragma once
// Changing the canvas size: crop to a rectangle, extend, or scale the whole
// page. Every layer becomes one raster stroke at the new size.
#include <optional>
#include <string>
#include <utility>

#include "engine/selection_state.h"

namespace tarn {

// The canvas becomes w x h: with fit the old canvas is scaled onto it
// (aspect ratio not kept), otherwise new pixel (0, 0) shows old pixel r's
// corner. Layers, masks and the base image follow; the selection is reset.
// Refused with "Tamaño o número de capas inválido" outside 16..4096 or when
// the page has more layers than the new size allows; true when done.
bool resizeCanvas(int64_t w, int64_t h, IRect r, bool fit);

// "WxH" as typed in the size prompt: spaces ignored, any letter case; none
// unless the whole text is two integers around an "x".
std::optional<std::pair<int64_t, int64_t>> parseSize(const std::string& text);

// The size prompt's accepted text: the new size with the old content
// centred (cut or padded evenly), scaled onto it with fit; "Ejemplo
// 1200x1600" for any other text. True when the canvas changed.
bool resizeTo(const std::string& text, bool fit);
// "crop": the canvas becomes the selection's bounds; without a selection
// "Primero selecciona un área". True when the canvas changed.
bool cropToSelection();

}  // namespace tarn
