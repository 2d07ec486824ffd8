#pragma once
// Book covers made from image files: cropped to the cover's 420 : 528
// proportion around the centre and laid on white.
#include <string>

#include "codec/bytes.h"
#include "codec/err.h"
#include "codec/image.h"
#include "engine/selection_state.h"

namespace tarn {

inline constexpr int kCoverW = 420, kCoverH = 528;

// The source columns or rows the cover keeps: (x, y, w, h) within src.
IRect coverCrop(int w, int h);
// Reads and decodes an image file into a cover PNG; the read or decode
// error as it came.
Result<Bytes> coverFromFile(const std::string& path);

// The front cover (`jacket`) and the back cover (`back`) from an image
// file; either makes the project a sketchbook with unsaved changes. A
// failure leaves both covers as they were.
Err usePhoto(const std::string& path);
Err useBackPhoto(const std::string& path);

}  // namespace tarn
