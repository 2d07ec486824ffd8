#pragma once
// Brush files (".tbrush": the JSON of one Nib) and bitmap tips made from
// any image.
#include <span>

#include "codec/bytes.h"
#include "codec/err.h"
#include "codec/image.h"
#include "engine/model.h"

namespace tarn {

// A brush with a tip is a few KB; far larger files are not brushes.
inline constexpr size_t kMaxBrushRead = 1 << 20;
inline constexpr const char* kBadBrush = "Pincel inválido";

// The brush a file holds; "Pincel inválido" when it does not parse or a
// field is out of range.
Result<Nib> parseBrush(std::span<const uint8_t> bytes);
// The brush file's text, without a final line feed.
ByteVec encodeBrush(const Nib& n);

// The 64 x 64 tip of an image (nearest sampling): its alpha, or, for an
// image without any transparency, 255 minus its grey so that dark marks
// make the tip.
Bytes tipOf(const Image& im);

}  // namespace tarn
