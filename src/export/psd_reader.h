#pragma once
// Reader of layered PSD files (version 1): the header before anything else,
// the layer tree rebuilt from the section dividers, each layer's pixels on
// demand (raw, PackBits and zip channels) and the composite image.
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "codec/err.h"
#include "codec/image.h"

namespace tarn {

inline constexpr const char* kPsdInvalid = "PSD inválido";

struct PsdHeader {
  int64_t w = 0, h = 0;
  int channels = 0, depth = 0, mode = 0;
};

struct PsdChannel {
  int id = 0;            // 0 red, 1 green, 2 blue, -1 transparency, others masks
  uint64_t at = 0, len = 0;  // the channel's data in the file, compression first
};

struct PsdLayer {
  std::string name;      // UTF-8 (the Unicode name when present)
  int64_t top = 0, left = 0, bottom = 0, right = 0;
  int opacity = 255;
  char blend[5] = "norm";
  bool clipped = false;
  bool hidden = false;   // its own visibility flag
  bool folder = false;   // an open or closed group
  std::vector<PsdChannel> channels;
  std::vector<PsdLayer> children;  // of a folder, bottom first

  bool hasPixels() const { return !folder && right > left && bottom > top; }
};

struct PsdFile {
  PsdHeader header;
  std::vector<PsdLayer> layers;  // the top level, bottom first
  bool hasComposite = false;
  // False when the version info says the composite is no real merged image
  // (a file saved without maximised compatibility holds a blank one).
  bool realMerged = true;

  PsdFile() = default;
  PsdFile(PsdFile&&) = default;
  PsdFile& operator=(PsdFile&&) = default;
  // Takes the tree apart level by level: a deep nesting must not recurse.
  ~PsdFile();
};

// Empties a layer tree without recursion.
void dismantle(std::vector<PsdLayer>& layers);

// Reads the structure of a PSD held in `file` (which must outlive the
// result). `accept` sees the header before anything else is read and may
// refuse the document with its own error.
Result<PsdFile> readPsd(std::span<const uint8_t> file, const std::function<Err(const PsdHeader&)>& accept);

// The layer's pixels placed at its rectangle in a w x h transparent image,
// cut at the image's edges.
Result<Image> layerPixels(std::span<const uint8_t> file, const PsdLayer& layer, int w, int h);

// The bytes layerPixels inflates for the layer's zip channels: their rows
// from the layer's top down to the last row inside the image, whole.
uint64_t inflatedBytes(std::span<const uint8_t> file, const PsdLayer& layer, int w, int h);

}  // namespace tarn
