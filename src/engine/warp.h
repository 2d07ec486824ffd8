#pragma once
// The transform of the selected pixels (offset, stretch, spin, mirror and a
// centre bend) and the transform popup's parameters, which the compositor
// also reads for its live preview of the current layer.
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include "codec/image.h"
#include "engine/selection_state.h"

namespace tarn {

struct WarpParams {
  int warpX = 0, warpY = 0;            // offset in pixels
  int stretchX = 100, stretchY = 100;  // percent, 5..300
  int spin = 0;                        // degrees
  int bendX = 0, bendY = 0;            // centre bend in pixels
  bool flipX = false, flipY = false;   // mirror
};

// Which 8 x 8 tiles of a box of an image hold a pixel with alpha, as a
// table of sums: a block of the output whose lookups can only land on tiles
// without ink draws nothing, so a layer of line art costs little more than
// its lines.
struct InkTiles {
  static constexpr int kSide = 8;
  int tw = 0, th = 0;
  std::vector<uint32_t> sums;  // (tw + 1) x (th + 1): inked tiles above and to the left

  // Whether a box pixel in [U0, U1] x [V0, V1] may hold ink.
  bool inked(double U0, double U1, double V0, double V1) const;
};

struct WarpState {
  WarpParams params;
  bool preview = false;  // while the canvas view is composed with the transform popup open
  // The preview's image, drawn into again on every frame, with the blocks of
  // it known to be transparent, which need no writing while they stay so.
  ImageRef scratch;
  std::vector<uint8_t> clearBlocks;
  // The ink of the layer the preview last warped, kept while the layer stays.
  InkTiles ink;
  std::weak_ptr<const Image> inkOf;
  IRect inkBox{};
  uint64_t inkRevision = 0;
};
extern WarpState warping;
void resetWarp();

// The selected pixels of m (within r, the selection's bounds or the canvas)
// taken out and drawn back transformed, by inverse mapping with nearest
// pixel sampling; the pixels outside the selection stay.
Image warp(const Image& m, const WarpParams& p, const Mask* sel, IRect r);
// The same into out, an image of m's size, every pixel of which is written.
void warpInto(const Image& m, const WarpParams& p, const Mask* sel, IRect r, Image& out);
// The live preview of the transform popup: im, the current layer as the page
// shows it, warped with the popup's parameters into the preview's image.
ConstImageRef warpPreview(const ConstImageRef& im, const Mask* sel, IRect r);
// The same composited straight onto the page in the normal mode at coverage
// (0..255), with no selection and a layer of the page's size (false and
// nothing done otherwise). below runs on this thread meanwhile and lays what
// lies under the layer, setting laid to the rows done; the workers wait for
// those rows before they draw on them.
bool previewOnto(Image& page, const ConstImageRef& im, int coverage, const std::function<void()>& below,
                 std::atomic<int>& laid);

}  // namespace tarn
