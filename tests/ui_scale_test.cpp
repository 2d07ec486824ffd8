// The interface scale: the whole-number factor for a monitor's DPI and work
// area, the nearest-neighbour copy at that factor, and device positions that
// reach strokes with their fractions.
#include "ui_app_fixture.h"

#include "ui/blit.h"
#include "ui/new_project.h"
#include "ui/pointer.h"
#include "ui/scale.h"
#include "ui/screen_state.h"
#include "ui/studio.h"
#include "ui/ui_state.h"

using namespace tarn;

TEST(InterfaceScale, FromTheMonitorsDpiWithinItsWorkArea) {
  struct Case {
    int dpi, w, h, scale;
  } cases[] = {
      {96, 1920, 1040, 1},   // 100 %
      {144, 1920, 1040, 1},  // 150 %: a 1920 × 1080 panel stays at 1×
      {167, 2560, 1560, 1},  // just below 175 %
      {168, 2560, 1560, 2},  // 175 %
      {192, 2560, 1560, 2},  // 200 %
      {192, 1920, 1040, 1},  // 200 %, but 1580 × 1260 does not fit
      {192, 1580, 1260, 2},  // exactly fits
      {192, 1579, 1260, 1},
      {263, 3840, 2100, 2},  // just below 275 %
      {264, 3840, 2100, 3},  // 275 %
      {288, 2560, 1560, 2},  // 300 %, capped: 2370 × 1890 does not fit
      {480, 7680, 4320, 3},  // 500 %: never more than 3×
      {96, 640, 480, 1},     // a work area smaller than the window: still 1×
      {0, 0, 0, 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(interfaceScale(c.dpi, c.w, c.h), c.scale) << c.dpi << " dpi, " << c.w << " x " << c.h;
}

TEST(InterfaceScale, DigitizerRangeMapsOntoTheScreen) {
  // A 30 cm digitizer (HIMETRIC, 0.01 mm) over a 2560-pixel-wide display at x = 1920.
  EXPECT_DOUBLE_EQ(mapRange(0, 0, 30000, 1920, 4480), 1920);
  EXPECT_DOUBLE_EQ(mapRange(15000, 0, 30000, 1920, 4480), 3200);
  EXPECT_DOUBLE_EQ(mapRange(1, 0, 30000, 1920, 4480), 1920 + 2560.0 / 30000);
  EXPECT_DOUBLE_EQ(mapRange(7, 5, 5, 100, 200), 100);  // an empty range
}

// Each pixel a block; what lies past the last block repeats the edge.
TEST(InterfaceScale, CopyMakesBlocksAndRepeatsTheEdge) {
  Image im(2, 2);
  im.set(0, 0, {1, 2, 3, 255});
  im.set(1, 0, {4, 5, 6, 255});
  im.set(0, 1, {7, 8, 9, 255});
  im.set(1, 1, {10, 11, 12, 255});
  std::vector<uint8_t> out;
  screenToBgrxScaled(im, 2, 5, 5, out);
  ASSERT_EQ(out.size(), 5u * 5u * 4u);
  const char* want[] = {"aabbb", "aabbb", "ccddd", "ccddd", "ccddd"};
  const uint8_t red[] = {1, 4, 7, 10};  // a, b, c, d
  for (int y = 0; y < 5; y++)
    for (int x = 0; x < 5; x++) {
      uint8_t r = red[want[y][x] - 'a'];
      EXPECT_EQ(out[size_t(y * 5 + x) * 4 + 2], r) << x << "," << y;
      EXPECT_EQ(out[size_t(y * 5 + x) * 4 + 0], r + 2) << x << "," << y;
    }
  // A smaller bitmap is cut; at 1× and the image's size it is the plain copy.
  screenToBgrxScaled(im, 3, 4, 2, out);
  ASSERT_EQ(out.size(), 4u * 2u * 4u);
  EXPECT_EQ(out[3 * 4 + 2], 4);
  EXPECT_EQ(out[(4 + 2) * 4 + 2], 1);
  std::vector<uint8_t> plain;
  screenToBgrx(im, plain);
  screenToBgrxScaled(im, 1, 2, 2, out);
  EXPECT_EQ(out, plain);
}

// Against the rule pixel by pixel, over sizes around the 2x fast path's
// rounds of four pixels and around the image's own edge.
TEST(InterfaceScale, CopyIsNearestNeighbourAtEverySize) {
  uint32_t seed = 7;
  auto image = [&](int w, int h) {
    Image im(w, h);
    for (auto& b : im.px) b = uint8_t((seed = seed * 1103515245u + 12345u) >> 16);
    return im;
  };
  const Image odd = image(13, 5), four = image(8, 3);  // four: whole rounds of four pixels
  struct Case {
    const Image& im;
    int scale, w, h;
  } cases[] = {{odd, 2, 26, 10}, {odd, 2, 29, 11}, {odd, 2, 24, 9}, {odd, 2, 7, 3},   {odd, 3, 39, 15},
               {odd, 3, 41, 17}, {odd, 3, 10, 4},  {odd, 1, 15, 6},  {four, 2, 16, 6}, {four, 2, 19, 7}};
  std::vector<uint8_t> out;
  for (const Case& c : cases) {
    const Image& im = c.im;
    screenToBgrxScaled(im, c.scale, c.w, c.h, out);
    ASSERT_EQ(out.size(), size_t(c.w) * size_t(c.h) * 4);
    for (int y = 0; y < c.h; y++)
      for (int x = 0; x < c.w; x++) {
        RGBA p = im.get(std::min(x / c.scale, im.w - 1), std::min(y / c.scale, im.h - 1));
        const uint8_t* d = &out[(size_t(y) * size_t(c.w) + size_t(x)) * 4];
        ASSERT_EQ((std::vector<int>{d[0], d[1], d[2]}), (std::vector<int>{p.B, p.G, p.R}))
            << c.scale << "x into " << c.w << " x " << c.h << " at " << x << "," << y;
      }
  }
}

struct UiScaleTest : UiAppTest {
  void SetUp() override {
    UiAppTest::SetUp();
    screen.intro = false;
    form.open = false;
    appPaint();
  }
};

// A device position between logical pixels: hits see the whole pixel, the
// stroke the exact point.
TEST_F(UiScaleTest, FractionsReachTheStroke) {
  double x = screen.origin.X + 200.5, y = screen.origin.Y + 150.75;
  mouseDown(x, y);
  ASSERT_TRUE(engine.stroke);
  EXPECT_EQ(kit.cursor, (Pt{int(x), int(y)}));
  mouseMove(x + 10.25, y - 0.5);
  mouseUp(x + 10.25, y - 0.5);
  const Stroke& s = engine.doc.Strokes.back();
  ASSERT_GE(s.Points.size(), 2u);
  P first = windowToPage(x, y), last = windowToPage(x + 10.25, y - 0.5);
  EXPECT_DOUBLE_EQ(s.Points[0].X, first.X);
  EXPECT_DOUBLE_EQ(s.Points[0].Y, first.Y);
  EXPECT_DOUBLE_EQ(s.Points[s.Points.size() - 1].X, last.X);
  EXPECT_DOUBLE_EQ(s.Points[s.Points.size() - 1].Y, last.Y);
  // A cursor set as a whole pixel (an older host) is taken as it is.
  kit.cursor = {int(x) + 40, int(y)};
  EXPECT_DOUBLE_EQ(point(1).X, windowToPage(int(x) + 40, int(y)).X);
}
