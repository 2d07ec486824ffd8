// Every length and offset is checked against the file with 64-bit
// arithmetic before it is used. Channel data is decoded only inside the
// target image: rows and runs outside it are stepped over, so the work
// stays bounded by the file's size whatever a layer's rectangle claims.
#include "export/psd_reader.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "codec/codec.h"
#include "engine/utf8.h"

namespace tarn {

namespace {

struct Cursor {
  std::span<const uint8_t> b;
  uint64_t pos = 0;
  bool ok = true;

  bool has(uint64_t n) const { return ok && n <= b.size() - pos; }
  uint64_t be(int bytes) {
    if (!has(uint64_t(bytes))) {
      ok = false;
      return 0;
    }
    uint64_t v = 0;
    for (int i = 0; i < bytes; i++) v = v << 8 | b[pos++];
    return v;
  }
  int64_t signed32() { return int64_t(int32_t(uint32_t(be(4)))); }
  void skip(uint64_t n) {
    if (!has(n)) ok = false;
    else pos += n;
  }
  void tag(char out[5]) {
    for (int i = 0; i < 4; i++) out[i] = char(be(1));
    out[4] = '\0';
  }
};

// The Unicode name block: a count, then UTF-16 units (big-endian).
std::string unicodeName(Cursor c, uint64_t end) {
  uint64_t n = c.be(4);
  std::string s;
  for (uint64_t i = 0; i < n && c.ok && c.pos + 2 <= end; i++) {
    char32_t u = char32_t(c.be(2));
    if (u >= 0xD800 && u < 0xDC00 && c.pos + 2 <= end) {
      char32_t lo = char32_t(c.be(2));
      u = lo >= 0xDC00 && lo < 0xE000 ? 0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00) : 0xFFFD;
    } else if (u >= 0xD800 && u < 0xE000) {
      u = 0xFFFD;
    }
    if (u == 0 && i + 1 == n) break;  // some writers count a closing zero
    appendUtf8(s, u);
  }
  return s;
}

struct Record {
  PsdLayer layer;
  int section = 0;  // 1, 2: a folder's own record; 3: the end of a folder's children
};

bool readRecord(Cursor& c, Record& r) {
  PsdLayer& l = r.layer;
  l.top = c.signed32();
  l.left = c.signed32();
  l.bottom = c.signed32();
  l.right = c.signed32();
  uint64_t channels = c.be(2);
  if (!c.ok || channels > 56) return false;
  for (uint64_t i = 0; i < channels; i++) {
    PsdChannel ch;
    ch.id = int16_t(uint16_t(c.be(2)));
    ch.len = c.be(4);
    l.channels.push_back(ch);
  }
  char sig[5];
  c.tag(sig);
  c.tag(l.blend);
  if (!c.ok || std::strcmp(sig, "8BIM") != 0) return false;
  l.opacity = int(c.be(1));
  l.clipped = c.be(1) != 0;
  l.hidden = (c.be(1) & 2) != 0;
  c.skip(1);
  uint64_t extra = c.be(4);
  if (!c.has(extra)) return false;
  const uint64_t end = c.pos + extra;
  c.skip(c.be(4));  // layer mask
  c.skip(c.be(4));  // blending ranges
  uint64_t nameLen = c.be(1);
  if (!c.ok || c.pos + nameLen > end) return false;
  for (uint64_t i = 0; i < nameLen; i++) appendUtf8(l.name, c.b[c.pos + i]);  // Latin-1 reading of the old name
  c.pos += ((nameLen + 4) & ~uint64_t(3)) - 1;
  // Tagged blocks to the end of the record.
  while (c.ok && c.pos + 12 <= end) {
    char bsig[5], key[5];
    c.tag(bsig);
    c.tag(key);
    uint64_t len = c.be(4);
    if (std::strcmp(bsig, "8BIM") != 0 && std::strcmp(bsig, "8B64") != 0) break;
    if (c.pos + len > end) return false;
    Cursor block{c.b, c.pos};
    if (std::strcmp(key, "luni") == 0) {
      l.name = unicodeName(block, c.pos + len);
    } else if ((std::strcmp(key, "lsct") == 0 || std::strcmp(key, "lsdk") == 0) && len >= 4) {
      r.section = int(block.be(4));
    }
    c.pos += len;
  }
  if (!c.ok || end > c.b.size()) return false;
  c.pos = end;
  l.folder = r.section == 1 || r.section == 2;
  return true;
}

// The records, bottom first, into a tree: a divider opens a folder's
// children, the folder's own record closes them.
bool buildTree(std::vector<Record>& records, std::vector<PsdLayer>& top) {
  std::vector<std::vector<PsdLayer>> open(1);
  for (Record& r : records) {
    if (r.section == 3) {
      open.emplace_back();
    } else if (r.layer.folder) {
      if (open.size() < 2) return false;
      r.layer.children = std::move(open.back());
      open.pop_back();
      open.back().push_back(std::move(r.layer));
    } else {
      open.back().push_back(std::move(r.layer));
    }
  }
  if (open.size() != 1) return false;
  top = std::move(open[0]);
  return true;
}

// Assigns each channel its data, in record order after the records.
bool placeChannels(Cursor& c, std::vector<Record>& records, uint64_t end) {
  for (Record& r : records)
    for (PsdChannel& ch : r.layer.channels) {
      if (ch.len > end - c.pos) return false;
      ch.at = c.pos;
      c.pos += ch.len;
    }
  return true;
}

}  // namespace

Result<PsdFile> readPsd(std::span<const uint8_t> file, const std::function<Err(const PsdHeader&)>& accept) {
  Cursor c{file};
  char sig[5];
  c.tag(sig);
  if (!c.ok || std::strcmp(sig, "8BPS") != 0 || c.be(2) != 1) return fail(kPsdInvalid);
  c.skip(6);
  PsdFile f;
  PsdHeader& h = f.header;
  h.channels = int(c.be(2));
  h.h = int64_t(c.be(4));
  h.w = int64_t(c.be(4));
  h.depth = int(c.be(2));
  h.mode = int(c.be(2));
  if (!c.ok) return fail(kPsdInvalid);
  if (Err e = accept(h)) return std::unexpected(e);
  c.skip(c.be(4));  // colour mode data
  c.skip(c.be(4));  // image resources
  uint64_t info = c.be(4);
  if (!c.has(info)) return fail(kPsdInvalid);
  const uint64_t infoEnd = c.pos + info;
  if (info >= 4) {
    uint64_t layerInfo = c.be(4);
    if (layerInfo > infoEnd - c.pos) return fail(kPsdInvalid);
    const uint64_t layersEnd = c.pos + layerInfo;
    if (layerInfo >= 2) {
      int64_t count = int16_t(uint16_t(c.be(2)));
      count = count < 0 ? -count : count;
      std::vector<Record> records;
      for (int64_t i = 0; i < count; i++) {
        Record r;
        if (!readRecord(c, r) || c.pos > layersEnd) return fail(kPsdInvalid);
        records.push_back(std::move(r));
      }
      if (!placeChannels(c, records, layersEnd) || !buildTree(records, f.layers)) return fail(kPsdInvalid);
    }
    c.pos = layersEnd;
  }
  c.pos = infoEnd;
  // The composite: a compression word and at least something after it.
  f.hasComposite = c.has(3) && c.be(2) <= 1;
  return f;
}

namespace {

// One PackBits row of `width` samples, of which those in [x0, x1) land at
// out[x - x0]; false unless the row decodes to exactly `width` samples.
bool unpackRow(const uint8_t* src, uint64_t len, int64_t width, int64_t x0, int64_t x1, uint8_t* out, int stride) {
  uint64_t i = 0;
  int64_t x = 0;
  while (i < len && x < width) {
    int n = int8_t(src[i++]);
    if (n == -128) continue;
    const bool literal = n >= 0;
    const int64_t k = literal ? n + 1 : 1 - n;
    if (k > width - x || (literal ? uint64_t(k) > len - i : i >= len)) return false;
    const int64_t a = std::max(x, x0), b = std::min(x + k, x1);
    for (int64_t p = a; p < b; p++) out[(p - x0) * stride] = literal ? src[i + uint64_t(p - x)] : src[i];
    i += literal ? uint64_t(k) : 1;
    x += k;
  }
  return x == width;
}

// Zip channels (without or with per-row deltas) inflated whole.
bool inflateChannel(const uint8_t* src, uint64_t len, int64_t w, int64_t h, bool deltas, std::vector<uint8_t>& out) {
  constexpr int64_t kMaxInflated = 67108864;
  if (w * h > kMaxInflated) return false;
  out.resize(size_t(w * h));
  uLongf size = uLongf(out.size());
  if (uncompress(out.data(), &size, src, uLong(len)) != Z_OK || size != out.size()) return false;
  if (deltas)
    for (int64_t y = 0; y < h; y++)
      for (int64_t x = 1; x < w; x++) out[size_t(y * w + x)] = uint8_t(out[size_t(y * w + x)] + out[size_t(y * w + x - 1)]);
  return true;
}

}  // namespace

Result<Image> layerPixels(std::span<const uint8_t> file, const PsdLayer& l, int w, int h) {
  Image im(w, h);
  const int64_t lw = l.right - l.left, lh = l.bottom - l.top;
  if (lw <= 0 || lh <= 0) return im;
  // The part of the layer inside the image.
  const int64_t x0 = std::clamp<int64_t>(l.left, 0, w), x1 = std::clamp<int64_t>(l.right, 0, w);
  const int64_t y0 = std::clamp<int64_t>(l.top, 0, h), y1 = std::clamp<int64_t>(l.bottom, 0, h);
  bool alpha = false;
  std::vector<uint8_t> inflated;
  for (const PsdChannel& ch : l.channels) {
    const int k = ch.id >= 0 && ch.id <= 2 ? ch.id : ch.id == -1 ? 3 : -1;
    if (k < 0) continue;  // masks and extra channels
    alpha = alpha || k == 3;
    if (ch.len < 2) return fail(kPsdInvalid);
    const uint8_t* p = file.data() + ch.at;
    const int compression = p[0] << 8 | p[1];
    const uint8_t* data = p + 2;
    const uint64_t len = ch.len - 2;
    auto target = [&](int64_t y) { return im.at(int(x0), int(y)) + k; };
    if (compression == 0) {
      if (uint64_t(lw) * uint64_t(lh) > len) return fail(kPsdInvalid);
      for (int64_t y = y0; y < y1 && x0 < x1; y++) {
        const uint8_t* row = data + uint64_t(y - l.top) * uint64_t(lw) + uint64_t(x0 - l.left);
        uint8_t* o = target(y);
        for (int64_t x = x0; x < x1; x++, o += 4) *o = *row++;
      }
    } else if (compression == 1) {
      if (uint64_t(lh) * 2 > len) return fail(kPsdInvalid);
      uint64_t at = uint64_t(lh) * 2;
      for (int64_t r = 0; r < lh; r++) {
        const uint64_t n = uint64_t(data[r * 2] << 8 | data[r * 2 + 1]);
        if (n > len - at) return fail(kPsdInvalid);
        const int64_t y = l.top + r;
        const bool inside = y >= y0 && y < y1 && x0 < x1;
        // Rows outside the image are checked but written nowhere.
        uint8_t* o = inside ? target(y) : nullptr;
        if (!unpackRow(data + at, n, lw, inside ? x0 - l.left : 0, inside ? x1 - l.left : 0, o, 4))
          return fail(kPsdInvalid);
        at += n;
      }
    } else if (compression == 2 || compression == 3) {
      if (!inflateChannel(data, len, lw, lh, compression == 3, inflated)) return fail(kPsdInvalid);
      for (int64_t y = y0; y < y1 && x0 < x1; y++) {
        const uint8_t* row = inflated.data() + (y - l.top) * lw + (x0 - l.left);
        uint8_t* o = target(y);
        for (int64_t x = x0; x < x1; x++, o += 4) *o = *row++;
      }
    } else {
      return fail(kPsdInvalid);
    }
  }
  if (!alpha)
    for (int64_t y = y0; y < y1; y++)
      for (int64_t x = x0; x < x1; x++) im.at(int(x), int(y))[3] = 255;
  codec::premultiply(im.px.data(), im.px.size() / 4);
  return im;
}

}  // namespace tarn
