// WinTab packets to ink: a packet read from the queue, scaled with the
// device's ranges and handed to the pen path (ui/tablet.h), against the
// pointer-message path's record going to the same pen path, per sample, on
// a 1080 x 1350 page in a 1180 x 790 window with the default pen. Both draw
// the same strokes; the packet path's extra work is the drain and scaling.
#include <cmath>
#include <deque>
#include <span>
#include <vector>

#include "bench.h"
#include "engine/engine_state.h"
#include "engine/history_state.h"
#include "project/pages.h"
#include "ui/app.h"
#include "ui/font.h"
#include "ui/input_state.h"
#include "ui/menus.h"
#include "ui/new_project.h"
#include "ui/screen_state.h"
#include "ui/studio.h"
#include "ui/tablet.h"

namespace {

void freshStudio() {
  tarn::resetEngine();
  tarn::resetBook();
  tarn::resetHistory();
  tarn::resetKit();
  tarn::kit.sw = 1180;
  tarn::kit.sh = 790;
  tarn::resetScreen();
  tarn::resetInput();
  tarn::resetForm();
  tarn::resetMenus();
  tarn::resetApp();
  tarn::initFonts();
  tarn::screen.intro = false;
  tarn::renderUI();  // the first layout places the view
}

constexpr int kStrokes = 40, kSamples = 200;

// Window position of sample i of stroke k: a loose spiral over the page.
void at(int k, int i, double& x, double& y) {
  double t = double(i) / kSamples, a = 6.2832 * t + k;
  double rad = 120 + 300 * t;
  tarn::Pt p = tarn::toScreen(540 + rad * std::cos(a), 675 + rad * std::sin(a) * 1.2);
  x = p.X + 0.25, y = p.Y + 0.5;
}

bench::Register r("tablet", [] {
  freshStudio();
  tarn::TabletDevice device;
  device.X = {0, 11799}, device.Y = {0, 7899};  // 10 units a window pixel
  device.Pressure = {0, 8191};
  device.AltitudeMax = 900;
  device.ScreenW = 1180, device.ScreenH = 790;
  // The packets as a driver queues them, and the pointer records as the
  // window reads them, for the same samples.
  std::vector<tarn::TabletPacket> packets;
  std::vector<tarn::PenRecord> records;
  uint32_t serial = 0;
  for (int k = 0; k < kStrokes; k++)
    for (int i = 0; i <= kSamples + 1; i++) {
      double x, y;
      at(k, std::min(i, kSamples), x, y);
      double v = 0.4 + 0.5 * std::sin(i * 0.05);
      tarn::TabletPacket p;
      p.Serial = ++serial;
      p.Buttons = i <= kSamples ? 1 : 0;
      p.X = int64_t(x * 10), p.Y = int64_t(y * 10);
      p.Pressure = int64_t(v * 8191), p.Altitude = 600;
      packets.push_back(p);
      tarn::PenRecord r;
      r.id = 7;
      r.x = x, r.y = y;
      r.hasPressure = true;
      r.pressure = double(int(v * 1024)) / 1024.0;
      r.tiltX = 20, r.tiltY = 22;
      records.push_back(r);
    }
  auto reset = [] {
    tarn::engine.doc.Strokes = {};
    tarn::app.pointer = 0;
  };
  double packetPath = bench::seconds([&] {
    reset();
    tarn::TabletState s;
    size_t next = 0;
    // Read 32 at a time, as the window's drain does, a queue of one stroke per turn.
    for (int k = 0; k < kStrokes; k++) {
      size_t end = next + kSamples + 2;
      tarn::drainPackets(
          s,
          [&](std::span<tarn::TabletPacket> out) {
            int n = 0;
            while (n < int(out.size()) && next < end) out[size_t(n++)] = packets[next++];
            return n;
          },
          [&](const tarn::TabletPacket& p) {
            tarn::TabletEvent e = tarn::tabletEvent(s, p, device);
            if (!e.hover) tarn::penInput(e.event, e.record);
          });
    }
  });
  size_t drawn = tarn::engine.doc.Strokes.size();
  double pointerPath = bench::seconds([&] {
    reset();
    for (int k = 0; k < kStrokes; k++)
      for (int i = 0; i <= kSamples + 1; i++) {
        const tarn::PenRecord& r = records[size_t(k * (kSamples + 2) + i)];
        tarn::penInput(i == 0 ? tarn::PenEvent::down : i <= kSamples ? tarn::PenEvent::update : tarn::PenEvent::up, r);
      }
  });
  double per = 1e6 / double(packets.size());
  bench::reportTime("WinTab packet to ink, per packet", "us", packetPath * per, pointerPath * per, 1.2);
  bench::reportFigure("WinTab packet to ink, strokes drawn", "strokes", double(drawn));
});

}  // namespace
