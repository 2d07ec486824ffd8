// A stand-in for a tablet driver's wintab32.dll, for the Windows tests: it
// replays a scripted packet stream into the context the program opens.
//
// The script is "wintab32-script.txt" beside the library, one command a
// line ('#' starts a comment):
//   devices N                 devices reported (default 1; 0: no tablet)
//   extent W H                the tablet's input extent (default 25600 16000)
//   pressure MIN MAX          normal pressure range (default 0 1023)
//   altitude MAX              orientation altitude for an upright pen (0: none)
//   cursortype N TYPE         CSR_TYPE of cursor N (default: not reported)
//   open fail                 WTOpenW refuses every context
//   wait PATH                 wait until the file PATH exists
//   sleep MS                  wait MS milliseconds
//   packet CURSOR BUTTONS X Y PRESSURE AZIMUTH ALTITUDE
//                             one packet; X, Y from the tablet's top left.
//                             Packets between two waits are queued at once.
//   focus off | focus on      another window takes the activation / gives it back
//   done                      the log says the script ended
// Without a script: one device and no packets.
//
// Every call of note goes to "wintab32-log.txt" beside the library:
// "screen X Y W H", "open" or "open refused", "queue N", "enable B",
// "overlap B", "dropped SERIAL" (a packet while the context was disabled),
// "overflow SERIAL" (queue full), "done".
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/windows/wintab_api.h"

using namespace tarn::wintab;

namespace {

struct Packet {
  UINT serial, cursor;
  DWORD buttons;
  LONG x, y;
  UINT pressure;
  int azimuth, altitude;
};

struct Fake {
  std::wstring folder;
  std::vector<std::string> script;
  size_t next = 0;
  DWORD resumeAt = 0;
  std::wstring waitFor;
  int devices = 1;
  LONG extX = 25600, extY = 16000;
  LONG pmin = 0, pmax = 1023;
  int altMax = 0;
  std::vector<std::pair<UINT, UINT>> types;
  bool refuse = false;
  bool open = false;
  bool enabled = false;
  HWND window = nullptr;
  LOGCONTEXTW ctx{};
  std::deque<Packet> queue;
  size_t queueMax = 8;  // a driver's default
  UINT serial = 0;
  UINT_PTR timer = 0;
  HWND other = nullptr;
  bool loaded = false;
};
Fake fake;

HCTX handle() { return reinterpret_cast<HCTX>(&fake); }

void log(const std::string& line) {
  std::ofstream out(std::filesystem::path(fake.folder + L"wintab32-log.txt"), std::ios::app | std::ios::binary);
  out << line << "\n";
}

void load() {
  if (fake.loaded) return;
  fake.loaded = true;
  std::ifstream in(std::filesystem::path(fake.folder + L"wintab32-script.txt"));
  std::string line;
  while (std::getline(in, line)) {
    if (auto h = line.find('#'); h != std::string::npos) line.resize(h);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    if (line.empty()) continue;
    std::istringstream s(line);
    std::string cmd;
    s >> cmd;
    if (cmd == "devices") s >> fake.devices;
    else if (cmd == "extent") s >> fake.extX >> fake.extY;
    else if (cmd == "pressure") s >> fake.pmin >> fake.pmax;
    else if (cmd == "altitude") s >> fake.altMax;
    else if (cmd == "cursortype") {
      UINT n, t;
      s >> n >> t;
      fake.types.push_back({n, t});
    } else if (cmd == "open") fake.refuse = true;
    else fake.script.push_back(line);
  }
}

// The packet in the layout the context asked for: the fields of lcPktData
// in bit order, each at its natural alignment.
size_t layout(const Packet& p, uint8_t* out) {
  size_t at = 0, align = 4;
  auto put = [&](const void* v, size_t n, size_t a) {
    at = (at + a - 1) / a * a;
    if (out) std::memcpy(out + at, v, n);
    at += n;
    if (a > align) align = a;
  };
  WTPKT want = fake.ctx.lcPktData;
  UINT zero = 0;
  HCTX h = handle();
  DWORD time = GetTickCount();
  // Output coordinates from the tablet's, y flipped when the output extent
  // is negative (the tablet's own origin is its bottom left).
  LONG inX = p.x, inY = fake.extY - 1 - p.y;
  LONG ox = fake.ctx.lcOutExtX, oy = fake.ctx.lcOutExtY;
  LONG x = fake.ctx.lcOutOrgX + LONG(LONGLONG(inX) * (ox < 0 ? -ox : ox) / fake.extX);
  LONG y = fake.ctx.lcOutOrgY + LONG(LONGLONG(oy < 0 ? fake.extY - 1 - inY : inY) * (oy < 0 ? -oy : oy) / fake.extY);
  ORIENTATION o{p.azimuth, p.altitude, 0};
  if (want & PK_CONTEXT) put(&h, sizeof h, sizeof h);
  if (want & PK_STATUS) put(&zero, 4, 4);
  if (want & PK_TIME) put(&time, 4, 4);
  if (want & PK_CHANGED) put(&want, 4, 4);
  if (want & PK_SERIAL_NUMBER) put(&p.serial, 4, 4);
  if (want & PK_CURSOR) put(&p.cursor, 4, 4);
  if (want & PK_BUTTONS) put(&p.buttons, 4, 4);
  if (want & PK_X) put(&x, 4, 4);
  if (want & PK_Y) put(&y, 4, 4);
  if (want & PK_Z) put(&zero, 4, 4);
  if (want & PK_NORMAL_PRESSURE) put(&p.pressure, 4, 4);
  if (want & PK_TANGENT_PRESSURE) put(&zero, 4, 4);
  if (want & PK_ORIENTATION) put(&o, sizeof o, 4);
  return (at + align - 1) / align * align;
}

LRESULT CALLBACK otherProc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcW(w, m, wp, lp); }

void focus(bool back) {
  if (!back) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = otherProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"FakeWintabOther";
    RegisterClassW(&wc);
    fake.other = CreateWindowExW(0, wc.lpszClassName, L"other", WS_POPUP | WS_VISIBLE, 0, 0, 40, 40, nullptr, nullptr,
                                 wc.hInstance, nullptr);
    SetActiveWindow(fake.other);
    SetFocus(fake.other);
  } else {
    SetActiveWindow(fake.window);
    SetFocus(fake.window);
    if (fake.other) DestroyWindow(fake.other);
    fake.other = nullptr;
  }
  log(back ? "focus on" : "focus off");
}

void enqueue(Packet p) {
  p.serial = ++fake.serial;
  if (!fake.enabled) {
    log("dropped " + std::to_string(p.serial));
    return;
  }
  if (fake.queue.size() >= fake.queueMax) {
    log("overflow " + std::to_string(p.serial));
    return;
  }
  fake.queue.push_back(p);
  PostMessageW(fake.window, fake.ctx.lcMsgBase + WT_PACKET_OFFSET, p.serial, reinterpret_cast<LPARAM>(handle()));
}

// Runs the script up to its next wait.
void CALLBACK step(HWND, UINT, UINT_PTR, DWORD) {
  if (!fake.open) return;
  if (!fake.waitFor.empty()) {
    if (GetFileAttributesW(fake.waitFor.c_str()) == INVALID_FILE_ATTRIBUTES) return;
    fake.waitFor.clear();
  }
  if (GetTickCount() < fake.resumeAt) return;
  while (fake.next < fake.script.size()) {
    std::istringstream s(fake.script[fake.next++]);
    std::string cmd;
    s >> cmd;
    if (cmd == "sleep") {
      DWORD ms = 0;
      s >> ms;
      fake.resumeAt = GetTickCount() + ms;
      return;
    } else if (cmd == "wait") {
      std::string path;
      std::getline(s >> std::ws, path);
      int n = MultiByteToWideChar(CP_UTF8, 0, path.c_str(), -1, nullptr, 0);
      fake.waitFor.assign(size_t(n > 0 ? n - 1 : 0), L'\0');
      if (n > 1) MultiByteToWideChar(CP_UTF8, 0, path.c_str(), -1, fake.waitFor.data(), n);
      return;
    } else if (cmd == "packet") {
      Packet p{};
      s >> p.cursor >> p.buttons >> p.x >> p.y >> p.pressure >> p.azimuth >> p.altitude;
      enqueue(p);
    } else if (cmd == "focus") {
      std::string how;
      s >> how;
      focus(how == "on");
      return;  // the window handles the switch before the next packets
    } else if (cmd == "done") {
      log("done");
    }
  }
}

}  // namespace

extern "C" {

BOOL WINAPI DllMain(HINSTANCE self, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    wchar_t path[MAX_PATH];
    DWORD n = GetModuleFileNameW(self, path, MAX_PATH);
    std::wstring p(path, n);
    fake.folder = p.substr(0, p.find_last_of(L"\\/") + 1);
  }
  return TRUE;
}

__declspec(dllexport) UINT WINAPI WTInfoW(UINT category, UINT index, LPVOID out) {
  load();
  auto give = [&](const void* v, UINT n) {
    if (out) std::memcpy(out, v, n);
    return n;
  };
  if (category == 0) return fake.devices > 0 ? 1 : 0;
  if (category == WTI_INTERFACE && index == IFC_NDEVICES) {
    UINT n = UINT(fake.devices);
    return give(&n, sizeof n);
  }
  if (category == WTI_DEFSYSCTX || category == WTI_DEFCONTEXT) {
    LOGCONTEXTW lc{};
    lstrcpynW(lc.lcName, L"Fake", LCNAMELEN);
    lc.lcOptions = category == WTI_DEFSYSCTX ? CXO_SYSTEM : 0;
    lc.lcMsgBase = WT_DEFBASE;
    lc.lcPktData = PK_X | PK_Y | PK_BUTTONS;
    lc.lcInExtX = lc.lcOutExtX = fake.extX;
    lc.lcInExtY = lc.lcOutExtY = fake.extY;
    lc.lcSysOrgX = GetSystemMetrics(SM_XVIRTUALSCREEN);
    lc.lcSysOrgY = GetSystemMetrics(SM_YVIRTUALSCREEN);
    lc.lcSysExtX = GetSystemMetrics(SM_CXVIRTUALSCREEN);
    lc.lcSysExtY = GetSystemMetrics(SM_CYVIRTUALSCREEN);
    return give(&lc, sizeof lc);
  }
  if (category == WTI_DEVICES && fake.devices > 0) {
    if (index == DVC_NPRESSURE) {
      AXIS a{fake.pmin, fake.pmax, 0, 0};
      return give(&a, sizeof a);
    }
    if (index == DVC_X || index == DVC_Y) {
      AXIS a{0, (index == DVC_X ? fake.extX : fake.extY) - 1, 0, 0};
      return give(&a, sizeof a);
    }
    if (index == DVC_ORIENTATION && fake.altMax > 0) {
      AXIS a[3] = {{0, 3599, 0, 0}, {-fake.altMax, fake.altMax, 0, 0}, {0, 3599, 0, 0}};
      return give(a, sizeof a);
    }
    return 0;
  }
  if (category >= WTI_CURSORS && category < WTI_CURSORS + 100 && index == CSR_TYPE)
    for (auto [n, t] : fake.types)
      if (n == category - WTI_CURSORS) return give(&t, sizeof t);
  return 0;
}

__declspec(dllexport) HCTX WINAPI WTOpenW(HWND w, LOGCONTEXTW* lc, BOOL enable) {
  load();
  if (fake.refuse || fake.open || !lc || !w) {
    log("open refused");
    return nullptr;
  }
  fake.open = true;
  fake.window = w;
  fake.ctx = *lc;
  fake.enabled = enable != FALSE;
  fake.queue.clear();
  fake.queueMax = 8;
  log("screen " + std::to_string(lc->lcSysOrgX) + " " + std::to_string(lc->lcSysOrgY) + " " +
      std::to_string(lc->lcSysExtX) + " " + std::to_string(lc->lcSysExtY));
  log("open " + std::to_string(lc->lcPktData) + " " + std::to_string(lc->lcOutExtX) + " " +
      std::to_string(lc->lcOutExtY) + " " + std::to_string(enable));
  // The replay runs in the program's own message loop.
  fake.timer = SetTimer(nullptr, 0, 10, step);
  return handle();
}

__declspec(dllexport) BOOL WINAPI WTClose(HCTX h) {
  if (h != handle() || !fake.open) return FALSE;
  fake.open = false;
  if (fake.timer) KillTimer(nullptr, fake.timer);
  fake.timer = 0;
  log("close");
  return TRUE;
}

__declspec(dllexport) int WINAPI WTPacketsGet(HCTX h, int max, LPVOID out) {
  if (h != handle() || !fake.open) return 0;
  int n = 0;
  auto* bytes = static_cast<uint8_t*>(out);
  while (n < max && !fake.queue.empty()) {
    Packet p = fake.queue.front();
    fake.queue.pop_front();
    size_t size = layout(p, nullptr);
    if (bytes) layout(p, bytes + size_t(n) * size);
    n++;
  }
  return n;
}

__declspec(dllexport) BOOL WINAPI WTPacket(HCTX h, UINT serial, LPVOID out) {
  if (h != handle()) return FALSE;
  while (!fake.queue.empty()) {
    Packet p = fake.queue.front();
    fake.queue.pop_front();
    if (p.serial == serial) {
      if (out) layout(p, static_cast<uint8_t*>(out));
      return TRUE;
    }
  }
  return FALSE;
}

__declspec(dllexport) BOOL WINAPI WTEnable(HCTX h, BOOL on) {
  if (h != handle()) return FALSE;
  fake.enabled = on != FALSE;
  log("enable " + std::to_string(on ? 1 : 0));
  return TRUE;
}

__declspec(dllexport) BOOL WINAPI WTOverlap(HCTX h, BOOL top) {
  if (h != handle()) return FALSE;
  log("overlap " + std::to_string(top ? 1 : 0));
  return TRUE;
}

__declspec(dllexport) BOOL WINAPI WTQueueSizeSet(HCTX h, int n) {
  if (h != handle() || n <= 0 || n > 1000) return FALSE;
  fake.queueMax = size_t(n);
  fake.queue.clear();
  log("queue " + std::to_string(n));
  return TRUE;
}

__declspec(dllexport) int WINAPI WTQueueSizeGet(HCTX h) { return h == handle() ? int(fake.queueMax) : 0; }

}  // extern "C"
