// The native services the program asks its host for: message boxes, the
// file and colour dialogs, the bitmap clipboard, the system sound, mouse
// capture, key state and the user's local application data folder. Every
// dialog holds `modal` while its own message loop runs.
#include <windows.h>

#include <commdlg.h>
#include <shlobj.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

#include "platform/windows/bridge_windows.h"
#include "project/wide_path.h"
#include "ui/app.h"
#include "ui/clipboard.h"
#include "ui/host.h"
#include "ui/locale.h"

namespace tarn::win {

namespace {

// File name buffer of the file dialogs, in UTF-16 units.
constexpr DWORD kPathUnits = 32768;
constexpr const char* kAnyImage = "*.jpg;*.jpeg;*.png;*.gif;*.bmp;*.tiff;*.tif;*.webp";

// The colour dialog's custom colours, kept for the whole run.
COLORREF custom[16];

// Sets `modal` for the life of a native dialog and puts back what was there.
struct ModalScope {
  bool was = app.modal;
  ModalScope() { app.modal = true; }
  ~ModalScope() { app.modal = was; }
};

int ask(const std::string& text, int flags) {
  ModalScope m;
  return MessageBoxW(hwnd, widen(text).c_str(), kCaption, UINT(flags));
}

std::string choose(const std::string& kind, bool opening) {
  // Kinds are the program's own short ASCII words; anything else asks for nothing.
  if (kind.empty() || !std::all_of(kind.begin(), kind.end(), [](unsigned char c) { return std::isalnum(c); }))
    return "";
  bool any = kind == "base";
  std::string pattern = any ? kAnyImage : "*." + kind;
  std::string upper = kind;
  std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return char(std::toupper(c)); });
  // One filter: display text, pattern, each ended by a NUL, and a closing NUL.
  std::wstring filter = widen(upper + "  (" + pattern + ")");
  filter += L'\0';
  filter += widen(pattern);
  filter += L'\0';
  std::wstring ext = widen(kind);
  std::vector<wchar_t> file(kPathUnits, L'\0');

  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof(ofn);
  ofn.hwndOwner = hwnd;
  ofn.lpstrFilter = filter.c_str();
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = file.data();
  ofn.nMaxFile = kPathUnits;
  // "base" stands for any image: no extension to add to a typed name.
  ofn.lpstrDefExt = any ? nullptr : ext.c_str();
  ofn.Flags = OFN_OVERWRITEPROMPT | OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST | OFN_EXPLORER;
  if (opening) ofn.Flags |= OFN_FILEMUSTEXIST;
  ModalScope m;
  BOOL ok = opening ? GetOpenFileNameW(&ofn) : GetSaveFileNameW(&ofn);
  if (!ok) return "";  // cancelled, or the dialog failed: nothing chosen
  file.back() = L'\0';
  return narrow(file.data());
}

std::optional<RGBA> chooseColor(RGBA initial) {
  CHOOSECOLORW cc{};
  cc.lStructSize = sizeof(cc);
  cc.hwndOwner = hwnd;
  cc.rgbResult = RGB(initial.R, initial.G, initial.B);
  cc.lpCustColors = custom;
  cc.Flags = CC_RGBINIT | CC_FULLOPEN;
  ModalScope m;
  if (!ChooseColorW(&cc)) return std::nullopt;
  return RGBA{GetRValue(cc.rgbResult), GetGValue(cc.rgbResult), GetBValue(cc.rgbResult), 255};
}

// CloseClipboard on every way out once it is open.
struct OpenClipboardScope {
  bool open = OpenClipboard(hwnd) != 0;
  ~OpenClipboardScope() {
    if (open) CloseClipboard();
  }
};

Result<ByteVec> readClipboard(int format) {
  OpenClipboardScope clipboard;
  if (!clipboard.open) return fail(kClipBusy);
  HANDLE data = GetClipboardData(UINT(format));
  if (!data) return ByteVec{};
  SIZE_T size = GlobalSize(data);
  if (size < kClipMinBytes || size > kClipMaxBytes) return ByteVec{};
  const void* p = GlobalLock(data);
  if (!p) return ByteVec{};
  ByteVec bytes(static_cast<const uint8_t*>(p), static_cast<const uint8_t*>(p) + size);
  GlobalUnlock(data);
  return bytes;
}

Err writeClipboard(const ByteVec& dib) {
  OpenClipboardScope clipboard;
  if (!clipboard.open) return Err(kClipBusy);
  HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, dib.size());
  if (!mem) return Err(kClipBusy);
  void* p = GlobalLock(mem);
  if (!p) {
    GlobalFree(mem);
    return Err(kClipBusy);
  }
  std::memcpy(p, dib.data(), dib.size());
  GlobalUnlock(mem);
  // From here on the memory belongs to the clipboard, unless it refuses it.
  if (!EmptyClipboard() || !SetClipboardData(CF_DIBV5, mem)) {
    GlobalFree(mem);
    return Err(kClipBusy);
  }
  return {};
}

void capture(bool on) {
  if (on) SetCapture(hwnd);
  else if (GetCapture() == hwnd) ReleaseCapture();
}

// The language of the user's interface, as its locale name ("en-US").
int interfaceLanguage() {
  wchar_t name[LOCALE_NAME_MAX_LENGTH] = {};
  if (!LCIDToLocaleName(MAKELCID(GetUserDefaultUILanguage(), SORT_DEFAULT), name, LOCALE_NAME_MAX_LENGTH, 0)) return 0;
  return languageOf(narrow(name));
}

// The local (not roaming) application data folder: the caches of one machine.
std::string localAppData() {
  PWSTR path = nullptr;
  std::string dir;
  if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_CREATE, nullptr, &path)) && path)
    dir = narrow(path);
  CoTaskMemFree(path);
  if (dir.empty()) {
    DWORD n = GetEnvironmentVariableW(L"LOCALAPPDATA", nullptr, 0);
    if (n > 1) {
      std::wstring w(n, L'\0');
      n = GetEnvironmentVariableW(L"LOCALAPPDATA", w.data(), n);
      w.resize(n);
      dir = narrow(w);
    }
  }
  return dir;
}

}  // namespace

void installHost() {
  host.ask = ask;
  host.choose = choose;
  host.chooseColor = chooseColor;
  host.readClipboard = readClipboard;
  host.writeClipboard = writeClipboard;
  host.beep = [](int sound) { MessageBeep(UINT(sound)); };
  host.capture = capture;
  host.present = presentNow;
  host.keyDown = [](int vk) { return (GetKeyState(vk) & 0x8000) != 0; };
  host.cacheDir = localAppData();
  host.systemLanguage = interfaceLanguage();
}

}  // namespace tarn::win
