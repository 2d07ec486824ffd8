// The WinTab path: the library, the context on the main window, and the
// packets into the shared pen path (ui/tablet.h turns each packet into a
// pen event; the bridge maps it to client pixels).
#include "platform/windows/wintab_windows.h"

#include <algorithm>
#include <array>
#include <map>
#include <span>

#include "engine/engine_state.h"
#include "platform/windows/bridge_windows.h"
#include "platform/windows/wintab_api.h"
#include "ui/new_project.h"
#include "ui/screen_state.h"
#include "ui/tablet.h"

namespace tarn::win {

namespace {

using namespace tarn::wintab;

struct Wintab {
  HMODULE library = nullptr;
  bool tried = false;  // the library was looked for
  WTInfoWFn info = nullptr;
  WTOpenWFn open = nullptr;
  WTCloseFn close = nullptr;
  WTPacketsGetFn packets = nullptr;
  WTEnableFn enable = nullptr;
  WTOverlapFn overlap = nullptr;
  WTQueueSizeSetFn queueSize = nullptr;
  HWND window = nullptr;
  HCTX context = nullptr;
  UINT msgBase = WT_DEFBASE;
  int choice = -1;        // the option the context follows; -1 before the first look
  bool active = true;     // the window is active and not minimised
  bool delivered = false; // the context has given packets
  TabletDevice device;
  TabletState stream;
  PenRecord last;         // the last record handed on, for an end without a packet
  std::map<UINT, bool> erasers;  // cursor index -> eraser end
  const char* pending = nullptr; // a fallback message for the status line
};
Wintab wt;

template <class Fn>
Fn entry(const char* name) {
  return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(wt.library, name)));
}

// The library from the system's folders (or beside the program), once.
bool load() {
  if (wt.tried) return wt.library != nullptr;
  wt.tried = true;
  // The program's folder and the system's, never the current folder.
  wt.library = LoadLibraryExW(L"wintab32.dll", nullptr, LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
  if (!wt.library) return false;
  wt.info = entry<WTInfoWFn>("WTInfoW");
  wt.open = entry<WTOpenWFn>("WTOpenW");
  wt.close = entry<WTCloseFn>("WTClose");
  wt.packets = entry<WTPacketsGetFn>("WTPacketsGet");
  wt.enable = entry<WTEnableFn>("WTEnable");
  wt.overlap = entry<WTOverlapFn>("WTOverlap");
  wt.queueSize = entry<WTQueueSizeSetFn>("WTQueueSizeSet");
  if (!wt.info || !wt.open || !wt.close || !wt.packets || !wt.info(0, 0, nullptr)) {
    FreeLibrary(wt.library);
    wt.library = nullptr;
    return false;
  }
  return true;
}

bool deviceReported() {
  UINT n = 0;
  return wt.info(WTI_INTERFACE, IFC_NDEVICES, &n) >= sizeof n && n > 0;
}

bool isEraser(UINT cursor) {
  auto it = wt.erasers.find(cursor);
  if (it != wt.erasers.end()) return it->second;
  UINT type = 0;
  bool known = wt.info(WTI_CURSORS + cursor, CSR_TYPE, &type) >= sizeof type;
  return wt.erasers[cursor] = eraserCursor(known, type, cursor);
}

void closeContext() {
  if (wt.context) wt.close(wt.context);
  wt.context = nullptr;
  wt.delivered = false;
  tabletLost(wt.stream);
  wt.stream.seen = false;
  wt.erasers.clear();
}

// A context on the system's default one, with the packet fields the pen
// path needs, full device resolution out and y growing downwards.
bool openContext(HWND w) {
  LOGCONTEXTW lc{};
  if (wt.info(WTI_DEFSYSCTX, 0, &lc) < sizeof lc) return false;
  lstrcpynW(lc.lcName, L"Tarn Paint", LCNAMELEN);
  lc.lcOptions |= CXO_MESSAGES | CXO_SYSTEM;
  lc.lcPktData = kPacketData;
  lc.lcPktMode = 0;  // every field absolute
  lc.lcMoveMask = kPacketData;
  lc.lcBtnDnMask = lc.lcBtnUpMask = 0xFFFFFFFF;
  if (lc.lcInExtX == 0 || lc.lcInExtY == 0 || lc.lcSysExtX == 0 || lc.lcSysExtY == 0) return false;
  LONG ex = lc.lcInExtX < 0 ? -lc.lcInExtX : lc.lcInExtX, ey = lc.lcInExtY < 0 ? -lc.lcInExtY : lc.lcInExtY;
  lc.lcOutOrgX = lc.lcOutOrgY = 0;
  lc.lcOutExtX = ex;
  lc.lcOutExtY = -ey;  // negative: the origin at the top, as on the screen
  HCTX ctx = wt.open(w, &lc, wt.active ? TRUE : FALSE);
  if (!ctx) return false;
  wt.context = ctx;
  wt.msgBase = lc.lcMsgBase ? lc.lcMsgBase : WT_DEFBASE;
  if (wt.queueSize)
    for (int n = 256; n >= 16 && !wt.queueSize(ctx, n); n /= 2) {
    }
  TabletDevice& d = wt.device;
  d = TabletDevice{};
  d.X = {0, ex - 1};
  d.Y = {0, ey - 1};
  d.ScreenX = lc.lcSysOrgX, d.ScreenY = lc.lcSysOrgY;
  d.ScreenW = lc.lcSysExtX < 0 ? -lc.lcSysExtX : lc.lcSysExtX;
  d.ScreenH = lc.lcSysExtY < 0 ? -lc.lcSysExtY : lc.lcSysExtY;
  AXIS pressure{};
  if (wt.info(WTI_DEVICES + lc.lcDevice, DVC_NPRESSURE, &pressure) >= sizeof pressure)
    d.Pressure = {pressure.axMin, pressure.axMax};
  AXIS orientation[3]{};
  if (wt.info(WTI_DEVICES + lc.lcDevice, DVC_ORIENTATION, orientation) >= sizeof orientation)
    d.AltitudeMax = orientation[1].axMax;
  return true;
}

// A contact the program still holds ends where the pen was last seen.
void endContact() {
  if (app.pointer == kTabletPointer) penInput(PenEvent::up, wt.last);
  tabletLost(wt.stream);
}

void deliver(const TabletPacket& p) {
  wt.delivered = true;
  TabletEvent e = tabletEvent(wt.stream, p, wt.device);
  if (e.hover) return;
  e.record = clientPen(e.record);
  wt.last = e.record;
  penInput(e.event, e.record);
}

}  // namespace

void tabletFollowOption(HWND w) {
  if (!w || (wt.choice == app.tablet && wt.window == w)) return;
  wt.choice = app.tablet;
  wt.window = w;
  endContact();
  closeContext();
  bool loaded = app.tablet != kTabletInk && load();
  bool device = loaded && deviceReported();
  bool opened = tryTablet(app.tablet, loaded, device) && openContext(w);
  wt.pending = tabletFallback(app.tablet, loaded, device, opened);
}

void tabletTurn(HWND w) {
  tabletFollowOption(w);
  // Shown once the start screen and the new-project form are gone, which
  // set the status line themselves.
  if (wt.pending && !screen.intro && !form.open && !app.modal) {
    engine.message = wt.pending;
    wt.pending = nullptr;
    app.redraw = true;
  }
  tabletDrain();
}

void tabletDrain() {
  if (!wt.context || !wt.active) return;
  drainPackets(
      wt.stream,
      [](std::span<TabletPacket> out) {
        std::array<PACKET, 32> raw;
        int n = wt.packets(wt.context, int(std::min(out.size(), raw.size())), raw.data());
        for (int i = 0; i < n; i++) {
          const PACKET& r = raw[size_t(i)];
          TabletPacket& p = out[size_t(i)];
          p.Serial = r.pkSerialNumber;
          p.Cursor = r.pkCursor;
          p.Buttons = r.pkButtons;
          p.X = r.pkX, p.Y = r.pkY;
          p.Pressure = r.pkNormalPressure;
          p.Azimuth = r.pkOrientation.orAzimuth, p.Altitude = r.pkOrientation.orAltitude;
          p.Eraser = isEraser(r.pkCursor);
        }
        return n < 0 ? 0 : n;
      },
      deliver);
}

void tabletFocus(bool active) {
  if (wt.active == active) return;
  if (!active) tabletDrain();  // what came before the switch belongs to the stroke before it
  wt.active = active;
  if (!wt.context) return;
  if (!active) endContact();
  if (wt.enable) wt.enable(wt.context, active ? TRUE : FALSE);
  if (wt.overlap) wt.overlap(wt.context, active ? TRUE : FALSE);
}

bool tabletOwnsPen() { return wt.context && wt.delivered; }
bool tabletContact() { return wt.context && wt.stream.contact; }
bool tabletPacketMessage(UINT msg) { return wt.context && msg == wt.msgBase + WT_PACKET_OFFSET; }

void tabletClose() {
  closeContext();
  if (wt.library) FreeLibrary(wt.library);
  wt = Wintab{};
}

bool tabletLoaded() { return wt.library != nullptr; }
bool tabletOpen() { return wt.context != nullptr; }

}  // namespace tarn::win
