// Recorded pointer messages fed to the mouse and pen paths: pressure and
// tilt, the pen taking precedence over the mouse, one pen at a time, taps
// on buttons, cancelled contacts, focus loss and the wheel.
#include "ui_app_fixture.h"

#include "ui/input_state.h"
#include "ui/new_project.h"
#include "ui/pointer.h"
#include "ui/screen_state.h"
#include "ui/studio.h"

using namespace tarn;

namespace {

PenRecord pen(int32_t id, int x, int y, double pressure = 0.5, bool hasPressure = true) {
  PenRecord r;
  r.id = id;
  r.x = x, r.y = y;
  r.pressure = pressure;
  r.hasPressure = hasPressure;
  return r;
}

}  // namespace

struct UiAppPointerTest : UiAppTest {
  std::vector<int> slid;  // cursor x of every slider move
  int taps = 0;
  bool captured = false;
  void SetUp() override {
    UiAppTest::SetUp();
    screen.intro = false;
    form.open = false;
    host.capture = [this](bool on) { captured = on; };
    appPaint();
    // A slider under (0..100, 0..100) that holds the press, a button beside it.
    kit.hits.push_back({{0, 0, 100, 100}, [this] { kit.slide = [this](int x) { slid.push_back(x); }; }});
    kit.hits.push_back({{100, 0, 200, 100}, [this] { taps++; }});
  }
  // A canvas point in window pixels.
  Pt canvasPoint(double fx, double fy) {
    return {screen.origin.X + int(engine.doc.W * screen.scale * fx), screen.origin.Y + int(engine.doc.H * screen.scale * fy)};
  }
};

TEST_F(UiAppPointerTest, MouseMessagesAreIgnoredWhileAPenIsDown) {
  ASSERT_TRUE(penInput(PenEvent::down, pen(5, 10, 10)));
  EXPECT_EQ(app.pointer, 5);
  mouseMove(60, 10);
  mouseDown(70, 10);
  mouseUp(80, 10);
  EXPECT_TRUE(slid.empty());
  EXPECT_TRUE(kit.slide);  // the system's mouse release did not end the pen's press
  penInput(PenEvent::update, pen(5, 20, 10));
  penInput(PenEvent::up, pen(5, 30, 10));
  EXPECT_EQ(slid, (std::vector<int>{20}));
  EXPECT_EQ(app.pointer, 0);
  EXPECT_FALSE(kit.slide);
  // With the pen up, the mouse works again and holds the capture while pressed.
  mouseDown(10, 10);
  EXPECT_TRUE(captured);
  mouseMove(40, 50);
  mouseUp(-30, 900);  // released outside the window
  EXPECT_FALSE(captured);
  EXPECT_EQ(slid, (std::vector<int>{20, 40}));
  EXPECT_FALSE(kit.slide);
}

TEST_F(UiAppPointerTest, ASecondPenIsIgnoredUntilTheFirstIsLifted) {
  penInput(PenEvent::down, pen(5, 10, 10));
  EXPECT_TRUE(penInput(PenEvent::down, pen(6, 150, 10)));   // on the button: not pressed
  EXPECT_TRUE(penInput(PenEvent::update, pen(6, 30, 10)));
  EXPECT_TRUE(penInput(PenEvent::up, pen(6, 30, 10)));
  EXPECT_EQ(taps, 0);
  EXPECT_EQ(app.pointer, 5);
  EXPECT_TRUE(slid.empty());
  EXPECT_TRUE(kit.slide);
  penInput(PenEvent::up, pen(5, 10, 10));
  penInput(PenEvent::down, pen(6, 150, 10));
  EXPECT_EQ(taps, 1);
}

TEST_F(UiAppPointerTest, PenTapOnAButtonRunsItOnceAndHoldsNothing) {
  penInput(PenEvent::down, pen(5, 150, 10));
  EXPECT_EQ(taps, 1);
  EXPECT_EQ(app.pointer, 0);
  // Later updates of that pen are hover: no moves and no frame.
  appTick();
  penInput(PenEvent::update, pen(5, 20, 10));
  EXPECT_FALSE(appTick());
  penInput(PenEvent::up, pen(5, 20, 10));
  EXPECT_EQ(taps, 1);
}

TEST_F(UiAppPointerTest, HoveringPenMakesNoMovesAndNoFrame) {
  appTick();
  EXPECT_TRUE(penInput(PenEvent::update, pen(5, 30, 30)));
  EXPECT_FALSE(appTick());
  EXPECT_TRUE(slid.empty());
}

TEST_F(UiAppPointerTest, CancelledContactEndsLikeARelease) {
  penInput(PenEvent::down, pen(5, 10, 10));
  PenRecord c = pen(5, 25, 10);
  c.canceled = true;
  penInput(PenEvent::update, c);
  EXPECT_EQ(app.pointer, 0);
  EXPECT_FALSE(kit.slide);
  EXPECT_TRUE(slid.empty());
}

TEST_F(UiAppPointerTest, CancelledPressStartsNothing) {
  Pt p = canvasPoint(0.5, 0.5);
  size_t strokes = engine.doc.Strokes.size();
  PenRecord c = pen(5, p.X, p.Y);
  c.canceled = true;
  penInput(PenEvent::down, c);
  EXPECT_EQ(app.pointer, 0);
  EXPECT_FALSE(engine.stroke);
  EXPECT_EQ(engine.doc.Strokes.size(), strokes);
}

TEST_F(UiAppPointerTest, NonPenPointerIsLeftToTheSystem) {
  PenRecord touch = pen(9, 10, 10);
  touch.pen = false;
  EXPECT_FALSE(penInput(PenEvent::down, touch));
  EXPECT_EQ(app.pointer, 0);
  EXPECT_FALSE(kit.slide);
}

TEST_F(UiAppPointerTest, FocusLossReleasesThePressAndForgetsThePen) {
  penInput(PenEvent::down, pen(5, 10, 10));
  input.space = true;
  appLoseFocus();
  EXPECT_EQ(app.pointer, 0);
  EXPECT_FALSE(input.space);
  EXPECT_FALSE(kit.slide);
  mouseDown(150, 10);  // the mouse is no longer shut out
  EXPECT_EQ(taps, 1);
}

TEST_F(UiAppPointerTest, PenPressureReachesTheStroke) {
  struct Case { double pressure; bool valid; int shown; };
  for (Case c : {Case{0.5, true, 50}, Case{2.0, true, 100}, Case{1.0, true, 100}, Case{0.3, false, 100}}) {
    Pt p = canvasPoint(0.5, 0.5);
    penInput(PenEvent::down, pen(3, p.X, p.Y, c.pressure, c.valid));
    ASSERT_TRUE(engine.stroke);
    EXPECT_EQ(engine.pressure, c.shown) << c.pressure;
    penInput(PenEvent::up, pen(3, p.X, p.Y));
    EXPECT_FALSE(engine.stroke);
  }
}

TEST_F(UiAppPointerTest, TiltIsTheFlooredHypotenuseCappedAt90) {
  struct Case { double x, y; double tilt; };
  for (Case c : {Case{60, 60, 84}, Case{80, 80, 90}, Case{0, 0, 0}, Case{-30, 40, 50}}) {
    PenRecord r = pen(4, 150, 10);
    r.tiltX = c.x, r.tiltY = c.y;
    penInput(PenEvent::down, r);
    EXPECT_EQ(engine.tiltNow, c.tilt) << c.x << " " << c.y;
  }
}

TEST_F(UiAppPointerTest, PenAndMouseStrokesMix) {
  size_t before = engine.doc.Strokes.size();
  Pt a = canvasPoint(0.3, 0.3), b = canvasPoint(0.6, 0.6);
  penInput(PenEvent::down, pen(7, a.X, a.Y, 0.8));
  for (int i = 1; i <= 5; i++) {
    penInput(PenEvent::update, pen(7, a.X + 10 * i, a.Y + 4 * i, 0.8));
    mouseMove(b.X + i, b.Y);  // the system's copy of the pen: ignored
  }
  penInput(PenEvent::up, pen(7, a.X + 50, a.Y + 20));
  mouseDown(b.X, b.Y);
  for (int i = 1; i <= 3; i++) mouseMove(b.X + 10 * i, b.Y);
  mouseUp(b.X + 30, b.Y);
  ASSERT_EQ(engine.doc.Strokes.size(), before + 2);
  const Stroke& penStroke = engine.doc.Strokes[before];
  const Stroke& mouseStroke = engine.doc.Strokes[before + 1];
  EXPECT_EQ(penStroke.Points.size(), 6u);  // the press and five updates
  EXPECT_EQ(mouseStroke.Points.size(), 4u);
  EXPECT_LT(penStroke.Points[0].V, 1.0);
  EXPECT_EQ(mouseStroke.Points[0].V, 1.0);
}

TEST_F(UiAppPointerTest, WheelZoomsOutAndInOneStepPerMessage) {
  screen.zoom = 0;
  appPaint();
  double s = screen.scale;
  wheel(-360);
  EXPECT_DOUBLE_EQ(screen.zoom, 0.8 * s);
  appPaint();  // the next step scales the frame's scale
  wheel(120);
  EXPECT_DOUBLE_EQ(screen.zoom, std::min(6.0, 1.25 * 0.8 * s));
  // Nothing while a modal layer is up.
  double z = screen.zoom;
  form.open = true;
  wheel(-120);
  form.open = false;
  screen.intro = true;
  wheel(-120);
  screen.intro = false;
  kit.popup = "prefs";
  wheel(-120);
  kit.popup.clear();
  EXPECT_DOUBLE_EQ(screen.zoom, z);
}
