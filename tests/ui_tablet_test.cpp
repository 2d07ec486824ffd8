// The platform-free half of the WinTab path: the device's ranges scaled
// into a pen record, the packet stream turned into presses, moves and
// releases, the queue drained in order, the choice between the two paths,
// and a scripted stream drawn into the studio: the curve, the tilt, the
// eraser end and the tool handed back.
#include "ui_app_fixture.h"

#include <cmath>
#include <deque>
#include <span>
#include <vector>

#include "project/settings_files.h"
#include "ui/locale.h"
#include "ui/new_project.h"
#include "ui/screen_state.h"
#include "ui/studio.h"
#include "ui/studio_sets.h"
#include "ui/tablet.h"

using namespace tarn;

TEST(Tablet, PressureIsScaledOverTheDevicesOwnRange) {
  struct Case { int64_t raw, min, max; double v; };
  const Case cases[] = {
      {0, 0, 8191, 0},        {8191, 0, 8191, 1},          {4096, 0, 8191, 4096.0 / 8191},
      {1023, 0, 1023, 1},     {512, 0, 1023, 512.0 / 1023}, {2048, 0, 8191, 2048.0 / 8191},
      {-5, 0, 1023, 0},       {9000, 0, 8191, 1},          {300, 100, 500, 0.5},
      {7, 100, 100, 1},  // a device without a pressure range presses fully
  };
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(tabletPressure(c.raw, {c.min, c.max}), c.v) << c.raw << " in " << c.min << ".." << c.max;
}

TEST(Tablet, OrientationBecomesTiltFromTheVertical) {
  struct Case { int64_t altitude, max; double tilt; };
  const Case cases[] = {{900, 900, 0},  {450, 900, 45}, {0, 900, 90},    {600, 900, 30}, {-900, 900, 0},
                        {-300, 900, 60}, {1200, 900, 0}, {512, 1024, 45}, {450, 0, 0}};
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(tabletTilt(c.altitude, c.max), c.tilt) << c.altitude << "/" << c.max;
}

TEST(Tablet, CoordinatesKeepTheFractionBeyondThePixel) {
  TabletAxis x{0, 25599};  // 20 device units a screen pixel on 1280
  EXPECT_DOUBLE_EQ(tabletToScreen(0, x, 0, 1280), 0);
  EXPECT_DOUBLE_EQ(tabletToScreen(12345, x, 0, 1280), 617.25);
  EXPECT_DOUBLE_EQ(tabletToScreen(25599, x, -1280, 2560), -1280 + 25599 * 0.1);
  EXPECT_DOUBLE_EQ(tabletToScreen(5, TabletAxis{5, 5}, 40, 100), 40);  // an empty axis stays at the origin
}

TEST(Tablet, TouchStartsLiftEndsAndHoverIsNothing) {
  TabletDevice d;
  d.X = {0, 12799}, d.Y = {0, 7999};
  d.Pressure = {0, 8191};
  d.AltitudeMax = 900;
  d.ScreenX = 100, d.ScreenY = 50, d.ScreenW = 1280, d.ScreenH = 800;
  TabletState s;
  struct Step { uint32_t buttons; int64_t pressure; bool hover; PenEvent e; };
  const Step steps[] = {{0, 0, true, PenEvent::update},        {1, 4096, false, PenEvent::down},
                        {1, 8191, false, PenEvent::update},    {0, 0, false, PenEvent::up},
                        {0, 0, true, PenEvent::update},        {3, 100, false, PenEvent::down},
                        {2, 0, false, PenEvent::up}};  // a side button alone does not touch
  for (const Step& st : steps) {
    TabletPacket p;
    p.Buttons = st.buttons, p.Pressure = st.pressure;
    p.X = 6400, p.Y = 4000, p.Altitude = 450;
    TabletEvent e = tabletEvent(s, p, d);
    EXPECT_EQ(e.hover, st.hover);
    if (st.hover) continue;
    EXPECT_EQ(e.event, st.e);
    EXPECT_EQ(e.record.id, kTabletPointer);
    EXPECT_TRUE(e.record.hasPressure);
    EXPECT_DOUBLE_EQ(e.record.pressure, double(st.pressure) / 8191);
    EXPECT_DOUBLE_EQ(e.record.x, 100 + 640);
    EXPECT_DOUBLE_EQ(e.record.y, 50 + 400);
    EXPECT_DOUBLE_EQ(std::hypot(e.record.tiltX, e.record.tiltY), 45);
  }
  // A stroke cut off without its lift starts afresh at the next touch.
  TabletPacket touch;
  touch.Buttons = 1;
  EXPECT_EQ(tabletEvent(s, touch, d).event, PenEvent::down);
  tabletLost(s);
  EXPECT_EQ(tabletEvent(s, touch, d).event, PenEvent::down);
}

TEST(Tablet, QueueIsDrainedWholeInSerialOrderWithoutRepeats) {
  // 70 packets in a queue read 3 at a time, one packet given twice and one
  // from before the last drain; the serials wrap past 2^32.
  std::deque<TabletPacket> queue;
  for (uint32_t i = 0; i < 70; i++) {
    TabletPacket p;
    p.Serial = 0xFFFFFFF0u + i;
    p.X = i;
    queue.push_back(p);
    if (i == 20) queue.push_back(p);
  }
  TabletState s;
  s.seen = true, s.lastSerial = 0xFFFFFFEFu;
  TabletPacket stale;
  stale.Serial = 0xFFFFFFEEu;
  queue.push_front(stale);
  std::vector<int64_t> order;
  int reads = 0;
  auto read = [&](std::span<TabletPacket> out) {
    reads++;
    int n = 0;
    while (n < 3 && !queue.empty()) out[size_t(n++)] = queue.front(), queue.pop_front();
    return n;
  };
  EXPECT_EQ(drainPackets(s, read, [&](const TabletPacket& p) { order.push_back(p.X); }), 70);
  ASSERT_EQ(order.size(), 70u);
  for (size_t i = 0; i < order.size(); i++) EXPECT_EQ(order[i], int64_t(i));
  EXPECT_TRUE(queue.empty());
  EXPECT_EQ(s.lastSerial, 0xFFFFFFF0u + 69);
  // An empty queue: one read, nothing handled.
  reads = 0;
  EXPECT_EQ(drainPackets(s, read, [&](const TabletPacket&) { ADD_FAILURE(); }), 0);
  EXPECT_EQ(reads, 1);
}

TEST(Tablet, TheChoiceOfPathAndItsMessages) {
  struct Case { int choice; bool loaded, device, opened; bool tries; const char* message; };
  const Case cases[] = {
      {kTabletAuto, false, false, false, false, nullptr},       // no driver: Windows Ink, silently
      {kTabletAuto, true, false, false, false, nullptr},        // a driver without a tablet
      {kTabletAuto, true, true, true, true, nullptr},
      {kTabletAuto, true, true, false, true, kTabletBroken},   // a broken WinTab falls back
      {kTabletInk, true, true, false, false, nullptr},
      {kTabletWintab, false, false, false, false, kTabletMissing},
      {kTabletWintab, true, false, false, true, kTabletBroken},
      {kTabletWintab, true, true, true, true, nullptr},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(tryTablet(c.choice, c.loaded, c.device), c.tries) << c.choice << c.loaded << c.device;
    // The texts, not where they lie: a build may keep equal literals apart.
    const char* got = tabletFallback(c.choice, c.loaded, c.device, c.tries && c.opened);
    EXPECT_EQ(std::string(got ? got : "-"), std::string(c.message ? c.message : "-"))
        << c.choice << c.loaded << c.device << c.opened;
  }
  EXPECT_TRUE(translatable(kTabletBroken));
  EXPECT_TRUE(translatable(kTabletMissing));
}

TEST(Tablet, EraserCursorByTypeOrByNumber) {
  EXPECT_TRUE(eraserCursor(true, 0x082A, 1));   // an eraser type wins over the number
  EXPECT_TRUE(eraserCursor(true, 0x091A, 0));   // an airbrush's eraser
  EXPECT_FALSE(eraserCursor(true, 0x0822, 2));  // a pen tip type
  EXPECT_FALSE(eraserCursor(true, 0x000E, 2));  // a puck
  EXPECT_TRUE(eraserCursor(false, 0, 2));
  EXPECT_TRUE(eraserCursor(false, 0, 5));
  EXPECT_FALSE(eraserCursor(false, 0, 1));
  EXPECT_FALSE(eraserCursor(true, 0, 4));       // no type reported: the number
}

TEST(Tablet, TheOptionIsStoredWithTheStudioOptions) {
  StudioOptions o;
  o.Tablet = kTabletWintab;
  auto back = parseOptions(encodeOptions(o), StudioOptions{});
  ASSERT_TRUE(back);
  EXPECT_EQ(back->Tablet, kTabletWintab);
  for (const char* bad : {R"({"Tablet":3})", R"({"Tablet":-1})", R"({"Tablet":"WinTab"})"}) {
    std::string text = bad;
    StudioOptions base;
    base.Tablet = kTabletInk;
    auto r = parseOptions(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()), base);
    ASSERT_TRUE(r) << bad;
    EXPECT_EQ(r->Tablet, kTabletInk) << bad;
  }
}

// A packet stream through the shared pen path into the page.
struct UiTabletTest : UiAppTest {
  TabletDevice device;
  TabletState stream;
  void SetUp() override {
    UiAppTest::SetUp();
    screen.intro = false;
    form.open = false;
    appPaint();
    device.X = {0, 11799}, device.Y = {0, 7899};  // 10 units a window pixel
    device.Pressure = {0, 8191};
    device.AltitudeMax = 900;
    device.ScreenW = kit.sw, device.ScreenH = kit.sh;
  }
  // One packet at the canvas point (fx, fy) of the page.
  void packet(double fx, double fy, uint32_t buttons, int64_t pressure, int64_t altitude, bool eraser = false) {
    TabletPacket p;
    p.Buttons = buttons, p.Pressure = pressure, p.Altitude = altitude, p.Eraser = eraser;
    double wx = screen.origin.X + engine.doc.W * screen.scale * fx, wy = screen.origin.Y + engine.doc.H * screen.scale * fy;
    p.X = int64_t(std::llround(wx * 10)), p.Y = int64_t(std::llround(wy * 10));
    TabletEvent e = tabletEvent(stream, p, device);
    if (!e.hover) penInput(e.event, e.record);
  }
};

TEST_F(UiTabletTest, PacketsDrawWithTheCurveTheTiltAndTheEraserEnd) {
  engine.minP = 12, engine.sensitivity = 100, engine.press = true;
  useNib();  // a stationery pen keeps the tilt in the stroke
  ASSERT_TRUE(engine.customPen);
  const int toolBefore = engine.tool, sizeBefore = engine.size;
  size_t first = engine.doc.Strokes.size();
  packet(0.3, 0.3, 0, 0, 900);  // hovering
  EXPECT_EQ(engine.doc.Strokes.size(), first);
  const int64_t pressures[] = {1000, 4096, 8191, 6000};
  for (int i = 0; i < 4; i++) packet(0.3 + 0.02 * i, 0.3, 1, pressures[i], 600);
  packet(0.4, 0.3, 0, 0, 600);
  ASSERT_EQ(engine.doc.Strokes.size(), first + 1);
  const Stroke& s = engine.doc.Strokes[first];
  ASSERT_EQ(s.Points.size(), 4u);
  for (int i = 0; i < 4; i++) EXPECT_NEAR(s.Points[size_t(i)].V, double(pressures[i]) / 8191 * 0.88 + 0.12, 1e-12);
  EXPECT_EQ(s.Lean, 30);
  EXPECT_FALSE(s.Erase);
  // The eraser end: the eraser for this stroke, a focus loss midway ends
  // it, and the stationery pen comes back.
  packet(0.5, 0.5, 1, 4096, 900, true);
  packet(0.52, 0.5, 1, 4096, 900, true);
  EXPECT_EQ(engine.tool, 6);
  appLoseFocus();
  tabletLost(stream);
  EXPECT_EQ(engine.tool, toolBefore);
  EXPECT_TRUE(engine.customPen);
  EXPECT_EQ(engine.size, sizeBefore);
  ASSERT_EQ(engine.doc.Strokes.size(), first + 2);
  EXPECT_TRUE(engine.doc.Strokes[first + 1].Erase);
  EXPECT_EQ(engine.doc.Strokes[first + 1].Brush, 6);
  EXPECT_EQ(engine.doc.Strokes[first + 1].Points.size(), 2u);
  // Packets still queued from the lost stroke start a new one, with the pen.
  packet(0.6, 0.6, 1, 8191, 0);
  packet(0.6, 0.6, 0, 0, 0);
  ASSERT_EQ(engine.doc.Strokes.size(), first + 3);
  EXPECT_FALSE(engine.doc.Strokes[first + 2].Erase);
  EXPECT_EQ(engine.doc.Strokes[first + 2].Lean, 90);
  EXPECT_EQ(app.pointer, 0);
}

TEST_F(UiTabletTest, AnEraserTapOnAButtonGivesTheToolBackAtOnce) {
  selectTool(2);
  int taps = 0;
  kit.hits.push_back({{0, 0, 20, 20}, [&] { taps++; }});
  TabletDevice d = device;
  TabletPacket p;
  p.Buttons = 1, p.Eraser = true, p.X = 50, p.Y = 50;
  TabletEvent e = tabletEvent(stream, p, d);
  penInput(e.event, e.record);
  EXPECT_EQ(taps, 1);
  EXPECT_EQ(app.pointer, 0);
  EXPECT_EQ(engine.tool, 2);
  EXPECT_FALSE(engine.erase);
}
