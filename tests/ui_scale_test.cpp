// The interface scale: the factor for a monitor's DPI and work area (a
// fraction drawn at the next whole number, or whole numbers only), the
// nearest-neighbour copy and the area reduction, and device positions that
// reach strokes with their fractions.
#include "ui_app_fixture.h"

#include <cmath>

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
    int dpi, w, h;
    ViewScale fraction, whole;  // the default, and with "Escala entera"
  } cases[] = {
      {96, 1920, 1040, {1, 1, 1}, {1, 1, 1}},     // 100 %
      {120, 1920, 1040, {2, 5, 4}, {1, 1, 1}},    // 125 %: drawn at 2x, shown at 5/4
      {144, 1920, 1040, {2, 3, 2}, {1, 1, 1}},    // 150 %
      {144, 1185, 945, {2, 3, 2}, {1, 1, 1}},     // 150 %, exactly fits
      {144, 1184, 945, {2, 5, 4}, {1, 1, 1}},     // one pixel short: the next step down, 125 %
      {144, 1366, 728, {1, 1, 1}, {1, 1, 1}},     // a 1366 x 768 laptop: 630 rows fit only at 1x
      {120, 1366, 788, {2, 5, 4}, {1, 1, 1}},     // 787.5 rows: 788 device rows
      {110, 1920, 1040, {2, 55, 48}, {1, 1, 1}},  // a custom 115 %
      {167, 2560, 1560, {2, 167, 96}, {1, 1, 1}},
      {168, 2560, 1560, {2, 7, 4}, {2, 2, 1}},    // 175 %
      {192, 2560, 1560, {2, 2, 1}, {2, 2, 1}},    // 200 %: plain blocks
      {192, 1920, 1040, {2, 3, 2}, {1, 1, 1}},    // 200 %, but 1580 x 1260 does not fit: 150 % does
      {192, 1580, 1260, {2, 2, 1}, {2, 2, 1}},    // exactly fits
      {240, 3840, 2100, {3, 5, 2}, {2, 2, 1}},    // 250 %
      {264, 3840, 2100, {3, 11, 4}, {3, 3, 1}},   // 275 %
      {288, 2560, 1560, {3, 9, 4}, {2, 2, 1}},    // 300 %: 2370 x 1890 does not fit, 225 % does
      {480, 7680, 4320, {3, 3, 1}, {3, 3, 1}},    // 500 %: never more than 3x
      {72, 1920, 1040, {1, 1, 1}, {1, 1, 1}},     // below 100 %: 1x
      {96, 640, 480, {1, 1, 1}, {1, 1, 1}},       // a work area smaller than the window: still 1x
      {0, 0, 0, {1, 1, 1}, {1, 1, 1}},
  };
  for (const Case& c : cases) {
    ViewScale f = interfaceScale(c.dpi, c.w, c.h), w = interfaceScale(c.dpi, c.w, c.h, true);
    EXPECT_EQ(f, c.fraction) << c.dpi << " dpi, " << c.w << " x " << c.h << ": " << f.draw << " " << f.num << "/"
                             << f.den;
    EXPECT_EQ(w, c.whole) << c.dpi << " dpi, " << c.w << " x " << c.h << ", whole numbers";
    // Whatever the choice, the smallest client area fits (or the scale is 1x).
    if (f != wholeScale(1)) {
      EXPECT_TRUE(deviceSize(kMinWidth, f) <= c.w && deviceSize(kMinHeight, f) <= c.h);
    }
  }
}

// Device pixels back to logical ones through the same fraction, and sizes.
TEST(InterfaceScale, DevicePositionsAndSizesGoThroughTheFraction) {
  const ViewScale s125 = interfaceScale(120, 1920, 1040), s150 = interfaceScale(144, 1920, 1040);
  EXPECT_DOUBLE_EQ(toLogical(5, s125), 4);
  EXPECT_DOUBLE_EQ(toLogical(7, s125), 5.6);
  EXPECT_DOUBLE_EQ(toLogical(3, s150), 2);
  EXPECT_DOUBLE_EQ(toLogical(1, s150), 2.0 / 3.0);
  EXPECT_DOUBLE_EQ(toLogical(-3, s150), -2);  // left of the window while captured
  EXPECT_EQ(logicalSize(1920, s150), 1280);
  EXPECT_EQ(logicalSize(1921, s150), 1280);   // a device column left over
  EXPECT_EQ(logicalSize(1920, s125), 1536);
  EXPECT_EQ(deviceSize(kMinWidth, s150), 1185);
  EXPECT_EQ(deviceSize(kMinHeight, s125), 788);  // 787.5: one more row, so that 630 whole rows show
  EXPECT_EQ(logicalSize(788, s125), 630);
  EXPECT_EQ(logicalSize(787, s125), 629);
}

// The desktop's text scaling on Linux: GNOME's factor first, then Xft.dpi,
// on top of GDK's own whole-number factor.
TEST(InterfaceScale, DesktopTextScalingFactor) {
  EXPECT_DOUBLE_EQ(desktopTextFactor(1.25, 0), 1.25);
  EXPECT_DOUBLE_EQ(desktopTextFactor(1.5, 96 * 1024), 1.5);   // GNOME's setting wins
  EXPECT_DOUBLE_EQ(desktopTextFactor(1, 120 * 1024), 1.25);   // not set there: Xft.dpi 120
  EXPECT_DOUBLE_EQ(desktopTextFactor(0, 144 * 1024), 1.5);
  EXPECT_DOUBLE_EQ(desktopTextFactor(1, -1), 1);              // neither
  EXPECT_DOUBLE_EQ(desktopTextFactor(0.8, 0), 1);             // never smaller than 1x
  EXPECT_DOUBLE_EQ(desktopTextFactor(7, 0), 3);
  EXPECT_DOUBLE_EQ(desktopTextFactor(std::nan(""), 0), 1);
  EXPECT_EQ(desktopScale(1, 1.25, 1920, 1040, false), (ViewScale{2, 5, 4}));
  EXPECT_EQ(desktopScale(1, 1.25, 1920, 1040, true), wholeScale(1));
  EXPECT_EQ(desktopScale(2, 1.25, 3840, 2100, false), (ViewScale{3, 5, 2}));
  EXPECT_EQ(desktopScale(2, 1, 3840, 2100, false), wholeScale(2));
  EXPECT_EQ(desktopScale(2, 1.5, 1920, 1040, false), wholeScale(2));  // GDK's factor stands even where 3x does not fit
  EXPECT_EQ(desktopScale(1, 1, 1920, 1040, false), wholeScale(1));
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

namespace {

Image noise(int w, int h, uint32_t seed) {
  Image im(w, h);
  for (auto& b : im.px) b = uint8_t((seed = seed * 1103515245u + 12345u) >> 16);
  return im;
}

// The reduction as the two steps it stands for, in floating point: the
// image drawn at the whole-number scale (blocks), then each device pixel
// the average of the area it covers.
std::vector<double> reference(const Image& im, const ViewScale& s, int w, int h) {
  std::vector<uint8_t> big;
  const int bw = im.w * s.draw, bh = im.h * s.draw;
  screenToBgrxScaled(im, s.draw, bw, bh, big);
  const double r = double(s.draw) * s.den / s.num;  // block pixels per device pixel
  std::vector<double> out(size_t(w) * size_t(h) * 3);
  auto axis = [&](int d, int n, std::vector<std::pair<int, double>>& cover) {
    cover.clear();
    double a = d * r, b = (d + 1) * r;
    if (a >= n) a = n - r, b = n;  // past the image: its last pixels
    b = std::min(b, double(n));
    for (int k = int(a); k < b; k++) cover.push_back({k, (std::min(b, k + 1.0) - std::max(a, double(k))) / (b - a)});
  };
  std::vector<std::pair<int, double>> cx, cy;
  for (int y = 0; y < h; y++) {
    axis(y, bh, cy);
    for (int x = 0; x < w; x++) {
      axis(x, bw, cx);
      for (auto [j, wy] : cy)
        for (auto [i, wx] : cx)
          for (int c = 0; c < 3; c++)
            out[(size_t(y) * size_t(w) + size_t(x)) * 3 + size_t(c)] += wx * wy * big[(size_t(j) * size_t(bw) + size_t(i)) * 4 + size_t(c)];
    }
  }
  return out;
}

}  // namespace

// At 125 %, 150 %, 175 % and 250 % the bitmap is the interface drawn at 2x
// (3x) and box-reduced, to within rounding, also at sizes that do not fill
// whole rounds of the pattern and past the image's edge.
TEST(InterfaceScale, FractionalCopyIsTheWholeScaleReducedByArea) {
  const Image im = noise(23, 9, 11);
  struct Case {
    ViewScale s;
    int w, h;
  } cases[] = {{{2, 5, 4}, 28, 11}, {{2, 5, 4}, 29, 12}, {{2, 3, 2}, 34, 13}, {{2, 3, 2}, 35, 14},
               {{2, 7, 4}, 40, 15}, {{3, 5, 2}, 57, 22}, {{2, 3, 2}, 9, 5},   {{2, 55, 48}, 26, 10}};
  std::vector<uint8_t> out, strided;
  for (const Case& c : cases) {
    screenToBgrxAt(im, c.s, c.w, c.h, out);
    ASSERT_EQ(out.size(), size_t(c.w) * size_t(c.h) * 4);
    std::vector<double> want = reference(im, c.s, c.w, c.h);
    int worst = 0;
    for (int y = 0; y < c.h; y++)
      for (int x = 0; x < c.w; x++)
        for (int k = 0; k < 3; k++) {
          double v = want[(size_t(y) * size_t(c.w) + size_t(x)) * 3 + size_t(k)];
          int got = out[(size_t(y) * size_t(c.w) + size_t(x)) * 4 + size_t(k)];
          worst = std::max(worst, int(std::ceil(std::abs(got - v) - 1e-9)));
        }
    // Weights in 256ths: exact for the steps of 25 %, a custom scale may round once more.
    EXPECT_LE(worst, 256 % c.s.den == 0 ? 1 : 2) << c.s.num << "/" << c.s.den << " into " << c.w << " x " << c.h;
    // Into a surface's rows with a stride of their own: the same pixels.
    const size_t stride = size_t(c.w) * 4 + 12;
    strided.assign(stride * size_t(c.h), 0xEE);
    screenToBgrxAt(im, c.s, c.w, c.h, strided.data(), stride);
    for (int y = 0; y < c.h; y++)
      ASSERT_TRUE(std::equal(out.begin() + y * c.w * 4, out.begin() + (y + 1) * c.w * 4, strided.begin() + y * long(stride)));
  }
}

// Sharp edges: at 150 % every second logical column and row lands whole on
// device pixels (two of every three device pixels are pure colours); the
// third is the even mix of its two neighbours, never a smear over more.
// At a whole-number scale it is the block copy itself.
TEST(InterfaceScale, FractionalCopyKeepsPixelEdges) {
  Image im(4, 1);
  const uint8_t red[] = {0, 255, 255, 0};  // black, white, white, black
  for (int x = 0; x < 4; x++) im.set(x, 0, {red[x], red[x], red[x], 255});
  std::vector<uint8_t> out;
  screenToBgrxAt(im, {2, 3, 2}, 6, 1, out);
  std::vector<int> got;
  for (int x = 0; x < 6; x++) got.push_back(out[size_t(x) * 4 + 2]);
  EXPECT_EQ(got, (std::vector<int>{0, 128, 255, 255, 128, 0}));
  screenToBgrxAt(im, {2, 5, 4}, 5, 1, out);
  got.clear();
  for (int x = 0; x < 5; x++) got.push_back(out[size_t(x) * 4 + 2]);
  EXPECT_EQ(got, (std::vector<int>{0, 191, 255, 191, 0}));  // 3/4 white, all white, 3/4 white
  const Image n = noise(13, 5, 3);
  std::vector<uint8_t> blocks;
  screenToBgrxScaled(n, 2, 29, 11, blocks);
  screenToBgrxAt(n, wholeScale(2), 29, 11, out);
  EXPECT_EQ(out, blocks);
  // The same into a surface's rows with a stride of their own.
  const size_t stride = 29 * 4 + 8;
  std::vector<uint8_t> strided(stride * 11, 0xEE);
  screenToBgrxAt(n, wholeScale(2), 29, 11, strided.data(), stride);
  for (int y = 0; y < 11; y++)
    EXPECT_TRUE(std::equal(blocks.begin() + y * 29 * 4, blocks.begin() + (y + 1) * 29 * 4, strided.begin() + y * long(stride))) << y;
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
