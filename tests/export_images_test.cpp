// The single-picture and archive kinds of the current page, read back by
// the program's decoders and a zip reader; the independent readers run in
// export_readers_test.cpp.
#include <filesystem>

#include "export/image_exports.h"
#include "export/save_kinds.h"
#include "export_fixture.h"
#include "project/project_file.h"

using namespace tarn;

namespace {

// A failed export is reported with its kind and message but does not stop the test; the caller
// then gets whatever bytes were written.
ByteVec exported(const std::string& kind, int f = 0) {
  ByteVec b;
  Err e = other(b, kind, f);
  EXPECT_FALSE(e) << kind << ": " << e.msg;
  return b;
}

}  // namespace

// Red covers the corner and a premultiplied blue of alpha 100 overlaps it, which leaves pixels of
// red alone, blue alone, both, and bare paper.
struct ImageExports : ExportTest {
  void SetUp() override {
    ExportTest::SetUp();
    put(box(0, 0, 30, 30, {200, 0, 0, 255}), 1);
    put(box(10, 10, 50, 40, {0, 0, 100, 100}), 2);  // half covering
    engine.doc.Fx = 2;
  }
  static Image rendered(int f, bool transparent) {
    engine.transparent = transparent;
    Image im;
    render(im, f);
    // The flag is shared engine state that the exports read too, so it has to be off again before
    // the next picture is made.
    engine.transparent = false;
    return im;
  }
};

TEST_F(ImageExports, LosslessKindsAreTheRenderOfTheShownFrame) {
  engine.doc.Blink[2] = true;  // frames 1 and 3 differ from 0 and 2
  engine.doc.Alt[2] = {0, 150, 0, 255};
  for (int f : {0, 1}) {
    SCOPED_TRACE(f);
    EXPECT_EQ(rendered(f, false), decoded(exported("bmp", f)));
    EXPECT_EQ(rendered(f, false), decoded(exported("tif", f)));
    EXPECT_EQ(rendered(f, false), decoded(exported("psd", f)));
    EXPECT_EQ(rendered(f, true), decoded(exported("alpha", f)));
    EXPECT_FALSE(engine.transparent);
  }
  // Without this difference the loop could not tell whether the frame number reached the exporter.
  EXPECT_NE(rendered(0, true), rendered(1, true));
}

TEST_F(ImageExports, PicturesWithTransparencyKeepItInBmpAndTiff) {
  Image im = rendered(0, true);
  // These two pixels make sure the picture has both empty and partly covered places before the
  // round trips.
  ASSERT_EQ(0, im.get(60, 45).A);
  ASSERT_EQ(100, im.get(40, 35).A);
  EXPECT_EQ(im, decoded(codec::encodeBmp(im)));
  EXPECT_EQ(im, decoded(codec::encodeTiff(im)));
  // Opaque pictures take the plain 24-bit and RGB forms.
  Image opaque = rendered(0, false);
  // Byte 28 of a BMP is the low byte of its bits per pixel.
  EXPECT_EQ(24, codec::encodeBmp(opaque)[28]);
  EXPECT_EQ(32, codec::encodeBmp(im)[28]);
  // The bound is an 8-byte header plus 4 bytes a pixel, 12296 in all: three channels stay below
  // it, and four pass it once the tags are added.
  EXPECT_LT(codec::encodeTiff(opaque).size(), size_t(8 + 64 * 48 * 4));
  EXPECT_GT(codec::encodeTiff(im).size(), size_t(8 + 64 * 48 * 4));
}

TEST_F(ImageExports, JpegIsBaselineAtQualityNinetyFiveOverWhite) {
  ByteVec j = exported("jpg");
  ASSERT_GT(j.size(), 4u);
  EXPECT_EQ(0xff, j[0]);
  EXPECT_EQ(0xd8, j[1]);
  // A baseline frame (SOF0) and no progressive one.
  bool sof0 = false, sof2 = false;
  // A plain byte scan is enough: in the compressed data an FF is followed by 00 or a restart
  // marker, so it cannot look like a frame header.
  for (size_t i = 0; i + 1 < j.size(); i++) {
    sof0 = sof0 || (j[i] == 0xff && j[i + 1] == 0xc0);
    sof2 = sof2 || (j[i] == 0xff && j[i + 1] == 0xc2);
  }
  EXPECT_TRUE(sof0);
  EXPECT_FALSE(sof2);
  Image back = decoded(j), want = rendered(0, false);
  // One pixel each of red alone, blue alone and bare paper, away from the edges where JPEG errors
  // are largest.
  for (auto [x, y] : {std::pair{5, 5}, {40, 35}, {60, 45}})
    for (int c = 0; c < 3; c++) EXPECT_NEAR(want.at(x, y)[c], back.at(x, y)[c], 12) << x << "," << y;
  // Equal bytes pin the quality setting, which the tolerance above would not notice.
  EXPECT_EQ(j, codec::encodeJpeg(want, 95));
}

TEST_F(ImageExports, ZipHoldsTheFourFramesAlsoForAStillPage) {
  for (bool still : {true, false}) {
    // With the blink off all four frames are equal, and the archive must still hold four entries.
    engine.doc.Blink[2] = !still;
    auto e = entries(exported("zip"));
    ASSERT_EQ(4u, e.size());
    for (int f = 0; f < 4; f++) {
      char name[16];
      std::snprintf(name, sizeof name, "tarn_%02d.png", f + 1);
      EXPECT_EQ(name, e[size_t(f)].first);
      EXPECT_EQ(rendered(f, false), decoded(e[size_t(f)].second)) << name;
    }
  }
}

TEST_F(ImageExports, SingleIsThePageAloneAndSaveWritesOnlyWhatSucceeded) {
  ByteVec b = exported("single");
  ASSERT_FALSE(b.empty());
  EXPECT_EQ('\n', b.back());
  auto parsed = parseBook(b);
  ASSERT_TRUE(parsed);
  EXPECT_EQ(engine.doc.Strokes.size(), parsed->page.Strokes.size());
  // Through the dispatcher every kind lands in its file.
  const std::string dir = scratch.path.string();
  for (const char* kind : {"alpha", "jpg", "bmp", "tif", "psd", "zip", "ora", "pdf"}) {
    std::string path = dir + "/kind." + kind;
    // The kind is passed on its own, so "alpha" works although it is no usual file ending.
    EXPECT_FALSE(save(path, kind, 0)) << kind;
    EXPECT_TRUE(std::filesystem::file_size(path) > 0) << kind;
    EXPECT_FALSE(engine.transparent);
  }
}
