// Covers from image files of every format, the crop to the cover's
// proportion, bad cover files, the calendar's order, tape and torn edges,
// and the thumbnail cache.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "book/covers.h"
#include "book/crafts.h"
#include "book/thumb_cache.h"
#include "codec/codec.h"
#include "codec_fixtures.h"
#include "engine/dither.h"
#include "engine/engine_state.h"
#include "engine/raster.h"
#include "engine/replay.h"
#include "project/pages.h"
#include "project_fixture.h"

using namespace tarn;
using namespace codec_fixtures;

namespace {

// Feeds generated pictures, dates and colours to the book and dithering code and compares the
// results with pixels, indices or sizes worked out beforehand. The cover tests put bytes on disk
// with write(), hand the path to usePhoto() or useBackPhoto(), then decode or compare the jacket
// and back held in the global book. Engine and book are global state, so SetUp() resets both and
// opens a 64 x 48 drawing. The thumbnail cache is global too, and its test empties it at both
// ends.
struct Covers : ::testing::Test {
  projtest::TempDir dir;
  void SetUp() override {
    resetEngine();
    resetBook();
    start(64, 48);
  }
  // The string is built from a range of iterators, so zero bytes inside an image survive; building
  // it from a C string would cut the file at the first one.
  std::string write(const std::string& name, const ByteVec& bytes) {
    std::string p = dir.file(name);
    projtest::writeText(p, std::string(bytes.begin(), bytes.end()));
    return p;
  }
};

// The side that is too long is cut and the rest centred, with integer division throughout. For
// 1000 x 500 the width kept is 397, the left edge (1000 - 397) / 2 = 301 and the right edge 698,
// which is exclusive. For 10000 x 1 the width works out at 0 and is raised to 1, so the crop is
// never empty.
TEST(CoverCrop, KeepsTheCoverProportionAroundTheCentre) {
  struct Case {
    int w, h;
    IRect keep;
  } cases[] = {
      {1000, 500, {301, 0, 698, 500}},   // 500 * 420 / 528 = 397 columns
      {500, 1000, {0, 186, 500, 814}},   // 500 * 528 / 420 = 628 rows
      {420, 528, {0, 0, 420, 528}},
      {10000, 1, {4999, 0, 5000, 1}},    // a sliver keeps one column
  };
  for (const Case& c : cases) EXPECT_EQ(coverCrop(c.w, c.h), c.keep) << c.w << " x " << c.h;
}

TEST_F(Covers, EveryImageFormatMakesACover) {
  const int w = 8, h = 6;
  const std::vector<RGBA> red(size_t(w * h), RGBA{200, 30, 40, 255});
  ByteVec redRows;
  for (int i = 0; i < w * h; i++) redRows.insert(redRows.end(), {200, 30, 40});
  BmpLayout bmp;
  bmp.w = w, bmp.h = h, bmp.bpp = 24;
  // BMP stores blue first, so 40, 30, 200 is the same red as in the other files.
  for (int i = 0; i < w * h; i++) bmp.pixels.insert(bmp.pixels.end(), {40, 30, 200});  // rows of 24 bytes need no padding
  PsdLayout psd;
  psd.w = w, psd.h = h;
  psd.data = psdPlanes(red, 3);
  const std::pair<const char*, ByteVec> files[] = {
      {"a.png", codec::encodePng(premultiplied(w, h, red))},
      {"a.jpg", codec::encodeJpeg(premultiplied(w, h, red), 95)},
      {"a.gif", writeGif(w, h, {{200, 30, 40}, {0, 0, 0}}, {{0, 0, w, h, false, -1, std::vector<uint8_t>(size_t(w * h), 0)}})},
      {"a.bmp", writeBmp(bmp)},
      {"a.tif", writeTiff({w, h, 3, 8, PHOTOMETRIC_RGB, COMPRESSION_NONE, -1, false, {}, redRows})},
      {"a.webp", writeWebpLossless(w, h, red)},
      {"a.psd", writePsd(psd)},
  };
  for (const auto& [name, bytes] : files) {
    // Emptied before each format, so a cover left by the previous one can't satisfy the checks.
    book.jacket = Bytes();
    ASSERT_FALSE(usePhoto(write(name, bytes))) << name;
    auto cover = decode(book.jacket);
    ASSERT_TRUE(cover) << name;
    EXPECT_EQ(cover->w, kCoverW);
    EXPECT_EQ(cover->h, kCoverH);
    // The middle of a 420 x 528 cover. The tolerance of 8 below leaves room for JPEG, which
    // doesn't give back exact colours.
    RGBA mid = cover->get(210, 264);
    EXPECT_NEAR(mid.R, 200, 8) << name;
    EXPECT_NEAR(mid.G, 30, 8) << name;
    EXPECT_TRUE(book.notebook);
  }
}

// Sixteen fully transparent black pixels must come out as opaque white, so the cover is laid over
// white and its own alpha doesn't reach the jacket.
TEST_F(Covers, TransparentPicturesSitOnWhite) {
  std::vector<RGBA> clear(16, RGBA{0, 0, 0, 0});
  ASSERT_FALSE(usePhoto(write("c.png", codec::encodePng(premultiplied(4, 4, clear)))));
  EXPECT_EQ(decode(book.jacket)->get(100, 100), (RGBA{255, 255, 255, 255}));
}

TEST_F(Covers, BadFilesLeaveBothCoversAsTheyWere) {
  book.jacket = projtest::png(4, 4);
  book.back = projtest::png(5, 5);
  const Bytes front = book.jacket, back = book.back;
  ByteVec huge = codec::encodePng(Image(1, 1));
  // A PNG header claiming 20000 x 20000 pixels.
  huge[16] = 0, huge[17] = 0, huge[18] = 0x4E, huge[19] = 0x20;
  // PNG keeps width in bytes 16 to 19 and height in 20 to 23, high byte first; 0x4E20 is 20000.
  huge[20] = 0, huge[21] = 0, huge[22] = 0x4E, huge[23] = 0x20;
  const std::pair<std::string, std::string> cases[] = {
      {dir.file("missing.png"), ""},
      {write("corrupt.png", ByteVec{0x89, 'P', 'N', 'G', 1, 2, 3}), ""},
      {write("notimage.jpg", ByteVec{'h', 'e', 'l', 'l', 'o'}), ""},
      {write("huge.png", huge), codec::kTooLarge},
  };
  // An empty message means that some error is expected but its text isn't checked. Both covers are
  // compared after every file, so a failure can't leave one half replaced.
  for (const auto& [path, message] : cases) {
    Err e = usePhoto(path);
    EXPECT_TRUE(e) << path;
    if (!message.empty()) EXPECT_EQ(e.msg, message);
    EXPECT_TRUE(useBackPhoto(path)) << path;
    EXPECT_TRUE(book.jacket.sameAs(front));
    EXPECT_TRUE(book.back.sameAs(back));
  }
  EXPECT_FALSE(book.notebook);
}

// Dates read day/month/year. Pages 0 and 4 share a date and keep their page order, as do the
// unreadable pages 2 and 5 at the end. With the second argument true only starred pages are
// listed, giving 3 and 1.
TEST(Calendar, NewestFirstWithUnreadableDatesLast) {
  std::vector<Doc> pages(6);
  const char* dates[6] = {"02/01/2026", "31/12/2025", "garbage", "15/06/2026", "02/01/2026", ""};
  for (int i = 0; i < 6; i++) pages[size_t(i)].Date = dates[i];
  pages[1].Star = pages[3].Star = true;
  // This local list hides the global book inside the test.
  Slice<Doc> book(std::move(pages));
  EXPECT_EQ(calendarOrder(book, false), (std::vector<int64_t>{3, 0, 4, 1, 2, 5}));
  EXPECT_EQ(calendarOrder(book, true), (std::vector<int64_t>{3, 1}));
  EXPECT_TRUE(calendarOrder(Slice<Doc>(std::vector<Doc>(2)), true).empty());
  EXPECT_FALSE(dayNumber("1/2/2026/"));
  EXPECT_FALSE(dayNumber("-1/02/2026"));
  EXPECT_EQ(dayNumber("1/2/2026"), dayNumber("01/02/2026"));
}

// On a 1000 x 1000 page the tape fills rows 460 to 539, 80 rows around the middle. The ends vary
// by row, so the columns 251 to 747 hold for row 461 only. Pixels are premultiplied: at alpha 128,
// red 200 becomes 200 * 128 / 255 = 100.
TEST(Crafts, TapeCrossesTheMiddleWithRaggedEnds) {
  Image t = tapePicture(1000, 1000, {200, 100, 50, 255});
  auto inked = [&](int x, int y) { return t.get(x, y).A != 0; };
  EXPECT_FALSE(inked(500, 459));
  EXPECT_TRUE(inked(500, 460));
  EXPECT_TRUE(inked(500, 539));
  EXPECT_FALSE(inked(500, 540));
  EXPECT_FALSE(inked(250, 461));
  EXPECT_TRUE(inked(251, 461));
  EXPECT_TRUE(inked(747, 461));
  EXPECT_FALSE(inked(748, 461));
  EXPECT_EQ(t.get(500, 500), (RGBA{100, 50, 25, 128}));
}

// Counts filled pixels upward from the bottom row until the first clear one; the count must lie
// between 23 and 76 of 1000 rows.
TEST(Crafts, ATornEdgeIsAboutFivePercentHighInEveryColumn) {
  Image t = tornEdgePicture(1000, 1000, {10, 20, 30, 255});
  for (int x = 0; x < 1000; x++) {
    int n = 0;
    while (n < 1000 && t.get(x, 999 - n).A) n++;
    ASSERT_GE(n, 23) << x;
    ASSERT_LE(n, 76) << x;
    ASSERT_EQ(t.get(x, 999 - n).A, 0) << "filled from the bottom up, column " << x;
  }
}

// The cache isn't trimmed one entry at a time: when a new image meets 16 stored ones, all are
// dropped and the new one is stored alone, so the size goes from 16 to 1. Empty or undecodable
// bytes give no image.
TEST(ThumbCache, SixteenImagesAreDroppedBeforeTheSeventeenth) {
  resetThumbCache();
  std::vector<Bytes> thumbs;
  for (int i = 0; i < 17; i++) thumbs.push_back(projtest::png(3, 3));
  for (int i = 0; i < 16; i++) ASSERT_TRUE(thumbImage(thumbs[size_t(i)]));
  EXPECT_EQ(thumbCacheSize(), 16u);
  auto again = thumbImage(thumbs[3]);
  EXPECT_EQ(again, thumbImage(thumbs[3])) << "the same buffer is decoded once";
  EXPECT_TRUE(thumbImage(thumbs[16]));
  EXPECT_EQ(thumbCacheSize(), 1u);
  EXPECT_FALSE(thumbImage(Bytes()));
  EXPECT_FALSE(thumbImage(Bytes(ByteVec{1, 2, 3})));
  resetThumbCache();
}

}  // namespace

namespace {

TEST(Dither, NearestEntryMatchesAFullSearchAndTheMapIsPlan9) {
  const auto& pal = plan9Palette();
  EXPECT_EQ(pal[0], (RGBA{0, 0, 0, 255}));
  EXPECT_EQ(pal[255], (RGBA{255, 255, 255, 255}));
  EXPECT_EQ(pal[1], (RGBA{0, 0, 68, 255}));
  for (int r = 0; r < 256; r += 5)
    for (int g = 0; g < 256; g += 7)
      for (int b = 0; b < 256; b += 3) {
        // The largest squared distance is 3 * 255 * 255 = 195075, well under the starting value.
        // The strict comparison below keeps the lowest index on a tie, so nearestPlan9() must
        // settle ties the same way.
        int best = 0, bestD = 1 << 30;
        for (int i = 0; i < 256; i++) {
          int dr = r - pal[size_t(i)].R, dg = g - pal[size_t(i)].G, db = b - pal[size_t(i)].B;
          if (dr * dr + dg * dg + db * db < bestD) bestD = dr * dr + dg * dg + db * db, best = i;
        }
        ASSERT_EQ(nearestPlan9(r, g, b), best) << r << " " << g << " " << b;
      }
}

// Mapping each pixel to its nearest entry would give one index for the whole flat grey. Passing on
// the error mixes several entries whose mean red stays within 2 of 100.
TEST(Dither, ErrorDiffusionKeepsTheAverageColour) {
  Image grey(64, 64);
  fill(grey, {100, 100, 100, 255});
  std::vector<uint8_t> idx = ditherPlan9(grey);
  double sum = 0;
  for (uint8_t i : idx) sum += plan9Palette()[i].R;
  EXPECT_NEAR(sum / double(idx.size()), 100, 2);
  EXPECT_GT(std::set<uint8_t>(idx.begin(), idx.end()).size(), 1u) << "a grey between entries is dithered";
}

}  // namespace
