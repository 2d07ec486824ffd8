// GIF, TIFF, WebP and JPEG decoding, and the JPEG encoder.

#include <random>

#include "codec_fixtures.h"

using namespace tarn;
using namespace codec_fixtures;

namespace {

constexpr RGBA K{0, 0, 0, 255}, R{255, 0, 0, 255}, G{0, 255, 0, 255}, B{0, 0, 255, 255}, T{0, 0, 0, 0};
const std::vector<GifColorType> gifColours = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};

Image decoded(const ByteVec& file) {
  auto im = codec::decode(file);
  EXPECT_TRUE(im) << (im ? "" : im.error().msg);
  return im ? *im : Image();
}

int maxDiff(const Image& a, RGBA c, int x0, int y0, int x1, int y1) {
  int d = 0;
  for (int y = y0; y < y1; y++)
    for (int x = x0; x < x1; x++) {
      RGBA p = a.get(x, y);
      d = std::max({d, std::abs(p.R - c.R), std::abs(p.G - c.G), std::abs(p.B - c.B), std::abs(p.A - c.A)});
    }
  return d;
}

}  // namespace

TEST(CodecGif, FirstFrameOnTheLogicalScreenWithTransparency) {
  // A 3 x 2 frame at (1, 1) of a 5 x 4 screen, index 2 transparent, then a
  // second frame that must not show.
  ByteVec file = writeGif(5, 4, gifColours,
                          {{1, 1, 3, 2, false, 2, {1, 2, 3, 0, 1, 2}}, {0, 0, 5, 4, false, -1, std::vector<uint8_t>(20, 1)}});
  std::vector<RGBA> want(20, T);
  want[6] = R, want[8] = B, want[11] = K, want[12] = R;
  EXPECT_EQ(premultiplied(5, 4, want), decoded(file));
}

TEST(CodecGif, InterlacedAndClippedFrames) {
  std::vector<uint8_t> idx;
  for (int y = 0; y < 10; y++)
    for (int x = 0; x < 3; x++) idx.push_back(uint8_t((y + x) % 4));
  std::vector<RGBA> want;
  for (int y = 0; y < 10; y++)
    for (int x = 0; x < 3; x++) want.push_back(std::vector<RGBA>{K, R, G, B}[size_t((y + x) % 4)]);
  EXPECT_EQ(premultiplied(3, 10, want), decoded(writeGif(3, 10, gifColours, {{0, 0, 3, 10, true, -1, idx}})));

  // A frame hanging over the right edge keeps only its first column.
  Image clipped = decoded(writeGif(3, 1, gifColours, {{2, 0, 2, 1, false, -1, {3, 1}}}));
  EXPECT_EQ(premultiplied(3, 1, {T, T, B}), clipped);
}

TEST(CodecTiff, DecodesCommonLayoutsToExactPixels) {
  auto px = samplePixels(4, 3, true), opaque = samplePixels(4, 3, false);
  ByteVec rgb, rgba, assoc, grey, wide, pal;
  Image pre = premultiplied(4, 3, px);
  for (size_t i = 0; i < px.size(); i++) {
    RGBA o = opaque[i], a = px[i];
    rgb.insert(rgb.end(), {o.R, o.G, o.B});
    rgba.insert(rgba.end(), {a.R, a.G, a.B, a.A});
    assoc.insert(assoc.end(), pre.px.begin() + long(i * 4), pre.px.begin() + long(i * 4 + 4));
    grey.push_back(o.G);
    for (uint8_t s : {o.R, o.G, o.B}) putLE(wide, uint16_t(s << 8 | 0x77), 2);
    pal.push_back(uint8_t(i % 4));
  }
  std::vector<uint16_t> map(3 * 256, 0);
  const RGBA palette[4] = {K, R, G, B};
  for (int i = 0; i < 4; i++) {
    map[size_t(i)] = uint16_t(palette[i].R * 257);
    map[256 + size_t(i)] = uint16_t(palette[i].G * 257);
    map[512 + size_t(i)] = uint16_t(palette[i].B * 257);
  }
  std::vector<RGBA> greyPx, palPx;
  for (size_t i = 0; i < px.size(); i++) {
    uint8_t g = opaque[i].G;
    greyPx.push_back({g, g, g, 255});
    palPx.push_back(palette[i % 4]);
  }
  struct Case {
    const char* name;
    TiffLayout layout;
    std::vector<RGBA> want;
  };
  std::vector<Case> cases = {
      {"RGB", {4, 3, 3, 8, PHOTOMETRIC_RGB, COMPRESSION_NONE, -1, false, {}, rgb}, opaque},
      {"RGB big-endian", {4, 3, 3, 8, PHOTOMETRIC_RGB, COMPRESSION_NONE, -1, false, {}, rgb, true}, opaque},
      {"RGB LZW separate planes", {4, 3, 3, 8, PHOTOMETRIC_RGB, COMPRESSION_LZW, -1, true, {}, rgb}, opaque},
      {"RGBA unassociated deflate", {4, 3, 4, 8, PHOTOMETRIC_RGB, COMPRESSION_ADOBE_DEFLATE, EXTRASAMPLE_UNASSALPHA, false, {}, rgba}, px},
      {"RGBA associated", {4, 3, 4, 8, PHOTOMETRIC_RGB, COMPRESSION_PACKBITS, EXTRASAMPLE_ASSOCALPHA, false, {}, assoc}, px},
      {"grey", {4, 3, 1, 8, PHOTOMETRIC_MINISBLACK, COMPRESSION_NONE, -1, false, {}, grey}, greyPx},
      {"RGB 16 bits", {4, 3, 3, 16, PHOTOMETRIC_RGB, COMPRESSION_NONE, -1, false, {}, wide}, opaque},
      {"palette", {4, 3, 1, 8, PHOTOMETRIC_PALETTE, COMPRESSION_NONE, -1, false, map, pal}, palPx},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    ByteVec file = writeTiff(c.layout);
    auto h = codec::probe(file);
    ASSERT_TRUE(h);
    EXPECT_EQ(codec::Format::tiff, h->format);
    EXPECT_EQ(4, h->w);
    EXPECT_EQ(3, h->h);
    EXPECT_EQ(premultiplied(4, 3, c.want), decoded(file));
  }
}

TEST(CodecWebp, LosslessDecodesToExactPixels) {
  auto px = samplePixels(9, 7, true);
  ByteVec file = writeWebpLossless(9, 7, px);
  auto h = codec::probe(file);
  ASSERT_TRUE(h);
  EXPECT_EQ(codec::Format::webp, h->format);
  EXPECT_EQ(9, h->w);
  EXPECT_EQ(7, h->h);
  EXPECT_EQ(premultiplied(9, 7, px), decoded(file));
}

TEST(CodecJpeg, EncodesOverWhiteAndDecodesBack) {
  Image im(32, 16);
  for (int y = 0; y < 16; y++)
    for (int x = 0; x < 16; x++) im.set(x, y, {40, 120, 200, 255});  // right half stays clear
  Image back = decoded(codec::encodeJpeg(im, 95));
  ASSERT_EQ(32, back.w);
  ASSERT_EQ(16, back.h);
  EXPECT_LE(maxDiff(back, {40, 120, 200, 255}, 0, 0, 12, 16), 4);
  EXPECT_LE(maxDiff(back, {255, 255, 255, 255}, 20, 0, 32, 16), 4);
}

TEST(CodecJpeg, EncoderWritesBaseline420AndHonoursQuality) {
  Image im(64, 64);
  std::mt19937 rng(5);
  for (auto& b : im.px) b = 255;
  for (size_t i = 0; i < im.px.size(); i++)
    if (i % 4 != 3) im.px[i] = uint8_t(rng());
  ByteVec hi = codec::encodeJpeg(im, 95), lo = codec::encodeJpeg(im, 20);
  EXPECT_GT(hi.size(), lo.size() * 3 / 2);
  // Walk the markers to the frame header: baseline SOF0, luma 2x2, chroma 1x1.
  size_t i = 2;
  while (i + 4 < hi.size() && hi[i + 1] != 0xc0 && hi[i + 1] != 0xc2) i += 2 + size_t(hi[i + 2] << 8 | hi[i + 3]);
  ASSERT_LT(i + 19, hi.size());
  EXPECT_EQ(0xc0, hi[i + 1]);
  EXPECT_EQ(3, hi[i + 9]);
  EXPECT_EQ(0x22, hi[i + 11]);
  EXPECT_EQ(0x11, hi[i + 14]);
  EXPECT_EQ(0x11, hi[i + 17]);
}

namespace {

// A flat JPEG written by libjpeg in the given colour space.
ByteVec flatJpeg(J_COLOR_SPACE space, int components, std::vector<uint8_t> value, bool progressive = false) {
  return writeJpeg({.w = 16, .h = 8, .space = space, .components = components, .quality = 95, .progressive = progressive},
                   [&](size_t i, int) { return value[i % value.size()]; });
}

}  // namespace

TEST(CodecJpeg, GreyAdobeCmykAndProgressiveDecodeToRgb) {
  Image grey = decoded(flatJpeg(JCS_GRAYSCALE, 1, {90}));
  EXPECT_LE(maxDiff(grey, {90, 90, 90, 255}, 0, 0, 16, 8), 2);
  // libjpeg marks CMYK files as Adobe ones, whose inks are stored inverted:
  // stored (255, 0, 255, 255) is no cyan, full magenta, no yellow, no black.
  Image cmyk = decoded(flatJpeg(JCS_CMYK, 4, {255, 0, 255, 255}));
  EXPECT_LE(maxDiff(cmyk, {255, 0, 255, 255}, 0, 0, 16, 8), 3);
  Image progressive = decoded(flatJpeg(JCS_RGB, 3, {30, 160, 90}, true));
  EXPECT_LE(maxDiff(progressive, {30, 160, 90, 255}, 0, 0, 16, 8), 3);
}

// libjpeg skips bytes that stand where a marker should (camera files carry
// such padding) with a warning and loses nothing; a stream that ends early
// loses the picture and is refused.
TEST(CodecJpeg, ExtraneousBytesBeforeAMarkerStillOpenTruncatedDataDoesNot) {
  ByteVec clean = flatJpeg(JCS_RGB, 3, {30, 160, 90});
  // After SOI and the JFIF segment, five stray bytes before the next marker.
  size_t app0 = 2 + 2 + (size_t(clean[4]) << 8 | clean[5]);
  ASSERT_EQ(0xff, clean[app0]);
  ByteVec padded = clean;
  padded.insert(padded.begin() + ptrdiff_t(app0), {0x00, 0x11, 0x22, 0x33, 0x44});
  auto a = codec::decode(clean), b = codec::decode(padded);
  ASSERT_TRUE(a);
  ASSERT_TRUE(b) << b.error().msg;
  EXPECT_EQ(*a, *b);
  // Extra bytes before the scan's end marker are skipped the same way.
  ByteVec tail = clean;
  tail.insert(tail.end() - 2, {0x00, 0x01, 0x02});
  ASSERT_TRUE(codec::decode(tail));

  ByteVec cut(clean.begin(), clean.begin() + ptrdiff_t(clean.size() * 2 / 3));
  auto c = codec::decode(cut);
  ASSERT_FALSE(c);
  EXPECT_EQ(codec::kTooLarge, c.error().msg);
}
