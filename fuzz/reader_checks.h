#pragma once
// What every reader of outside data promises, on any bytes: a refusal with
// its one message, or a picture (a project) that keeps the reader's rules.
// The fuzz targets stop on a broken promise; the regression tests run the
// same checks on the inputs the fuzzers once found.
#include <cstdint>
#include <span>
#include <vector>

#include "codec/codec.h"
#include "export/openraster.h"
#include "export/psd_import.h"
#include "export/psd_reader.h"
#include "export/zip_archive.h"
#include "project/brush_file.h"
#include "project/file_thumbnail.h"
#include "project/project_file.h"
#include "ui/clipboard.h"
#include "ui/host.h"

namespace tarn::checks {

using In = std::span<const uint8_t>;

// Premultiplied: no colour channel above its alpha.
inline bool premultiplied(const Image& im) {
  for (size_t i = 0; i < im.px.size(); i += 4)
    if (im.px[i] > im.px[i + 3] || im.px[i + 1] > im.px[i + 3] || im.px[i + 2] > im.px[i + 3]) return false;
  return true;
}

inline bool wellFormed(const Image& im, int maxSide, int64_t maxPixels) {
  return im.w >= 1 && im.h >= 1 && im.w <= maxSide && im.h <= maxSide && int64_t(im.w) * im.h <= maxPixels &&
         im.px.size() == size_t(im.w) * size_t(im.h) * 4 && premultiplied(im);
}

// Each returns nullptr when the promise holds, else what broke.
inline const char* decodeBroken(In b) {
  auto header = codec::probe(b);
  auto im = codec::decode(b);
  if (!im) return im.error().msg == codec::kTooLarge ? nullptr : "a refusal with another message";
  if (!header || header->w != im->w || header->h != im->h) return "a picture whose header says otherwise";
  if (!wellFormed(*im, codec::kMaxSide, codec::kMaxPixels)) return "a malformed picture";
  return nullptr;
}

// As opening a file does it: parse, the single-page form, the index, and
// the validation of every page (which decodes the images inside).
inline const char* projectBroken(In b) {
  auto book = parseBook(b);
  if (!book) return book.error().msg == "Archivo ilegible" ? nullptr : "a parse failure with another message";
  std::vector<Doc> pages = book->Pages.empty() ? std::vector<Doc>{book->page} : book->Pages.vec();
  int64_t index = book->Pages.empty() ? 0 : book->Index;
  if (index < 0 || index >= int64_t(pages.size())) return nullptr;
  for (Doc& d : pages) {
    if (validate(d)) return nullptr;
    // A page that passes has its slots in a permutation.
    bool seen[kSlots] = {};
    for (int64_t slot : d.Order) {
      if (slot < 0 || slot >= kSlots || seen[slot]) return "a valid page whose Order is no permutation";
      seen[slot] = true;
    }
  }
  return nullptr;
}

inline const char* clipboardBroken(In b) {
  for (int format : {kClipDibV5, kClipDib}) {
    auto im = parseDib(b, format);
    if (!im) {
      if (im.error().msg != kClipNoBitmap) return "a refusal with another message";
      continue;
    }
    if (!wellFormed(*im, kClipMaxSide, kClipMaxPixels)) return "a malformed picture";
  }
  return nullptr;
}

// An imported page: within the import's size, with a stack of at least one
// layer, each slot's Order itself, its strokes all rasters.
inline const char* importedPageBroken(const Doc& d, int64_t maxSide) {
  if (d.W < 16 || d.H < 16 || d.W > maxSide || d.H > maxSide || d.Count < 1 || d.Count > kSlots)
    return "an imported page outside its limits";
  for (int64_t l = 0; l < d.Count; l++)
    if (d.Order[size_t(l)] != l) return "an imported page whose stack is out of order";
  for (const Stroke& s : d.Strokes)
    if (s.Raster.empty() || s.Layer < 0 || s.Layer >= d.Count) return "an imported stroke that is no layer picture";
  return nullptr;
}

inline const char* oraBroken(In b) {
  auto d = parseORA(b);
  if (!d) {
    const std::string& m = d.error().msg;
    return m == kOraRefused || m == kZipUnreadable || m == codec::kTooLarge ? nullptr : "a refusal with another message";
  }
  return importedPageBroken(*d, 2048);
}

inline const char* psdBroken(In b) {
  auto d = parsePSD(b);
  if (!d) {
    const std::string& m = d.error().msg;
    return m == kPsdRefused || m == kPsdInvalid ? nullptr : "a refusal with another message";
  }
  return importedPageBroken(*d, 4096);
}

// A brush file: refused with its one message, or a brush within every
// range that is written and read back the same.
inline const char* brushBroken(In b) {
  auto n = parseBrush(b);
  if (!n) return n.error().msg == kBadBrush ? nullptr : "a refusal with another message";
  if (!valid(*n)) return "a brush outside its ranges";
  auto again = parseBrush(encodeBrush(*n));
  if (!again || !(*again == *n)) return "a brush that does not read back the same";
  return nullptr;
}

// The picture file managers show: a refusal with one of its messages, no
// picture, or a picture within its side that reduces into its square.
inline const char* thumbBroken(In b) {
  auto im = fileThumbnail(b);
  if (!im) {
    const std::string& m = im.error().msg;
    return m == "Archivo ilegible" || m == "Proyecto inválido" || m == codec::kTooLarge ? nullptr
                                                                                         : "a refusal with another message";
  }
  if (im->w == 0) return im->h == 0 && im->px.empty() ? nullptr : "an empty picture with pixels";
  const int64_t side = kMaxFilePictureSide;
  if (!wellFormed(*im, kMaxFilePictureSide, side * side)) return "a malformed picture";
  const Image fit = fitThumbnail(*im, 96);
  if (!wellFormed(fit, 96, 96 * 96) || (fit.w != 96 && fit.h != 96 && fit != *im)) return "a reduced picture that does not fit";
  return nullptr;
}

}  // namespace tarn::checks
