// PSD composite: raw and PackBits image data, RGB and grey, alpha, 16 bits,
// skipped sections, and refusals.
#include "codec_fixtures.h"

using namespace tarn;
using namespace codec_fixtures;

namespace {

struct PsdCase {
  const char* name;
  PsdLayout layout;
  std::vector<RGBA> expected;  // straight
};

std::vector<PsdCase> psdCases() {
  auto opaque = samplePixels(5, 3, false), alpha = samplePixels(5, 3, true);
  ByteVec wide;  // 16-bit planes: the high byte counts
  for (uint8_t v : psdPlanes(opaque, 3)) wide.insert(wide.end(), {v, uint8_t(0xff - v)});
  ByteVec grey;
  std::vector<RGBA> greyPx;
  for (int i = 0; i < 15; i++) {
    greyPx.push_back({uint8_t(i * 17), uint8_t(i * 17), uint8_t(i * 17), uint8_t(i % 3 ? 255 : 100)});
    grey.push_back(uint8_t(i * 17));
  }
  ByteVec greyAlpha = grey;
  for (auto c : greyPx) greyAlpha.push_back(c.A);
  ByteVec spot = psdPlanes(alpha, 4);
  spot.resize(spot.size() + 15, 0x42);  // a fifth channel that is not alpha

  // 4 x 2 RGB in PackBits, each row coded by hand:
  //   R: [10 10 10 20] = FE 0A 00 14        [1 2 3 4] = 03 01 02 03 04
  //   G: [7 7 7 7]     = FD 07              [0 0 9 9] = FF 00 FF 09
  //   B: [5 6 6 6]     = 00 05 FE 06        [8 8 8 8] = 80 (no-op) FD 08
  ByteVec rle = {0, 4, 0, 5, 0, 2, 0, 4, 0, 4, 0, 3,  // row byte counts
                 0xfe, 10, 0, 20, 3, 1, 2, 3, 4, 0xfd, 7, 0xff, 0, 0xff, 9, 0, 5, 0xfe, 6, 0x80, 0xfd, 8};
  std::vector<RGBA> rlePx = {{10, 7, 5, 255}, {10, 7, 6, 255}, {10, 7, 6, 255}, {20, 7, 6, 255},
                             {1, 0, 8, 255},  {2, 0, 8, 255},  {3, 9, 8, 255},  {4, 9, 8, 255}};
  return {
      {"raw RGB with sections to skip",
       {5, 3, 3, 8, 3, 0, {}, ByteVec(10, 0xee), ByteVec(7, 0xdd), psdPlanes(opaque, 3)},
       opaque},
      {"raw RGBA", {5, 3, 4, 8, 3, 0, {}, {}, {}, psdPlanes(alpha, 4)}, alpha},
      {"raw RGBA and a spot channel", {5, 3, 5, 8, 3, 0, {}, {}, {}, spot}, alpha},
      {"raw RGB 16 bits", {5, 3, 3, 16, 3, 0, {}, {}, {}, wide}, opaque},
      {"raw grey", {5, 3, 1, 8, 1, 0, {}, {}, {}, grey}, [&] {
         auto v = greyPx;
         for (auto& c : v) c.A = 255;
         return v;
       }()},
      {"raw grey and alpha", {5, 3, 2, 8, 1, 0, {}, {}, {}, greyAlpha}, greyPx},
      {"PackBits RGB", {4, 2, 3, 8, 3, 1, {}, ByteVec(4, 1), {}, rle}, rlePx},
  };
}

}  // namespace

TEST(CodecPsd, DecodesCompositesToExactPixels) {
  for (auto& c : psdCases()) {
    SCOPED_TRACE(c.name);
    ByteVec file = writePsd(c.layout);
    auto h = codec::probe(file);
    ASSERT_TRUE(h);
    EXPECT_EQ(codec::Format::psd, h->format);
    EXPECT_EQ(c.layout.w, h->w);
    EXPECT_EQ(c.layout.h, h->h);
    auto im = codec::decode(file);
    ASSERT_TRUE(im) << im.error().msg;
    EXPECT_EQ(premultiplied(c.layout.w, c.layout.h, c.expected), *im);
  }
}

TEST(CodecPsd, RefusesWhatItCannotRead) {
  const PsdLayout ok{2, 1, 3, 8, 3, 0, {}, {}, {}, ByteVec(6, 9)};
  auto with = [&](auto change) {
    PsdLayout s = ok;
    change(s);
    return writePsd(s);
  };
  ByteVec large = writePsd(ok);
  large[5] = 2;  // the large document format
  ByteVec longSection = writePsd(ok);
  longSection[30] = 0x7f;  // image resources longer than the file
  std::vector<std::pair<const char*, ByteVec>> bad = {
      {"large document format", large},
      {"section past the end", longSection},
      {"1-bit depth", with([](PsdLayout& s) { s.depth = 1; })},
      {"CMYK", with([](PsdLayout& s) { s.mode = 4; s.channels = 4; s.data = ByteVec(8, 9); })},
      {"fewer channels than colours", with([](PsdLayout& s) { s.channels = 2; })},
      {"ZIP compression", with([](PsdLayout& s) { s.compression = 2; })},
      {"raw data cut short", with([](PsdLayout& s) { s.data.pop_back(); })},
      {"PackBits row longer than the width",
       with([](PsdLayout& s) { s.compression = 1; s.data = {0, 2, 0, 2, 0, 2, 0xfd, 1, 0xfe, 1, 0xfe, 1}; })},
      {"PackBits row shorter than the width",
       with([](PsdLayout& s) { s.compression = 1; s.data = {0, 2, 0, 2, 0, 2, 0x00, 1, 0xff, 1, 0xff, 1}; })},
      {"PackBits counts past the end", with([](PsdLayout& s) { s.compression = 1; s.data = {0, 2, 0, 2, 0, 200, 0xff, 1}; })},
  };
  for (auto& [name, file] : bad) {
    SCOPED_TRACE(name);
    auto im = codec::decode(file);
    ASSERT_FALSE(im);
    EXPECT_EQ(codec::kTooLarge, im.error().msg);
  }
}

// A negative layer count says the composite carries the merged transparency,
// and Photoshop then stores its colours matted with white: stored = c·a +
// (255 − a) for the premultiplied c·a. Without one, the colours are straight.
TEST(CodecPsd, MergedTransparencyComesOffItsWhiteMatte) {
  // Pixels: half-covered red over white, opaque blue, fully transparent,
  // and a stored colour darker than the matte allows (clamped to black).
  const ByteVec planes = {200, 0, 255, 40,    // red
                          127, 0, 255, 40,    // green
                          127, 255, 255, 40,  // blue
                          128, 255, 0, 128};  // alpha
  const ByteVec withCount = {0, 0, 0, 2, 0xff, 0xff};  // layer info of 2 bytes: count -1
  auto im = codec::decode(writePsd({4, 1, 4, 8, 3, 0, {}, {}, withCount, planes}));
  ASSERT_TRUE(im) << im.error().msg;
  Image want(4, 1);
  want.set(0, 0, {73, 0, 0, 128});
  want.set(1, 0, {0, 0, 255, 255});
  want.set(2, 0, {0, 0, 0, 0});
  want.set(3, 0, {0, 0, 0, 128});
  EXPECT_EQ(want, *im);
}
