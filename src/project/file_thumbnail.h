#pragma once
// The picture of a project file that file managers show, read straight from
// the file's bytes without trusting them: the values that are read are
// checked as the project reader checks them, the rest of the file for its
// structure and text encoding (a cut, unbalanced or mis-encoded file is
// refused; a mangled number where nothing is read is not looked at), the
// picture is a small PNG, and a damaged file gives an error, never more.
// No program state is used, so the Windows thumbnail handler and tarn-cli
// share it.
#include <cstdint>
#include <span>

#include "codec/err.h"
#include "codec/image.h"

namespace tarn {

// A page thumbnail is 352 pixels square and a cover 420 x 528; pictures
// over this many pixels a side are refused.
inline constexpr int kMaxFilePictureSide = 2048;

// The book's cover picture when it has one, else the first page's
// thumbnail without the letterbox around the page. An empty image (0 x 0)
// when the file keeps neither. "Archivo ilegible" when the bytes are not a
// project file, "Proyecto inválido" when the page's size is out of range,
// "Imagen demasiado grande o dañada" when the picture does not decode.
Result<Image> fileThumbnail(std::span<const uint8_t> bytes);

// im reduced to fit a size x size square with its proportions (each pixel
// the average of the pixels it covers); an image that fits already is
// returned as it is, never enlarged.
Image fitThumbnail(const Image& im, int size);

}  // namespace tarn
