#include "ui/tablet.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace tarn {

bool tryTablet(int choice, bool loaded, bool device) {
  if (choice == kTabletWintab) return loaded;
  if (choice == kTabletInk) return false;
  return loaded && device;
}

const char* tabletFallback(int choice, bool loaded, bool device, bool opened) {
  if (choice == kTabletWintab && !loaded) return kTabletMissing;
  if (tryTablet(choice, loaded, device) && !opened) return kTabletBroken;
  return nullptr;
}

bool eraserCursor(bool typeKnown, uint32_t type, uint32_t cursor) {
  if (typeKnown && type != 0) {
    // Pens and airbrushes; their eraser ends carry bit 3 (0x0822 and 0x082A).
    uint32_t kind = type & 0x0F06;
    return (kind == 0x0802 || kind == 0x0902) && (type & 0x0008) != 0;
  }
  return cursor % 3 == 2;
}

double tabletPressure(int64_t raw, const TabletAxis& range) {
  if (range.Max <= range.Min) return 1.0;
  double v = double(raw - range.Min) / double(range.Max - range.Min);
  return std::clamp(v, 0.0, 1.0);
}

double tabletTilt(int64_t altitude, int64_t altitudeMax) {
  if (altitudeMax <= 0) return 0;
  double above = std::min(double(altitudeMax), std::abs(double(altitude)));
  return std::clamp(90.0 * (1.0 - above / double(altitudeMax)), 0.0, 90.0);
}

double tabletToScreen(int64_t v, const TabletAxis& axis, double origin, double extent) {
  if (axis.Max <= axis.Min) return origin;
  // Max is the last position the device reports, the far edge one unit on.
  return origin + double(v - axis.Min) * extent / double(axis.Max - axis.Min + 1);
}

TabletEvent tabletEvent(TabletState& s, const TabletPacket& p, const TabletDevice& d) {
  TabletEvent e;
  PenRecord& r = e.record;
  r.id = kTabletPointer;
  r.x = tabletToScreen(p.X, d.X, d.ScreenX, d.ScreenW);
  r.y = tabletToScreen(p.Y, d.Y, d.ScreenY, d.ScreenH);
  r.hasPressure = d.Pressure.Max > d.Pressure.Min;
  r.pressure = tabletPressure(p.Pressure, d.Pressure);
  // The program uses the tilt's size only; it is handed over along x.
  r.tiltX = tabletTilt(p.Altitude, d.AltitudeMax);
  r.eraser = p.Eraser;
  bool touching = (p.Buttons & 1) != 0;
  if (touching && !s.contact) e.event = PenEvent::down;
  else if (touching) e.event = PenEvent::update;
  else if (s.contact) e.event = PenEvent::up;
  else e.hover = true;
  s.contact = touching;
  return e;
}

int drainPackets(TabletState& s, const std::function<int(std::span<TabletPacket>)>& read,
                 const std::function<void(const TabletPacket&)>& handle) {
  std::array<TabletPacket, 32> batch;
  int handled = 0;
  // Bounded, so that a driver that never empties its queue cannot hold the loop.
  for (int round = 0; round < 256; round++) {
    int n = read(batch);
    if (n <= 0) break;
    n = std::min(n, int(batch.size()));
    for (int i = 0; i < n; i++) {
      const TabletPacket& p = batch[size_t(i)];
      // Serials grow by one a packet and wrap: one not after the last is old.
      if (s.seen && int32_t(p.Serial - s.lastSerial) <= 0) continue;
      s.seen = true;
      s.lastSerial = p.Serial;
      handle(p);
      handled++;
    }
  }
  return handled;
}

void tabletLost(TabletState& s) { s.contact = false; }

}  // namespace tarn
