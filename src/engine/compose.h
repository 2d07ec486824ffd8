#pragma once
// The finished page for one animation frame: paper, pattern, base image,
// visible layers with blink, placement, mask, clipping, blend mode and
// opacity, then the print effects.
#include "codec/image.h"
#include "engine/selection_state.h"

namespace tarn {

void render(Image& dst, int f);
// What slot l contributes for frame f before clipping and blending.
ConstImageRef surface(int l, int f);
ConstImageRef cut(const ConstImageRef& im, const ConstImageRef& lower, int opacity);
void compose(Image& dst, const Image& src, int m, int n);
void blend(Image& dst, const Image& src, int n);
double mix(int m, double b, double s);
void paperPattern(Image& im);
void paperRect(Image& im, IRect r);
void effect(Image& im, int k);

// True when recompositing only the changed rectangle gives the same pixels
// as a full render (see renderPatch).
bool patchAllowed();
// The same for the process replay, whose steps change scattered areas.
bool replayPatchAllowed();
// Recomposites rectangle r of dst (a full-page image) for frame f.
void renderPatch(Image& dst, IRect r, int f);

struct BlendMode { const char* label; const char* svg; };
extern const BlendMode modes[13];
extern const char* const papers[5];
extern const char* const fxNames[11];

}  // namespace tarn
