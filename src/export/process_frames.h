#pragma once
// The process GIF: at most 61 frames showing the page grow stroke by stroke,
// with the pen position, the book title, the signature and a watermark as
// overlays. The videos take their frames from it.
#include <vector>

#include "codec/bytes.h"
#include "codec/err.h"
#include "codec/image.h"
#include "engine/selection_state.h"
#include "export/process_options.h"

namespace tarn {

// Where the page sits in a process frame of the given shape.
struct ProcessGeometry {
  int w = 0, h = 0;  // the frame
  IRect page;        // the page's rectangle in it
};
ProcessGeometry processGeometry(int64_t W, int64_t H, int shape);

// The delays of the count + 1 frame positions, in hundredths of a second,
// with speed, reverse, duration, hold and the captions applied.
std::vector<int> processDelays(int64_t count, const ProcessOptions& o);

// The units shown up to frame j of count for a page of n units.
inline int64_t unitsAtFrame(int64_t n, int64_t j, int64_t count) { return count > 0 ? n * j / count : 0; }

// The overlays: the pen cross of the replay position inside the page
// rectangle r, a centred caption, and the watermark in its corner.
void cursorStamp(Image& im, IRect r);
void captionFrame(Image& im, std::string_view s, const OverlayText& t);
void stamp(Image& im, const ProcessOptions& o, const OverlayText& t);

// Writes the process GIF of the current page to out ("Aún no hay trazos"
// for a page without strokes). The layer images are as before afterwards.
Err processGIF(ByteVec& out, const ProcessOptions& o, const OverlayText& t);

}  // namespace tarn
