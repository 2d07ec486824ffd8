#include "project/file_thumbnail.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <utility>

#include "codec/codec.h"
#include "project/base64.h"
#include "project/json_reader.h"
#include "project/project_file.h"

namespace tarn {

namespace {

namespace od = simdjson::ondemand;

// The fields a thumbnail needs, matched as the project reader matches them:
// the sketchbook's own fields first, then those of the embedded page.
constexpr std::string_view kBookFields[] = {"Back", "Binding", "Jacket", "Pages", "Index", "Notebook", "Name"};
constexpr std::string_view kPageFields[] = {"Thumb", "W", "H"};
enum { bJacket = 2, bPages = 3 };
enum { pThumb, pW, pH };

// A byte string's base64 text: absent, null (empty) or the text.
using Text = std::optional<std::string_view>;

struct Page {
  Text thumb;
  int64_t W = 0, H = 0;
};

// A text or null; false on another type.
bool readText(od::value v, Text& out) {
  od::json_type t;
  if (v.type().get(t)) return false;
  if (t == od::json_type::null) {
    out = std::string_view();
    return true;
  }
  std::string_view s;
  if (v.get_string().get(s)) return false;
  out = s;
  return true;
}

// An integer or null; false on another type.
bool readInt(od::value v, int64_t& out) {
  od::json_type t;
  if (v.type().get(t)) return false;
  if (t == od::json_type::null) return true;
  return !v.get_int64().get(out);
}

// One page field; false on a value of the wrong type.
bool readPageField(Page& p, int field, od::value v) {
  switch (field) {
    case pThumb: return readText(v, p.thumb);
    case pW: return readInt(v, p.W);
    case pH: return readInt(v, p.H);
    default: return true;
  }
}

bool readPage(od::value v, Page& p) {
  od::json_type t;
  if (v.type().get(t)) return false;
  if (t == od::json_type::null) return true;
  od::object o;
  if (v.get_object().get(o)) return false;
  int hint = 0;
  for (auto item : o) {
    od::field f;
    std::string_view key;
    if (std::move(item).get(f) || f.unescaped_key().get(key)) return false;
    if (!readPageField(p, json::matchField(key, kPageFields, hint), f.value())) return false;
  }
  return true;
}

// The first page of the list; false when the list is neither null nor an
// array of pages. Every element is gone through, so that the list is read
// to its end.
bool readFirstPage(od::value v, bool& found, Page& first) {
  od::json_type t;
  if (v.type().get(t)) return false;
  if (t == od::json_type::null) return true;
  od::array a;
  if (v.get_array().get(a)) return false;
  bool seen = false;
  for (auto item : a) {
    od::value e;
    if (std::move(item).get(e)) return false;
    if (seen) continue;
    seen = found = true;
    first = Page{};
    if (!readPage(e, first)) return false;
  }
  return true;
}

bool hasText(const Text& t) { return t && !t->empty(); }

Result<Image> picture(std::string_view text) {
  ByteVec bytes;
  if (!base64Decode(text, bytes)) return fail("Archivo ilegible");
  return codec::decodePngWithin(bytes, kMaxFilePictureSide);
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

// The file is gone through once, to its end, with the library's on-demand
// parser: only the few values needed are decoded and no tree of the whole
// file is built (for 74 MB of strokes, 210 MB beside the file's bytes
// instead of the document parser's 460 MB).
Result<Image> fileThumbnail(std::span<const uint8_t> bytes) {
  if (bytes.empty() || bytes.size() > kMaxProjectRead) return fail("Archivo ilegible");
  const simdjson::padded_string text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  od::parser parser;
  od::document doc;
  od::object root;
  if (parser.iterate(text).get(doc) || doc.get_object().get(root)) return fail("Archivo ilegible");
  Text jacket;
  Page embedded, first;
  bool listed = false;
  int bookHint = 0, pageHint = 0;
  for (auto item : root) {
    od::field f;
    std::string_view key;
    if (std::move(item).get(f) || f.unescaped_key().get(key)) return fail("Archivo ilegible");
    bool ok = true;
    switch (json::matchField(key, kBookFields, bookHint)) {
      case bJacket: ok = readText(f.value(), jacket); break;
      case bPages: listed = false, ok = readFirstPage(f.value(), listed, first); break;
      case -1: ok = readPageField(embedded, json::matchField(key, kPageFields, pageHint), f.value()); break;
      default: break;
    }
    if (!ok) return fail("Archivo ilegible");
  }
  // Nothing after the object: its end is the end of the text.
  const char* after = nullptr;
  if (doc.current_location().get(after) != simdjson::OUT_OF_BOUNDS) return fail("Archivo ilegible");
  // A file without pages holds a single page: the embedded one.
  if (!listed) first = embedded;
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
