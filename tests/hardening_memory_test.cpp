// Memory bounds of the readers, each case measured in a forked child. A
// hostile image header may claim any size within the limits and then hold no
// data, or data that tricks a library into buffers of its own: the growth of
// the address space counts, memory reserved and never touched included. The
// largest project files are measured by their peak resident memory.
#include <gtest/gtest.h>

#include <malloc.h>
#include <zlib.h>

#include <chrono>
#include <random>

#include "codec_fixtures.h"
#include "hardening_fixture.h"
#include "engine/engine_state.h"
#include "project/history.h"
#include "project/pages.h"
#include "project/project_file.h"
#include "long_stroke_page.h"
#include "project_fixture.h"

using namespace tarn;
using namespace codec_fixtures;

using namespace hardening;

namespace {

// ---- Hostile files: real headers of a large image over almost no data ----

constexpr uint32_t kW = 10000, kH = 3000;  // exactly the pixel limit

void putChunk(ByteVec& b, const char* type, const ByteVec& data) {
  putBE(b, data.size(), 4);
  size_t at = b.size();
  b.insert(b.end(), type, type + 4);
  b.insert(b.end(), data.begin(), data.end());
  putBE(b, crc32(0, b.data() + at, uInt(data.size() + 4)), 4);
}

ByteVec zlibOf(const ByteVec& raw) {
  uLongf n = compressBound(uLong(raw.size()));
  ByteVec out(n);
  compress(out.data(), &n, raw.data(), uLong(raw.size()));
  out.resize(n);
  return out;
}

ByteVec hostilePng(int depth, int type, bool interlaced) {
  ByteVec b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'}, ihdr;
  putBE(ihdr, kW, 4);
  putBE(ihdr, kH, 4);
  ihdr.insert(ihdr.end(), {uint8_t(depth), uint8_t(type), 0, 0, uint8_t(interlaced)});
  putChunk(b, "IHDR", ihdr);
  putChunk(b, "IDAT", zlibOf(ByteVec(4096, 0)));
  putChunk(b, "IEND", {});
  return b;
}

// A real JPEG of 16 x 16 whose frame header then claims kW x kH.
ByteVec hostileJpeg(J_COLOR_SPACE space, int components, bool progressive) {
  ByteVec b = writeJpeg({.w = 16, .h = 16, .space = space, .components = components, .progressive = progressive,
                         .fullSampling = true},
                        [](size_t, int) { return uint8_t(99); });
  for (size_t i = 2; i + 9 < b.size(); i++)
    if (b[i] == 0xff && (b[i + 1] == 0xc0 || b[i + 1] == 0xc2)) {
      b[i + 5] = uint8_t(kH >> 8), b[i + 6] = uint8_t(kH);
      b[i + 7] = uint8_t(kW >> 8), b[i + 8] = uint8_t(kW);
      break;
    }
  return b;
}

ByteVec hostileGif() {
  ByteVec b = writeGif(2, 2, {{0, 0, 0}, {9, 9, 9}}, {{0, 0, 2, 2, false, -1, {0, 1, 1, 0}}});
  b[6] = uint8_t(kW), b[7] = uint8_t(kW >> 8), b[8] = uint8_t(kH), b[9] = uint8_t(kH >> 8);
  size_t frame = 13 + 6;
  b[frame + 5] = uint8_t(kW), b[frame + 6] = uint8_t(kW >> 8), b[frame + 7] = uint8_t(kH), b[frame + 8] = uint8_t(kH >> 8);
  return b;
}

uint32_t le32(const ByteVec& b, size_t at) {
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

// A TIFF directory by hand: one strip (or tile) of `rows` rows of `spp`
// samples of `bps` bits (or one a plane), deflate-compressed, over the same
// 100 bytes of data.
ByteVec hostileTiff(int spp, int bps, uint32_t rows, bool tiled, bool planar = false, int photometric = 2) {
  struct Entry {
    uint32_t tag, type, count;
    std::vector<uint32_t> values;
  };
  ByteVec data = zlibOf(ByteVec(100000, 0));
  data.resize(100);
  std::vector<uint32_t> bits(static_cast<size_t>(spp), static_cast<uint32_t>(bps));
  std::vector<uint32_t> extra(static_cast<size_t>(std::max(0, spp - 3)), 2);
  std::vector<Entry> e = {{256, 4, 1, {kW}}, {257, 4, 1, {kH}}, {258, 3, uint32_t(spp), bits}, {259, 3, 1, {8}},
                          {262, 3, 1, {uint32_t(photometric)}}};
  uint32_t strips = planar ? uint32_t(spp) : 1;
  if (!tiled) e.push_back({273, 4, strips, std::vector<uint32_t>(strips, 0)});
  e.push_back({277, 3, 1, {uint32_t(spp)}});
  if (!tiled) e.push_back({278, 4, 1, {rows}}), e.push_back({279, 4, strips, std::vector<uint32_t>(strips, uint32_t(data.size()))});
  if (planar) e.push_back({284, 3, 1, {2}});
  if (tiled)
    e.insert(e.end(), {{322, 4, 1, {kW}}, {323, 4, 1, {((rows + 15) / 16) * 16}}, {324, 4, 1, {0}}, {325, 4, 1, {uint32_t(data.size())}}});
  if (!extra.empty()) e.push_back({338, 3, uint32_t(extra.size()), extra});
  // Layout: header, directory, out-of-line arrays, strip data.
  uint32_t dirSize = 2 + 12 * uint32_t(e.size()) + 4, arrays = 8 + dirSize, at = arrays;
  ByteVec tail;
  ByteVec b = {'I', 'I', 42, 0, 8, 0, 0, 0};
  putLE(b, e.size(), 2);
  for (auto& x : e) {
    size_t width = x.type == 3 ? 2 : 4;
    putLE(b, x.tag, 2);
    putLE(b, x.type, 2);
    putLE(b, x.count, 4);
    if (x.count * width <= 4) {
      ByteVec v;
      for (uint32_t y : x.values) putLE(v, y, int(width));
      v.resize(4, 0);
      b.insert(b.end(), v.begin(), v.end());
    } else {
      putLE(b, at + tail.size(), 4);
      for (uint32_t y : x.values) putLE(tail, y, int(width));
    }
  }
  putLE(b, 0, 4);
  b.insert(b.end(), tail.begin(), tail.end());
  uint32_t dataAt = uint32_t(b.size());
  b.insert(b.end(), data.begin(), data.end());
  // Point the strip or tile offsets at the data, in the entry or its array.
  for (size_t i = 10; i + 12 <= 8 + dirSize; i += 12) {
    uint16_t tag = uint16_t(b[i] | b[i + 1] << 8);
    if (tag != 273 && tag != 324) continue;
    uint32_t count = le32(b, i + 4), at = count == 1 ? uint32_t(i + 8) : le32(b, i + 8);
    for (uint32_t k = 0; k < count; k++)
      for (int j = 0; j < 4; j++) b[at + 4 * k + j] = uint8_t(dataAt >> (8 * j));
  }
  return b;
}

ByteVec hostileWebpLossless() {
  uint32_t bits = (kW - 1) | (kH - 1) << 14;
  ByteVec b = {'R', 'I', 'F', 'F'};
  putLE(b, 4 + 8 + 64, 4);
  b.insert(b.end(), {'W', 'E', 'B', 'P', 'V', 'P', '8', 'L'});
  putLE(b, 64, 4);
  b.push_back(0x2f);
  putLE(b, bits, 4);
  b.resize(b.size() + 59, 0);
  return b;
}

ByteVec hostileBmpRle() {
  return writeBmp({40, int(kW), int(kH), 8, 1, {}, {{1, 2, 3, 255}}, {2, 0, 0, 0}});
}

ByteVec hostilePsd() {
  ByteVec counts;
  for (uint32_t r = 0; r < 4 * kH; r++) putBE(counts, 0, 2);
  return writePsd({int(kW), int(kH), 4, 16, 3, 1, {}, {}, {}, counts});
}

struct Hostile {
  const char* name;
  ByteVec file;
};

std::vector<Hostile> hostileFiles() {
  return {
      {"png rgba", hostilePng(8, 6, false)},
      {"png 16-bit interlaced", hostilePng(16, 6, true)},
      {"png palette", hostilePng(8, 3, false)},
      {"jpeg baseline", hostileJpeg(JCS_RGB, 3, false)},
      {"jpeg progressive 4:4:4", hostileJpeg(JCS_RGB, 3, true)},
      {"jpeg progressive cmyk", hostileJpeg(JCS_CMYK, 4, true)},
      {"gif", hostileGif()},
      {"bmp rle8", hostileBmpRle()},
      {"tiff one strip 4 x 8 bits", hostileTiff(4, 8, kH, false)},
      {"tiff one strip 4 x 16 bits", hostileTiff(4, 16, kH, false)},
      {"tiff one strip 8 x 16 bits", hostileTiff(8, 16, kH, false)},
      {"tiff one tile 8 x 16 bits", hostileTiff(8, 16, kH, true)},
      {"tiff planes 4 x 16 bits", hostileTiff(4, 16, kH, false, true)},
      {"tiff grey one strip", hostileTiff(1, 8, kH, false, false, 1)},
      {"webp lossless", hostileWebpLossless()},
      {"psd 16-bit packbits", hostilePsd()},
  };
}

}  // namespace

TEST(HardeningMemory, NoHostileHeaderTakesMoreThanThePictureAndItsWorkingMemory) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "address sanitizer reserves address space of its own";
#endif
  const int64_t picture = int64_t(kW) * kH * 4;
  ASSERT_EQ(picture, kLargestPicture);
  for (auto& h : hostileFiles()) {
    SCOPED_TRACE(h.name);
    ASSERT_TRUE(codec::probe(h.file));  // the header is within the limits
    int64_t growth = peakGrowth([&] { (void)codec::decode(h.file); });
    ASSERT_GE(growth, 0);
    EXPECT_LE(growth, picture + kDecodeWorking + kTables) << double(growth) / kMiB << " MiB";
  }
  // The measure sees memory that is reserved and never touched: a run-length
  // BMP takes its whole picture however little it holds.
  EXPECT_GE(peakGrowth([] { (void)codec::decode(hostileBmpRle()); }), picture);
}

namespace {

// A layer-sized picture of noise, which PNG cannot compress.
Bytes noiseLayer(int w, int h, uint32_t seed) {
  std::mt19937 rng(seed);
  Image im(w, h);
  for (size_t i = 0; i < im.px.size(); i += 4) {
    uint32_t v = rng();
    im.px[i + 3] = 255;
    im.px[i] = uint8_t(v), im.px[i + 1] = uint8_t(v >> 8), im.px[i + 2] = uint8_t(v >> 16);
  }
  return Bytes(codec::encodePng(im));
}

// A page of the default width and height h (at least 16) with a pasted
// picture of noise, 40 pen strokes of 500 samples and a fill.
Doc heavyPage(int h, uint32_t seed) {
  const int w = 1080;
  h = std::max(h, 16);
  Doc d = projtest::page(w, h);
  Stroke picture;
  picture.Raster = noiseLayer(w, h, seed);
  picture.Layer = 0;
  picture.Size = 1;
  std::vector<Stroke> strokes = {picture};
  for (int k = 0; k < 40; k++) {
    std::vector<P> pts;
    for (int j = 0; j < 500; j++) pts.push_back({double(j * 2 % w), double((k * 31 + j) % h), 0.5 + 0.5 * (j % 2)});
    Stroke s = projtest::penStroke(2, {});
    s.Points = Slice<P>(std::move(pts));
    strokes.push_back(s);
  }
  Stroke fill;
  fill.Runs = Slice<tarn::Run>({{0, 10, w}, {5, 15, 600}});
  fill.Layer = 1;
  fill.Size = 4;
  strokes.push_back(fill);
  d.Strokes = Slice<Stroke>(std::move(strokes));
  return d;
}

// A page of pen strokes only: `strokes` strokes of 10,000 samples.
Doc samplesPage(int strokes) {
  Doc d = projtest::page(1080, 1350);
  std::vector<Stroke> all;
  for (int k = 0; k < strokes; k++) {
    std::vector<P> pts;
    for (int j = 0; j < 10000; j++) pts.push_back({double(j % 1000), double(k % 1000), j % 2 ? 1.0 : 0.5});
    Stroke s = projtest::penStroke(2, {});
    s.Points = Slice<P>(std::move(pts));
    all.push_back(s);
  }
  d.Strokes = Slice<Stroke>(std::move(all));
  return d;
}

// The largest project files the program reads, exactly 96 MiB: sketchbooks
// whose pages are filled with `page(fill, i)` until the file is full, closed
// by a smaller page and a few line feeds. The open page is the first.
void writeLargestProject(const std::string& path, Doc (*page)(int fill, uint32_t seed), int full) {
  std::vector<Doc> pages;
  size_t used = 0;
  const size_t step = encodeDoc(page(full, 0)).size();
  for (uint32_t i = 0; used + step < kMaxProjectRead; i++) {
    pages.push_back(page(full, i));
    used += step;
  }
  // The last page fills what is left, in proportion (a little less until it fits).
  size_t rest = kMaxProjectRead - used, fixed = encodeDoc(page(0, 99)).size();
  double share = double(rest - fixed) / double(step - fixed);
  pages.push_back(Doc());
  Book b;
  b.Notebook = true;
  ByteVec text;
  do {
    pages.back() = page(std::max(0, int(full * share)), 1000);
    b.Pages = Slice<Doc>(pages);
    text = encodeBookRecord(b);
    share -= 0.01;
  } while (text.size() > kMaxProjectRead);
  ASSERT_GT(text.size(), kMaxProjectRead - (1u << 20));
  text.resize(kMaxProjectRead, '\n');
  ASSERT_EQ(atomicWrite(path, text).msg, "");
}

// What the README states: opening any file the program reads takes at most
// this much memory beyond what the program held before (peak resident set).
// The JSON parser's index and tape take up to 12 bytes for each byte of text,
// on top of the text and a padded copy of it.
constexpr int64_t kOpenBudget = 1536 * kMiB;

}  // namespace

// The densest JSON the reader takes: a fixed array whose extra elements are
// ignored, one digit and a comma each, to exactly 96 MiB.
void writeDensestProject(const std::string& path) {
  std::string head = R"({"W":16,"H":16,"Delay":2,"Count":1,"Order":[0)", tail = "]}\n";
  std::string text = head;
  text.reserve(kMaxProjectRead);
  while (text.size() + 2 + tail.size() <= kMaxProjectRead) text += ",0";
  text += tail;
  text.resize(kMaxProjectRead, '\n');
  ASSERT_EQ(atomicWrite(path, projtest::span(text)).msg, "");
}

TEST(HardeningMemory, OpeningTheLargestProjectsStaysWithinTheBudget) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "address sanitizer keeps freed memory in quarantine";
#endif
  struct Shape {
    const char* name;
    void (*write)(const std::string& path);
  };
  const Shape shapes[] = {
      {"pasted pictures", [](const std::string& p) { writeLargestProject(p, [](int h, uint32_t seed) { return heavyPage(h, seed); }, 1350); }},
      {"pen samples", [](const std::string& p) { writeLargestProject(p, [](int n, uint32_t) { return samplesPage(n); }, 40); }},
      {"ignored numbers", writeDensestProject},
      {"one long stroke", [](const std::string& p) { ASSERT_GT(longstroke::writeLongestStroke(p), 4000000u); }},
  };
  for (const Shape& shape : shapes) {
    SCOPED_TRACE(shape.name);
    projtest::TempDir dir;
    std::string path = dir.file("largest.tarn");
    resetEngine();
    resetHistory();
    resetBook();
    shape.write(path);
    ASSERT_FALSE(HasFatalFailure());
    malloc_trim(0);  // the child starts from what the program holds at rest
    int64_t growth = growthInChild("VmHWM:", [&] {
      auto t0 = std::chrono::steady_clock::now();
      if (load(path, false)) _exit(4);
      double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
      std::printf("%s, %zu pages in 96 MiB: opened in %.0f ms, ", shape.name, book.pages.size(), ms);
    });
    ASSERT_GE(growth, 0) << "the project did not open";
    std::printf("peak %.0f MiB above the start\n", double(growth) / kMiB);
    EXPECT_LE(growth, kOpenBudget);
    // The measure is meaningful: at least the file itself was held.
    EXPECT_GE(growth, int64_t(kMaxProjectRead));
  }
}
