// The view transform: the turned page's box, the turned image, the way
// from window pixels to page pixels and back, and the fitted scale.
#include <cmath>
#include <tuple>

#include "ui_screen_fixture.h"

using namespace tarn;
using tarn::testing::ScreenTest;

using UiScreenView = ScreenTest;

namespace {

void orient(int rotation, int angle, bool mirror) {
  screen.rotation = rotation;
  screen.angle = angle;
  screen.mirror = mirror;
}

// A page image whose every pixel tells where it is.
Image coordinates(int w, int h) {
  Image im(w, h);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) im.set(x, y, {uint8_t(x), uint8_t(y), 7, 255});
  return im;
}

}  // namespace

TEST_F(UiScreenView, SizeOfTheTurnedPage) {
  const std::tuple<int, int, int, int, int, int> cases[] = {
      // W, H, quarter turns, degrees, W', H'
      {1080, 1350, 0, 0, 1080, 1350}, {1080, 1350, 1, 0, 1350, 1080}, {1080, 1350, 2, 0, 1080, 1350},
      {1080, 1350, 3, 0, 1350, 1080}, {100, 50, 0, 45, 107, 107},     {100, 50, 0, 30, 112, 94},
      {16, 4096, 1, 0, 4096, 16},     {300, 200, 1, 90, 300, 200},    {300, 200, 0, -90, 200, 300},
  };
  for (auto [w, h, q, deg, ew, eh] : cases) {
    start(w, h);
    orient(q, deg, false);
    EXPECT_EQ(sizeView(), (ViewSize{ew, eh})) << w << "x" << h << " turned " << q << "/" << deg;
  }
}

TEST_F(UiScreenView, StraightViewIsThePageItself) {
  Image page = coordinates(6, 4);
  start(6, 4);
  EXPECT_EQ(&view(page), &page);
  orient(0, 0, true);
  EXPECT_NE(&view(page), &page);
}

TEST_F(UiScreenView, QuarterTurnsAndMirrorMoveWholePixels) {
  start(5, 3);
  const Image page = coordinates(5, 3);
  struct Case {
    int rotation;
    bool mirror;
    int w, h;
    // The page pixel shown at view pixel (x, y).
    std::function<std::pair<int, int>(int, int)> from;
  };
  const Case cases[] = {
      {1, false, 3, 5, [](int x, int y) { return std::pair{y, 2 - x}; }},
      {2, false, 5, 3, [](int x, int y) { return std::pair{4 - x, 2 - y}; }},
      {3, false, 3, 5, [](int x, int y) { return std::pair{4 - y, x}; }},
      {0, true, 5, 3, [](int x, int y) { return std::pair{4 - x, y}; }},
      {1, true, 3, 5, [](int x, int y) { return std::pair{4 - y, 2 - x}; }},
  };
  for (const Case& c : cases) {
    orient(c.rotation, 0, c.mirror);
    const Image& v = view(page);
    ASSERT_EQ(v.w, c.w);
    ASSERT_EQ(v.h, c.h);
    for (int y = 0; y < v.h; y++)
      for (int x = 0; x < v.w; x++) {
        auto [u, w] = c.from(x, y);
        EXPECT_EQ(v.get(x, y), page.get(u, w)) << "turn " << c.rotation << (c.mirror ? " mirrored" : "") << " at " << x
                                               << "," << y;
      }
  }
}

TEST_F(UiScreenView, FreeRotationShowsTheDeskOutsideThePage) {
  start(40, 20);
  orient(0, 30, false);
  const Image page = coordinates(40, 20);
  const Image& v = view(page);
  EXPECT_EQ(v.get(0, 0), desk);
  EXPECT_EQ(v.get(v.w - 1, v.h - 1), desk);
  // The centre shows the page centre.
  EXPECT_EQ(v.get(v.w / 2, v.h / 2), page.get(20, 10));
}

TEST_F(UiScreenView, WindowToPageAndBackUnderEveryOrientation) {
  start(1080, 1350);
  const std::tuple<double, int, int, int, int, bool> views[] = {
      // zoom, pan x, pan y, quarter turns, degrees, mirror
      {0, 0, 0, 0, 0, false},   {1, 0, 0, 0, 0, false},     {2.5, -300, 120, 0, 0, false}, {0.37, 44, -61, 1, 0, false},
      {1.6, 10, 10, 2, 0, true}, {0.8, -90, 35, 3, 0, false}, {0, 0, 0, 0, 17, false},       {1.25, 5, -5, 1, -40, true},
  };
  const std::pair<double, double> points[] = {{0.5, 0.5}, {540, 675}, {1079.5, 1349.5}, {13.25, 1200.75}, {900, 40}};
  for (auto [zoom, px, py, q, deg, mirror] : views) {
    orient(q, deg, mirror);
    screen.zoom = zoom;
    screen.panX = px;
    screen.panY = py;
    renderUI();
    ASSERT_GT(screen.scale, 0);
    for (auto [x, y] : points) {
      const Pt w = toScreen(x, y);
      const P back = windowToPage(w.X, w.Y);
      // The window point is truncated to whole pixels: back within one window pixel.
      const double tolerance = 1.5 / screen.scale;
      EXPECT_NEAR(back.X, x, tolerance) << "view " << zoom << "/" << q << "/" << deg << " point " << x << "," << y;
      EXPECT_NEAR(back.Y, y, tolerance) << "view " << zoom << "/" << q << "/" << deg << " point " << x << "," << y;
      // And the page point of a window pixel lands on that pixel again.
      const P p = windowToPage(w.X + 0.5, w.Y + 0.5);
      const Pt again = toScreen(p.X, p.Y);
      EXPECT_LE(std::abs(again.X - w.X), 1);
      EXPECT_LE(std::abs(again.Y - w.Y), 1);
    }
  }
}

TEST_F(UiScreenView, StraightViewAtScaleOneIsAnOffset) {
  start(300, 200);
  screen.zoom = 1;
  renderUI();
  const Pt o = screen.origin;
  EXPECT_EQ(toScreen(0, 0), o);
  EXPECT_EQ(toScreen(299, 199), (Pt{o.X + 299, o.Y + 199}));
  const P p = windowToPage(o.X + 17, o.Y + 33);
  EXPECT_DOUBLE_EQ(p.X, 17);
  EXPECT_DOUBLE_EQ(p.Y, 33);
}

TEST_F(UiScreenView, NoLayoutYetMeansNoPagePoint) {
  const P p = windowToPage(500, 400);
  EXPECT_LT(p.X, 0);
  EXPECT_LT(p.Y, 0);
}

TEST_F(UiScreenView, FittedScaleAndViewRectangle) {
  // 1080 x 1350 in 1160 x 780 with the panels shown fits by height.
  size(1160, 780);
  renderUI();
  EXPECT_DOUBLE_EQ(screen.scale, std::min(710.0 / 1080, 680.0 / 1350));
  const int w = int(std::floor(1080 * screen.scale)), h = int(std::floor(1350 * screen.scale));
  EXPECT_EQ(screen.origin, (Pt{(1160 - w) / 2, (780 - h) / 2 + 14}));
  // The frame and shadow around the view.
  const Pt o = screen.origin;
  EXPECT_EQ(px(o.X - 1, o.Y + 100), dark);
  EXPECT_EQ(px(o.X + w, o.Y + 100), dark);
  EXPECT_EQ(px(o.X + w + 2, o.Y + 3), dark);
  EXPECT_EQ(px(o.X + w + 3, o.Y + 100), desk);
  EXPECT_EQ(px(o.X + w + 2, o.Y + 2), desk);
  EXPECT_EQ(px(o.X + 100, o.Y + h + 2), dark);
  EXPECT_EQ(px(o.X + 2, o.Y + h + 2), desk);
  EXPECT_EQ(px(o.X + 100, o.Y - 2), desk);
  EXPECT_EQ(px(o.X + 5, o.Y + 5), engine.doc.Paper);
  // Hidden panels leave a margin of 35 instead of 450.
  screen.hide = true;
  renderUI();
  EXPECT_DOUBLE_EQ(screen.scale, std::min(1125.0 / 1080, 680.0 / 1350));
  // A fixed zoom is the scale; the title line shows it.
  screen.zoom = 0.25;
  renderUI();
  EXPECT_DOUBLE_EQ(screen.scale, 0.25);
}

TEST_F(UiScreenView, PanMovesTheViewAndFitBringsItBack) {
  renderUI();
  const Pt o = screen.origin;
  screen.panX = 37;
  screen.panY = -12;
  renderUI();
  EXPECT_EQ(screen.origin, (Pt{o.X + 37, o.Y - 12}));
  fitView();
  renderUI();
  EXPECT_EQ(screen.origin, o);
  EXPECT_EQ(screen.zoom, 0);
}
