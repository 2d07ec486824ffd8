#pragma once
// Pen tablets read through a tablet driver's packet queue (WinTab on
// Windows), beside the system's pointer messages: which of the two paths
// reads the pen, and the platform-free half of the packet path. A packet is
// scaled with the device's own ranges (pressure, coordinates, orientation)
// into the same PenRecord that pointer messages fill, so the pressure
// curve, the minimum, the calibration and the one-pen rule apply unchanged.
#include <cstdint>
#include <functional>
#include <span>

#include "ui/app.h"

namespace tarn {

// The option "Tableta" of the settings dialog, stored with the studio options.
enum TabletChoice : int { kTabletAuto = 0, kTabletInk = 1, kTabletWintab = 2 };
inline constexpr int kTabletChoices = 3;

// Status messages of the tablet path.
inline constexpr const char* kTabletBroken = "WinTab no responde; se usa Windows Ink";
inline constexpr const char* kTabletMissing = "Sin WinTab; se usa Windows Ink";

// The pointer id a packet stroke carries: beyond any id the system gives
// pointer messages, so the one-pen rule keeps the two paths apart.
inline constexpr int32_t kTabletPointer = 0x7FFF0000;

// One axis of the device as the driver reports it (inclusive range).
struct TabletAxis {
  int64_t Min = 0, Max = 0;
};

// What the driver reports about the device and the screen it maps onto.
struct TabletDevice {
  TabletAxis X, Y;          // the context's output extent, y growing downwards
  TabletAxis Pressure;      // normal pressure
  int64_t AltitudeMax = 0;  // altitude for a pen standing upright; 0: no orientation
  double ScreenX = 0, ScreenY = 0, ScreenW = 0, ScreenH = 0;  // the area X and Y map to, device pixels
};

// One packet with the fields the program asks for.
struct TabletPacket {
  uint32_t Serial = 0;
  uint32_t Cursor = 0;
  uint32_t Buttons = 0;     // bit 0: the tip touches
  int64_t X = 0, Y = 0;
  int64_t Pressure = 0;
  int64_t Azimuth = 0, Altitude = 0;  // tenths of a degree in the device's range
  bool Eraser = false;      // the cursor is the pen's eraser end
};

// Whether the window should open a tablet context for the choice: for
// Automático when the library loaded and reports a device, for WinTab
// whenever it loaded, for Windows Ink never.
bool tryTablet(int choice, bool loaded, bool device);
// The status message when the choice falls back to Windows Ink: the
// library missing for a WinTab choice, or a context that would not open;
// nullptr when nothing went wrong.
const char* tabletFallback(int choice, bool loaded, bool device, bool opened);

// Whether a cursor is a pen's eraser end: by its type where the driver
// reports one (a pen or airbrush type, 0x0802 or 0x0902 under the mask
// 0x0F06, with the eraser bit 0x0008), otherwise by the usual numbering of
// three cursors a device (puck, pen, eraser).
bool eraserCursor(bool typeKnown, uint32_t type, uint32_t cursor);

// Pressure in 0..1 over the device's range; an empty range gives 1.
double tabletPressure(int64_t raw, const TabletAxis& range);
// Tilt from the vertical in degrees, 0..90: altitude is the angle above the
// tablet, AltitudeMax for an upright pen; negative altitudes (a pen held
// upside down) count by their size. No orientation gives 0.
double tabletTilt(int64_t altitude, int64_t altitudeMax);
// A coordinate on the axis mapped onto [origin, origin + extent) of the
// screen, with the fraction the device resolves beyond the pixel.
double tabletToScreen(int64_t v, const TabletAxis& axis, double origin, double extent);

// The packet path's state between packets (UI thread).
struct TabletState {
  bool contact = false;     // the tip touches: a stroke (or a press) is being delivered
  bool seen = false;        // lastSerial is valid
  uint32_t lastSerial = 0;
};

// The pen event one packet makes, with the record in screen device pixels
// (the host subtracts its client origin and scales to logical pixels).
struct TabletEvent {
  PenEvent event = PenEvent::update;
  PenRecord record;
  bool hover = false;       // neither touching nor lifting: no event for the program
};

// The next event of the packet stream: down when the tip starts touching,
// update while it touches, up when it lifts, hover otherwise.
TabletEvent tabletEvent(TabletState& s, const TabletPacket& p, const TabletDevice& d);

// Empties a packet queue: `read` fills the span and returns how many
// packets it gave, oldest first (0 when the queue is empty); each packet
// newer than the last one handled goes to `handle`, in serial order, so
// none is lost, doubled or reordered. Returns the packets handled.
int drainPackets(TabletState& s, const std::function<int(std::span<TabletPacket>)>& read,
                 const std::function<void(const TabletPacket&)>& handle);

// A contact ends without a packet that lifts it (focus lost, context
// suspended): the next touching packet starts a new stroke.
void tabletLost(TabletState& s);

}  // namespace tarn
