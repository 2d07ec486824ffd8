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
  auto refuse = [&] {
    for (auto& level : open) dismantle(level);
    return false;
  };
  for (Record& r : records) {
    if (r.section == 3) {
      open.emplace_back();
    } else if (r.layer.folder) {
      if (open.size() < 2) return refuse();
      r.layer.children = std::move(open.back());
      open.pop_back();
      open.back().push_back(std::move(r.layer));
    } else {
      open.back().push_back(std::move(r.layer));
    }
  }
  if (open.size() != 1) return refuse();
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

// The image resources: signature, id, even-padded Pascal name, length and
// even-padded data each. The version info (1057) holds a version and then
// whether the composite is a real merged image.
bool realMergedData(std::span<const uint8_t> b) {
  Cursor c{b};
  while (c.has(12)) {
    char sig[5];
    c.tag(sig);
    const uint64_t id = c.be(2);
    const uint64_t nameLen = c.be(1);
    c.skip(nameLen + ((nameLen + 1) & 1));
    const uint64_t len = c.be(4);
    if (!c.ok || std::strcmp(sig, "8BIM") != 0 || !c.has(len)) return true;
    if (id == 1057 && len >= 5) return b[c.pos + 4] != 0;
    c.skip(len + (len & 1));
  }
  return true;
}

}  // namespace

void dismantle(std::vector<PsdLayer>& layers) {
  std::vector<PsdLayer> pending = std::move(layers);
  layers.clear();
  while (!pending.empty()) {
    PsdLayer l = std::move(pending.back());
    pending.pop_back();
    for (PsdLayer& c : l.children) pending.push_back(std::move(c));
    // l's children are now shells without children of their own.
  }
}

PsdFile::~PsdFile() { dismantle(layers); }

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
  const uint64_t resources = c.be(4);
  if (!c.has(resources)) return fail(kPsdInvalid);
  f.realMerged = realMergedData(file.subspan(size_t(c.pos), size_t(resources)));
  c.skip(resources);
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

// The rows of a zip channel (without or with per-row deltas) of `width`
// samples, inflated through a small window from the layer's first row down
// to row `rows` (exclusive); of rows [from, rows) the samples in [x0, x1)
// go to row(y)[(x - x0) * stride]. The rest of the stream is never inflated.
template <class RowOut>
bool inflateRows(const uint8_t* src, uint64_t len, uint64_t width, uint64_t from, uint64_t rows, uint64_t x0,
                 uint64_t x1, bool deltas, int stride, RowOut row) {
  const uint64_t total = width * rows;
  if (total == 0) return true;
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return false;
  uint8_t window[65536];
  uint64_t done = 0, x = 0, y = 0;
  uint8_t sum = 0;
  uint8_t* out = from == 0 ? row(0) : nullptr;
  uint64_t in = 0;
  int rc = Z_OK;
  while (done < total) {
    if (z.avail_in == 0 && in < len) {
      const uint64_t n = std::min<uint64_t>(len - in, 1u << 30);
      z.next_in = const_cast<uint8_t*>(src + in);
      z.avail_in = uInt(n);
      in += n;
    }
    z.next_out = window;
    z.avail_out = uInt(std::min<uint64_t>(sizeof window, total - done));
    rc = inflate(&z, Z_NO_FLUSH);
    const uint64_t got = uint64_t(z.next_out - window);
    for (uint64_t i = 0; i < got;) {
      // The rest of this row in the window, at most.
      const uint64_t k = std::min(got - i, width - x);
      if (y >= from) {
        // Deltas sum from the row's start; past x1 nothing is kept.
        const uint64_t start = deltas ? x : std::max(x, x0), stop = std::min(x + k, x1);
        for (uint64_t at = start; at < stop; at++) {
          const uint8_t v = window[i + (at - x)];
          sum = deltas ? uint8_t(sum + v) : v;
          if (at >= x0) out[(at - x0) * uint64_t(stride)] = sum;
        }
      }
      i += k;
      x += k;
      if (x == width) {
        x = 0;
        sum = 0;
        y++;
        if (y >= from && y < rows) out = row(y);
      }
    }
    done += got;
    if (rc == Z_STREAM_END || (rc != Z_OK && rc != Z_BUF_ERROR)) break;
    if (got == 0 && (rc == Z_BUF_ERROR || (z.avail_in == 0 && in >= len))) break;  // no more to come
  }
  inflateEnd(&z);
  return done == total;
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
      if (x0 >= x1 || y0 >= y1) continue;  // nothing of it inside the image
      auto row = [&](uint64_t r) { return target(l.top + int64_t(r)); };
      if (!inflateRows(data, len, uint64_t(lw), uint64_t(y0 - l.top), uint64_t(y1 - l.top), uint64_t(x0 - l.left),
                       uint64_t(x1 - l.left), compression == 3, 4, row))
        return fail(kPsdInvalid);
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

namespace tarn {

uint64_t inflatedBytes(std::span<const uint8_t> file, const PsdLayer& l, int w, int h) {
  const int64_t lw = l.right - l.left, lh = l.bottom - l.top;
  if (lw <= 0 || lh <= 0) return 0;
  const int64_t x0 = std::clamp<int64_t>(l.left, 0, w), x1 = std::clamp<int64_t>(l.right, 0, w);
  const int64_t y0 = std::clamp<int64_t>(l.top, 0, h), y1 = std::clamp<int64_t>(l.bottom, 0, h);
  if (x0 >= x1 || y0 >= y1) return 0;
  uint64_t total = 0;
  for (const PsdChannel& ch : l.channels) {
    if (!(ch.id >= -1 && ch.id <= 2) || ch.len < 2 || ch.at + 2 > file.size()) continue;
    const int compression = file[ch.at] << 8 | file[ch.at + 1];
    if (compression == 2 || compression == 3) total += uint64_t(lw) * uint64_t(y1 - l.top);
  }
  return total;
}

}  // namespace tarn
