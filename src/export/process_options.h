#pragma once
// What the process replay's exports are made with: the options the menus,
// the animation panel and the recording settings set, and the text drawing
// the overlays borrow from the interface, which owns the faces.
#include <functional>
#include <string>
#include <string_view>

#include "codec/image.h"

namespace tarn {

struct ProcessOptions {
  int speed = 1;                        // replay pace 1..4; also the process GIF's frame delay
  bool reverse = false;                 // process GIF played backwards
  int duration = 0;                     // process GIF length in seconds, 0..60; 0 automatic
  int hold = 12;                        // pause on the last frame, tenths of a second, 0..50
  bool mark = false;                    // watermark on
  std::string signature = "Tarn Paint"; // watermark and closing caption
  int corner = 0;                       // watermark corner: bottom right, bottom left, top right, top left
  int recordingShape = 0;               // frame shape: the canvas, 16:9, 9:16, 1:1
  bool filmCursor = false;              // the pen position on every frame
  bool filmTitle = false;               // the book title on the first frame
  bool filmEnd = false;                 // the signature on the last frame
};

// Text for the overlays: the width rounded up to whole pixels, and drawing
// with the pen at x and the baseline at y. Empty functions draw no text.
struct OverlayText {
  std::function<int(std::string_view)> width;
  std::function<void(Image&, int x, int baseline, std::string_view, RGBA)> draw;
};

}  // namespace tarn
