#pragma once
// The image clipboard: the program's own copy (`localClip`) and the system
// clipboard's bitmap formats. The DIB bytes are built and parsed here; the
// host only moves them in and out of the system clipboard.
#include <functional>
#include <span>
#include <string>

#include "codec/bytes.h"
#include "codec/err.h"
#include "codec/image.h"

namespace tarn {

inline constexpr const char* kClipBusy = "Portapapeles ocupado";
inline constexpr const char* kClipNoBitmap = "Copia una imagen en formato mapa de bits";

// Limits of a clipboard bitmap.
inline constexpr size_t kClipMinBytes = 40;
inline constexpr size_t kClipMaxBytes = 134217728;  // 128 MiB
inline constexpr int kClipMaxSide = 8192;
inline constexpr int64_t kClipMaxPixels = 24000000;

struct ClipState {
  ImageRef localClip;  // the last copied selection, for the program's own paste
  // Adds an image as a new layer with the given name (the paste of the
  // editing tools by default); nothing is pasted while it is empty.
  std::function<void(const Image&, const std::string& title)> pasteLayer;
};

extern ClipState clip;
void resetClip();

// CF_DIBV5 bytes of a premultiplied image: a 124-byte BITMAPV5HEADER, then
// bottom-up rows of straight-alpha blue, green, red, alpha.
ByteVec buildDibV5(const Image& im);

// The image in clipboard bitmap bytes of one format (kClipDibV5 or kClipDib):
// 32 bits per pixel read directly (the fourth byte is alpha only in a DIBV5
// with a V5 header and an alpha mask), 24 bits through the BMP decoder.
// Anything else, or bytes breaking a limit, fails with kClipNoBitmap.
Result<Image> parseDib(std::span<const uint8_t> data, int format);

// Puts the image on the system clipboard; fails with kClipBusy.
Err copyWin(const Image& im);
// The system clipboard's image: CF_DIBV5 first, then CF_DIB; fails with
// kClipNoBitmap when neither gives one or the clipboard cannot be opened.
Result<Image> readWin();

}  // namespace tarn
