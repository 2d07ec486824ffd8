// PNG decoding of every colour type and depth, and the encoders.
#include <random>

#include "codec_fixtures.h"

using namespace tarn;
using namespace codec_fixtures;

namespace {

// One PNG to write and the pixels it must decode to. The decoder returns premultiplied pixels, so
// the test premultiplies expected before comparing.
struct PngCase {
  const char* name;
  PngLayout layout;
  std::vector<RGBA> expected;  // straight
};

std::vector<PngCase> pngCases() {
  std::vector<PngCase> v;
  {
    auto px = samplePixels(7, 5, true);
    v.push_back({"rgba8", {7, 5, PNG_COLOR_TYPE_RGBA, 8, false, {}, {}, -1, straightBytes(px)}, px});
    v.push_back({"rgba8 with text chunks", {7, 5, PNG_COLOR_TYPE_RGBA, 8, false, {}, {}, -1, straightBytes(px), true}, px});
  }
  {
    // Neither side is a multiple of 8, so the interlace pattern is cut off at the right and bottom
    // edges.
    auto px = samplePixels(11, 9, true);
    v.push_back({"rgba8 interlaced", {11, 9, PNG_COLOR_TYPE_RGBA, 8, true, {}, {}, -1, straightBytes(px)}, px});
  }
  {
    // 16-bit samples keep their high byte.
    auto px = samplePixels(4, 3, false);
    ByteVec rows;
    // PNG stores the high byte first, so each sample becomes s, 0x5a. Scaling to 8 bits with
    // rounding instead of dropping the low byte would turn 0xff5a into 254, not 255.
    for (auto c : px)
      for (uint8_t s : {c.R, c.G, c.B}) rows.insert(rows.end(), {s, 0x5a});
    v.push_back({"rgb16", {4, 3, PNG_COLOR_TYPE_RGB, 16, false, {}, {}, -1, rows}, px});
  }
  {
    // 1-bit grey: 10 pixels a row in 2 bytes.
    ByteVec rows = {0b10110000, 0b01000000, 0b01001111, 0b11000000};
    std::vector<RGBA> px;
    for (int y = 0; y < 2; y++)
      for (int x = 0; x < 10; x++) {
        // The leftmost pixel is the highest bit. For x = 9, y = 0 this reads byte 1, 0b01000000,
        // shifted right by 6, which gives 1 and so white; the last 6 bits of each row are padding.
        bool on = (rows[size_t(y) * 2 + size_t(x / 8)] >> (7 - x % 8)) & 1;
        px.push_back(on ? RGBA{255, 255, 255, 255} : RGBA{0, 0, 0, 255});
      }
    v.push_back({"grey1", {10, 2, PNG_COLOR_TYPE_GRAY, 1, false, {}, {}, -1, rows}, px});
  }
  {
    ByteVec rows = {0, 255, 90, 128, 255, 0, 17, 1};
    std::vector<RGBA> px = {{0, 0, 0, 255}, {90, 90, 90, 128}, {255, 255, 255, 0}, {17, 17, 17, 1}};
    v.push_back({"grey+alpha8", {2, 2, PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, {}, {}, -1, rows}, px});
  }
  {
    // Each pixel is grey high, grey low, alpha high, alpha low, so 00 11 ff 22 gives grey 0 with
    // alpha 255.
    ByteVec rows = {0x00, 0x11, 0xff, 0x22, 0x12, 0x33, 0x34, 0x44};
    std::vector<RGBA> px = {{0, 0, 0, 255}, {0x12, 0x12, 0x12, 0x34}};
    v.push_back({"grey+alpha16", {2, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 16, false, {}, {}, -1, rows}, px});
  }
  {
    // 4-bit palette with transparency for the first two entries.
    std::vector<png_color> pal = {{10, 20, 30}, {200, 100, 0}, {0, 0, 255}};
    // The high half of a byte is the left pixel: 01 20 is entries 0, 1, 2, 0. Entry 2 has no alpha
    // of its own in the two-entry list and must come out opaque.
    ByteVec rows = {0x01, 0x20, 0x21, 0x00};
    std::vector<RGBA> px = {{10, 20, 30, 0}, {200, 100, 0, 128}, {0, 0, 255, 255}, {10, 20, 30, 0},
                            {0, 0, 255, 255}, {200, 100, 0, 128}, {10, 20, 30, 0}, {10, 20, 30, 0}};
    v.push_back({"palette4+tRNS", {4, 2, PNG_COLOR_TYPE_PALETTE, 4, false, pal, {0, 128}, -1, rows}, px});
  }
  {
    // Grey 7 is the one transparent value; 8 sits next to it to show that the match is exact.
    ByteVec rows = {7, 8, 255};
    std::vector<RGBA> px = {{7, 7, 7, 0}, {8, 8, 8, 255}, {255, 255, 255, 255}};
    v.push_back({"grey8+tRNS", {3, 1, PNG_COLOR_TYPE_GRAY, 8, false, {}, {}, 7, rows}, px});
  }
  return v;
}

// Random valid premultiplied pixels (colour never above alpha).
Image randomPremultiplied(int w, int h, unsigned seed) {
  std::mt19937 rng(seed);
  Image im(w, h);
  for (size_t i = 0; i < im.px.size(); i += 4) {
    // A quarter of the pixels are forced to alpha 0 or 255, which a uniform draw would seldom
    // give.
    int a = int(rng() % 4 == 0 ? (rng() % 2) * 255 : rng() % 256);
    im.px[i + 3] = uint8_t(a);
    // The modulus a + 1 keeps the colour within 0..a. Clear pixels must be all zero, since a
    // colour under alpha 0 could not survive the round trip.
    for (int c = 0; c < 3; c++) im.px[i + size_t(c)] = uint8_t(a ? rng() % (a + 1) : 0);
  }
  return im;
}

// The straight RGBA bytes of a PNG as libpng reads them.
ByteVec straightOf(const ByteVec& png) {
  // libpng wants the struct zeroed and the version set before the first call. Reading with libpng
  // directly shows the bytes the encoder stored, before codec::decode would premultiply them.
  png_image img{};
  img.version = PNG_IMAGE_VERSION;
  EXPECT_TRUE(png_image_begin_read_from_memory(&img, png.data(), png.size()));
  // Beginning the read fills in the file's own format, so the wanted one is set afterwards, and
  // before PNG_IMAGE_SIZE, which depends on it.
  img.format = PNG_FORMAT_RGBA;
  ByteVec px(PNG_IMAGE_SIZE(img));
  EXPECT_TRUE(png_image_finish_read(&img, nullptr, px.data(), 0, nullptr));
  return px;
}

}  // namespace

TEST(CodecPng, DecodesEveryColourTypeToExactPixels) {
  for (auto& c : pngCases()) {
    SCOPED_TRACE(c.name);
    ByteVec file = writePng(c.layout);
    auto h = codec::probe(file);
    ASSERT_TRUE(h);
    EXPECT_EQ(codec::Format::png, h->format);
    EXPECT_EQ(c.layout.w, h->w);
    EXPECT_EQ(c.layout.h, h->h);
    auto im = codec::decode(file);
    ASSERT_TRUE(im) << im.error().msg;
    EXPECT_EQ(premultiplied(c.layout.w, c.layout.h, c.expected), *im);
  }
}

TEST(CodecPng, BothLevelsRoundTripPremultipliedImagesExactly) {
  // A noisy picture and a mostly flat one (the fast setting codes them
  // differently).
  Image noisy = randomPremultiplied(61, 37, 7), flat = noisy;
  // Every 23rd pixel keeps its noise; the others become opaque 200 grey, giving long runs of equal
  // bytes.
  for (size_t i = 0; i < flat.px.size(); i++)
    if ((i / 4) % 23) flat.px[i] = i % 4 == 3 ? 255 : 200;
  for (auto level : {codec::PngLevel::fast, codec::PngLevel::standard})
    for (const Image* im : {&noisy, &flat}) {
      ByteVec png = codec::encodePng(*im, level);
      // The 8-byte signature and the 25-byte IHDR chunk make 33 bytes, so the reads at 24 and 25
      // below stay in bounds. Width and height fill bytes 16 to 23.
      ASSERT_GT(png.size(), 33u);
      EXPECT_EQ(8, png[24]);  // bit depth
      EXPECT_EQ(6, png[25]);  // RGBA
      auto back = codec::decode(png);
      ASSERT_TRUE(back);
      EXPECT_EQ(*im, *back);
    }
}

TEST(CodecPng, StraightFilePixelsWithAlpha255Or0SurviveDecodeAndEncode) {
  auto px = samplePixels(13, 6, false);
  for (size_t i = 0; i < px.size(); i += 3) px[i].A = 0;  // clear pixels that keep their colour in the file
  ByteVec file = writePng({13, 6, PNG_COLOR_TYPE_RGBA, 8, false, {}, {}, -1, straightBytes(px)});
  auto im = codec::decode(file);
  ASSERT_TRUE(im);
  ByteVec out = straightOf(codec::encodePng(*im));
  for (size_t i = 0; i < px.size(); i++) {
    // Premultiplying by alpha 0 erases the colour, so only the alpha can be compared here.
    if (px[i].A == 0) {
      EXPECT_EQ(0, out[i * 4 + 3]);
    } else {
      EXPECT_EQ(RGBA(px[i]), (RGBA{out[i * 4], out[i * 4 + 1], out[i * 4 + 2], out[i * 4 + 3]})) << i;
    }
  }
}

TEST(CodecPng, RgbEncoderDropsAlphaOfThePremultipliedImage) {
  Image im = randomPremultiplied(9, 4, 3);
  ByteVec png = codec::encodePngRgb(im);
  EXPECT_EQ(2, png[25]);  // RGB
  auto back = codec::decode(png);
  ASSERT_TRUE(back);
  for (size_t i = 0; i < im.px.size(); i += 4) {
    // The premultiplied bytes are written unchanged as RGB. They come back opaque, so decoding
    // does not scale them again.
    EXPECT_EQ(0, std::memcmp(&im.px[i], &back->px[i], 3));
    EXPECT_EQ(255, back->px[i + 3]);
  }
}

TEST(CodecPng, MaskComesBackWithIdenticalAlpha) {
  Mask m(16, 17);
  // The product wraps at 256. As 7 is odd and the mask has 272 pixels, every alpha value from 0 to
  // 255 occurs.
  for (size_t i = 0; i < m.a.size(); i++) m.a[i] = uint8_t(i * 7);
  auto back = codec::decode(codec::encodeMaskPng(m));
  ASSERT_TRUE(back);
  ASSERT_EQ(16, back->w);
  ASSERT_EQ(17, back->h);
  for (int y = 0; y < m.h; y++)
    for (int x = 0; x < m.w; x++) EXPECT_EQ(m.get(x, y), back->get(x, y).A);
}

TEST(CodecPng, EmptyOrInconsistentImageEncodesToNothing) {
  EXPECT_TRUE(codec::encodePng(Image()).empty());
  EXPECT_TRUE(codec::encodeMaskPng(Mask()).empty());
  Image wrong(4, 4);
  // The height now claims 5 rows while px still holds 4, so an encoder trusting h would read past
  // the buffer.
  wrong.h = 5;
  EXPECT_TRUE(codec::encodePng(wrong).empty());
  EXPECT_TRUE(codec::encodePngRgb(wrong).empty());
}
