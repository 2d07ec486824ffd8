#pragma once
// Layer images are derived data: strokes replayed in order rebuild them.
#include <functional>
#include <span>

#include "codec/err.h"
#include "codec/image.h"
#include "engine/model.h"

namespace tarn {

// Replays one stroke into the frame images of its slot.
void paint(const Stroke& s);
// Clears slot l and replays its strokes, oldest first. The result is that
// of a replay from blank; the work starts from the latest cached state of
// the slot that the strokes begin with (engine/layer_cache.h).
void rebuild(int64_t l);
// Ensures the frame images of the stroke's slot exist before drawing.
void prepare(const Stroke& s);
// Drops every frame image and replays every stroke of the page, with the
// result of a replay from blank: slots whose images already replay their
// strokes are kept, the others are rebuilt as by rebuild().
void replayAll();

// Rebuilds expected to take longer than `after` seconds (judged from their
// first chunks) report their progress to the hook: the share done, 0..1,
// and 1 at the end. None is set by default.
inline constexpr double kProgressAfter = 0.3;
void setReplayProgress(std::function<void(double)> fn, double after = kProgressAfter);
// Decodes any image the program reads, within the size limits.
Result<Image> decode(std::span<const uint8_t> b);
inline Result<Image> decode(const Bytes& b) { return decode(b.span()); }
// Fits im into the page as its base image and stores its PNG in doc.Base.
void setbase(const Image& im);

// The alpha of im on a new w x h mask (clipped, the rest 0).
std::shared_ptr<Mask> alphaMask(const Image& im, int w, int h);

// The decoded stroke stencil of Restrict bytes (cached while unchanged);
// none when they do not decode to exactly W x H.
MaskRef readStencil(const Bytes& d);
// The decoded layer mask of slot l, or none.
MaskRef layerMask(int l);

}  // namespace tarn
