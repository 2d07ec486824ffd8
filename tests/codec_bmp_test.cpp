// BMP: every header version, bit depth, bit fields, RLE and row order.
#include "codec_fixtures.h"

using namespace tarn;
using namespace codec_fixtures;

namespace {

constexpr RGBA K{0, 0, 0, 255}, R{255, 0, 0, 255}, G{0, 255, 0, 255}, B{0, 0, 255, 255}, W{255, 255, 255, 255},
    T{0, 0, 0, 0};

// File rows in stored order, each padded to 4 bytes.
ByteVec rows(std::initializer_list<ByteVec> stored) {
  ByteVec b;
  for (auto& r : stored) {
    b.insert(b.end(), r.begin(), r.end());
    while (b.size() % 4) b.push_back(0);
  }
  return b;
}

ByteVec le16s(std::initializer_list<uint16_t> v) {
  ByteVec b;
  for (auto x : v) putLE(b, x, 2);
  return b;
}

ByteVec le32s(std::initializer_list<uint32_t> v) {
  ByteVec b;
  for (auto x : v) putLE(b, x, 4);
  return b;
}

struct BmpCase {
  const char* name;
  BmpLayout layout;
  std::vector<RGBA> expected;  // straight, top row first
};

// Most cases store this 3 x 2 picture (top row R G B, bottom row W K X)
// with X = (128, 64, 32) where the depth can hold it.
const std::vector<RGBA> palette6 = {K, R, G, B, W, {128, 64, 32, 255}};
std::vector<RGBA> picture(RGBA x) { return {R, G, B, W, K, x}; }

std::vector<BmpCase> bmpCases() {
  const RGBA X{128, 64, 32, 255};
  return {
      {"8-bit", {40, 3, 2, 8, 0, {}, palette6, rows({{4, 0, 5}, {1, 2, 3}})}, picture(X)},
      {"8-bit top-down", {40, 3, -2, 8, 0, {}, palette6, rows({{1, 2, 3}, {4, 0, 5}})}, picture(X)},
      {"8-bit core header", {12, 3, 2, 8, 0, {}, palette6, rows({{4, 0, 5}, {1, 2, 3}})}, picture(X)},
      {"8-bit V5 header", {124, 3, 2, 8, 0, {}, palette6, rows({{4, 0, 5}, {1, 2, 3}})}, picture(X)},
      {"8-bit index past the palette", {40, 3, 2, 8, 0, {}, {K, R}, rows({{1, 9, 0}, {0, 1, 200}})}, {K, R, K, R, K, K}},
      {"4-bit", {40, 3, 2, 4, 0, {}, palette6, rows({{0x40, 0x50}, {0x12, 0x30}})}, picture(X)},
      {"2-bit", {40, 3, 2, 2, 0, {}, {K, R, G, B}, rows({{0b11000100}, {0b01101100}})}, {R, G, B, B, K, R}},
      {"1-bit", {40, 3, 2, 1, 0, {}, {K, W}, rows({{0b01100000}, {0b10100000}})}, {W, K, W, K, W, W}},
      {"24-bit", {40, 3, 2, 24, 0, {}, {}, rows({{255, 255, 255, 0, 0, 0, 32, 64, 128}, {0, 0, 255, 0, 255, 0, 255, 0, 0}})},
       picture(X)},
      {"24-bit OS/2 2.x header",
       {64, 3, 2, 24, 0, {}, {}, rows({{255, 255, 255, 0, 0, 0, 32, 64, 128}, {0, 0, 255, 0, 255, 0, 255, 0, 0}})},
       picture(X)},
      // 5-5-5: the 5-bit values 16, 8, 4 scale to 132, 66, 33.
      {"16-bit 5-5-5", {40, 3, 2, 16, 0, {}, {}, rows({le16s({0x7fff, 0, 0x4104}), le16s({0x7c00, 0x03e0, 0x001f})})},
       picture({132, 66, 33, 255})},
      {"16-bit 5-6-5 bit fields after the header",
       {40, 3, 2, 16, 3, {0xf800, 0x07e0, 0x001f}, {}, rows({le16s({0xffff, 0, 0x8204}), le16s({0xf800, 0x07e0, 0x001f})})},
       picture({132, 65, 33, 255})},
      {"16-bit 4-4-4 bit fields in a V2 header",
       {52, 3, 2, 16, 3, {0x0f00, 0x00f0, 0x000f}, {}, rows({le16s({0x0fff, 0, 0x0842}), le16s({0x0f00, 0x00f0, 0x000f})})},
       picture({136, 68, 34, 255})},
      {"16-bit 1-5-5-5 alpha bit fields",
       {40, 3, 2, 16, 6, {0x7c00, 0x03e0, 0x001f, 0x8000}, {}, rows({le16s({0xffff, 0x0000, 0xc104}), le16s({0xfc00, 0x83e0, 0x001f})})},
       {R, G, T, W, T, {132, 66, 33, 255}}},
      {"32-bit with unused alpha bytes",
       {40, 3, 2, 32, 0, {}, {}, rows({le32s({0xffffff, 0, 0x804020}), le32s({0xff0000, 0x00ff00, 0x0000ff})})},
       picture(X)},
      {"32-bit with alpha",
       {40, 3, 2, 32, 0, {}, {}, rows({le32s({0xffffffff, 0, 0x80c86432}), le32s({0xffff0000, 0x0000ff00, 0xff0000ff})})},
       {R, {0, 255, 0, 0}, B, W, T, {200, 100, 50, 128}}},
      {"32-bit V5 bit fields with alpha, bytes A B G R",
       {124, 3, 2, 32, 3, {0xff000000, 0x00ff0000, 0x0000ff00, 0x000000ff}, {},
        rows({le32s({0xffffffff, 0x000000ff, 0x20408080}), le32s({0xff0000ff, 0x00ff00ff, 0x0000ff00})})},
       {R, G, {0, 0, 255, 0}, W, K, {32, 64, 128, 128}}},
      {"32-bit V4 bit fields without alpha, bytes R G B x",
       {108, 3, 2, 32, 3, {0x0000ff, 0x00ff00, 0xff0000}, {},
        rows({le32s({0xffffff, 0, 0x204080}), le32s({0x0000ff, 0x00ff00, 0xff0000})})},
       picture(X)},
      {"32-bit V3 alpha mask with every alpha zero",
       {56, 3, 2, 32, 3, {0xff0000, 0x00ff00, 0x0000ff, 0xff000000}, {},
        rows({le32s({0xffffff, 0, 0x804020}), le32s({0xff0000, 0x00ff00, 0x0000ff})})},
       picture(X)},
      // RLE8, 6 x 4, stored bottom row first: a run and a literal, end of
      // line; a delta to (2, 2) and a run of 2; end of line; a run of 8
      // clipped to the width; end of bitmap. The rest stays transparent.
      {"RLE8",
       {40, 6, 4, 8, 1, {}, {K, R, G, B},
        {3, 1, 0, 3, 2, 3, 2, 0, 0, 0, 0, 2, 2, 1, 2, 3, 0, 0, 8, 2, 0, 1}},
       {G, G, G, G, G, G, T, T, B, B, T, T, T, T, T, T, T, T, R, R, R, G, B, G}},
      // RLE4, 6 x 2: a run of 5 alternating nibbles, end of line; 5 literal
      // nibbles (3 bytes and a pad byte), a run of 1; end of bitmap.
      {"RLE4",
       {40, 6, 2, 4, 2, {}, {K, R, G, B},
        {5, 0x12, 0, 0, 0, 5, 0x31, 0x23, 0x10, 0, 1, 0x20, 0, 1}},
       {B, R, G, B, R, G, R, G, R, G, R, T}},
  };
}

}  // namespace

TEST(CodecBmp, DecodesEveryVariantToExactPixels) {
  for (auto& c : bmpCases()) {
    SCOPED_TRACE(c.name);
    ByteVec file = writeBmp(c.layout);
    int h = c.layout.h < 0 ? -c.layout.h : c.layout.h;
    auto hd = codec::probe(file);
    ASSERT_TRUE(hd);
    EXPECT_EQ(codec::Format::bmp, hd->format);
    EXPECT_EQ(c.layout.w, hd->w);
    EXPECT_EQ(h, hd->h);
    auto im = codec::decode(file);
    ASSERT_TRUE(im) << im.error().msg;
    EXPECT_EQ(premultiplied(c.layout.w, h, c.expected), *im);
  }
}

TEST(CodecBmp, RefusesUnsupportedCodingsAndShortData) {
  const BmpLayout ok{40, 3, 2, 24, 0, {}, {}, rows({{0, 0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0, 0}})};
  auto with = [&](auto change) {
    BmpLayout s = ok;
    change(s);
    return writeBmp(s);
  };
  std::vector<std::pair<const char*, ByteVec>> bad = {
      {"24-bit RLE8", with([](BmpLayout& s) { s.compression = 1; })},
      {"JPEG coding", with([](BmpLayout& s) { s.compression = 4; })},
      {"3 bits a pixel", with([](BmpLayout& s) { s.bpp = 3; })},
      {"unknown header size", with([](BmpLayout& s) { s.headerSize = 20; })},
      {"zero width", with([](BmpLayout& s) { s.w = 0; })},
      {"negative width", with([](BmpLayout& s) { s.w = -3; })},
      {"pixels cut short", with([](BmpLayout& s) { s.pixels.resize(12 + 9 - 1); })},
      {"RLE8 without its end", writeBmp({40, 4, 2, 8, 1, {}, {K, R}, {4, 1, 0, 0, 4, 1}})},
      {"RLE8 literal past the data", writeBmp({40, 4, 2, 8, 1, {}, {K, R}, {0, 4, 1, 1}})},
  };
  for (auto& [name, file] : bad) {
    SCOPED_TRACE(name);
    auto im = codec::decode(file);
    ASSERT_FALSE(im);
    EXPECT_EQ(codec::kTooLarge, im.error().msg);
  }
  // Pixel data offset beyond the end of the file.
  ByteVec far = writeBmp(ok);
  far[10] = far[11] = far[12] = far[13] = 0xff;
  EXPECT_FALSE(codec::decode(far));
}

TEST(CodecBmp, ImageOfTheLargestAcceptedSizeDecodes) {
  // 10000 x 3000 in RLE8: every row is 40 runs of 250 pixels.
  ByteVec data;
  for (int y = 0; y < 3000; y++) {
    for (int i = 0; i < 40; i++) data.insert(data.end(), {250, uint8_t(1 + (y == 0 && i == 0))});
    data.insert(data.end(), {0, 0});
  }
  data.insert(data.end(), {0, 1});
  auto im = codec::decode(writeBmp({40, 10000, 3000, 8, 1, {}, {K, R, G}, data}));
  ASSERT_TRUE(im);
  EXPECT_EQ(10000, im->w);
  EXPECT_EQ(3000, im->h);
  EXPECT_EQ(G, im->get(0, 2999));  // first stored row is the bottom one
  EXPECT_EQ(R, im->get(250, 2999));
  EXPECT_EQ(R, im->get(9999, 0));
}
