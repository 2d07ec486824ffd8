#include "project/file_thumbnail.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "codec/codec.h"
#include "project/base64.h"
#include "project/json_reader.h"
#include "project/project_file.h"

namespace tarn {

namespace {

namespace dom = simdjson::dom;

// The fields a thumbnail needs, matched as the project reader matches them:
// the sketchbook's own fields first, then those of the embedded page.
constexpr std::string_view kBookFields[] = {"Back", "Binding", "Jacket", "Pages", "Index", "Notebook", "Name"};
constexpr std::string_view kPageFields[] = {"Thumb", "W", "H"};
enum { bJacket = 2, bPages = 3 };
enum { pThumb, pW, pH };

using Field = std::optional<dom::element>;

struct Page {
  Field thumb;  // absent, null or text
  int64_t W = 0, H = 0;
};

bool isText(dom::element e) { return e.is_null() || e.is_string(); }

// One page field; false on a value of the wrong type.
bool readPageField(Page& p, int field, dom::element v) {
  switch (field) {
    case pThumb:
      if (!isText(v)) return false;
      p.thumb = v;
      return true;
    case pW: return json::readInt(v, p.W);
    case pH: return json::readInt(v, p.H);
    default: return true;
  }
}

bool readPage(dom::element e, Page& p) {
  if (e.is_null()) return true;
  dom::object o;
  if (e.get_object().get(o)) return false;
  int hint = 0;
  for (auto f : o)
    if (!readPageField(p, json::matchField(f.key, kPageFields, hint), f.value)) return false;
  return true;
}

bool hasText(const Field& e) {
  std::string_view s;
  return e && !e->get_string().get(s) && !s.empty();
}

// The base64 text e decoded, or an error.
Result<ByteVec> bytesOf(dom::element e) {
  std::string_view s;
  ByteVec out;
  if (e.get_string().get(s) || !base64Decode(s, out)) return fail("Archivo ilegible");
  return out;
}

Result<Image> picture(dom::element e) {
  auto bytes = bytesOf(e);
  if (!bytes) return std::unexpected(bytes.error());
  return codec::decodePngWithin(*bytes, kMaxFilePictureSide);
}

// The part of a square page thumbnail that holds the page of W x H.
Image withoutLetterbox(const Image& im, int64_t W, int64_t H) {
  if (im.w != im.h) return im;
  const int64_t s = im.w, m = std::max(W, H);
  const int w = int(std::max<int64_t>(1, W * s / m)), h = int(std::max<int64_t>(1, H * s / m));
  const int x0 = (im.w - w) / 2, y0 = (im.h - h) / 2;
  Image out(w, h);
  for (int y = 0; y < h; y++) std::copy_n(im.row(y0 + y) + size_t(x0) * 4, size_t(w) * 4, out.row(y));
  return out;
}

}  // namespace

Result<Image> fileThumbnail(std::span<const uint8_t> bytes) {
  if (bytes.size() > kMaxProjectRead) return fail("Archivo ilegible");
  dom::parser parser;
  dom::element root;
  dom::object o;
  if (json::parse(parser, bytes, root) || root.get_object().get(o)) return fail("Archivo ilegible");
  Field jacket, pages;
  Page embedded;
  int bookHint = 0, pageHint = 0;
  for (auto f : o) {
    switch (json::matchField(f.key, kBookFields, bookHint)) {
      case bJacket:
        if (!isText(f.value)) return fail("Archivo ilegible");
        jacket = f.value;
        break;
      case bPages:
        if (!f.value.is_null() && !f.value.is_array()) return fail("Archivo ilegible");
        pages = f.value;
        break;
      case -1:
        if (!readPageField(embedded, json::matchField(f.key, kPageFields, pageHint), f.value))
          return fail("Archivo ilegible");
        break;
      default: break;
    }
  }
  // A file without pages holds a single page: the embedded one.
  Page first = embedded;
  dom::array list;
  if (pages && !pages->get_array().get(list))
    for (dom::element e : list) {
      first = Page{};
      if (!readPage(e, first)) return fail("Archivo ilegible");
      break;
    }
  if (first.W < 16 || first.W > 4096 || first.H < 16 || first.H > 4096) return fail("Proyecto inválido");
  if (hasText(jacket)) return picture(*jacket);
  if (!hasText(first.thumb)) return Image();
  auto im = picture(*first.thumb);
  if (!im) return im;
  return withoutLetterbox(*im, first.W, first.H);
}

Image fitThumbnail(const Image& im, int size) {
  const int m = std::max(im.w, im.h);
  if (size < 1 || m <= size) return im;
  const int w = std::max(1, int(int64_t(im.w) * size / m)), h = std::max(1, int(int64_t(im.h) * size / m));
  Image out(w, h);
  for (int y = 0; y < h; y++) {
    const int sy0 = int(int64_t(y) * im.h / h), sy1 = int(int64_t(y + 1) * im.h / h);
    for (int x = 0; x < w; x++) {
      const int sx0 = int(int64_t(x) * im.w / w), sx1 = int(int64_t(x + 1) * im.w / w);
      uint32_t sum[4] = {0, 0, 0, 0};
      for (int sy = sy0; sy < sy1; sy++) {
        const uint8_t* p = im.at(sx0, sy);
        for (int sx = sx0; sx < sx1; sx++, p += 4)
          for (int c = 0; c < 4; c++) sum[c] += p[c];
      }
      const uint32_t n = uint32_t(sy1 - sy0) * uint32_t(sx1 - sx0);
      uint8_t* d = out.at(x, y);
      for (int c = 0; c < 4; c++) d[c] = uint8_t((sum[c] + n / 2) / n);
    }
  }
  return out;
}

}  // namespace tarn
