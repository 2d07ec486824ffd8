// tarn-thumbcheck FILE SIZE OUT.png: a thumbnail of FILE asked for as
// Explorer asks for one: the handler named under .tarn\ShellEx in the
// registry, created through COM, initialised with a stream of the file. The
// bitmap goes to OUT.png. The installer test runs it after installing
// (the picture must equal tarn-cli's) and after uninstalling (no handler).
//
// Exit status: 0 a thumbnail written; 1 the handler gave none; 3 no handler
// registered; 2 bad usage or a failure of this program.
#include <windows.h>

#include <propsys.h>
#include <shlwapi.h>
#include <thumbcache.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include "codec/codec.h"
#include "project/project_file.h"
#include "project/wide_path.h"

using namespace tarn;

namespace {

// The handler's class for .tarn: the user's classes first, then the
// machine's, as the merged HKEY_CLASSES_ROOT view reads them.
bool handlerClass(CLSID& out) {
  const wchar_t* key = L"Software\\Classes\\.tarn\\ShellEx\\{e357fccd-a995-4576-b01f-234630154e96}";
  for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
    wchar_t text[64];
    DWORD size = sizeof text;
    if (RegGetValueW(root, key, nullptr, RRF_RT_REG_SZ, nullptr, text, &size) == ERROR_SUCCESS)
      return SUCCEEDED(CLSIDFromString(text, &out));
  }
  return false;
}

// The bitmap's pixels in the program's RGBA order, copied out top-down by
// GetDIBits (whichever way its rows are stored).
// What COM does with the class's InprocServer32 entry of the user's classes
// or the machine's: load the DLL and ask its class object for a handler.
// Wine 8's COM reads classes only from HKLM, so a per-user registration is
// followed here as Windows follows it.
HRESULT createFromServerEntry(const CLSID& clsid, IInitializeWithStream** out) {
  wchar_t id[64];
  if (!StringFromGUID2(clsid, id, 64)) return E_FAIL;
  const std::wstring key = std::wstring(L"Software\\Classes\\CLSID\\") + id + L"\\InprocServer32";
  for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
    wchar_t dll[MAX_PATH];
    DWORD size = sizeof dll;
    if (RegGetValueW(root, key.c_str(), nullptr, RRF_RT_REG_SZ, nullptr, dll, &size) != ERROR_SUCCESS) continue;
    HMODULE m = LoadLibraryW(dll);
    if (!m) return HRESULT_FROM_WIN32(GetLastError());
    using GetClassObject = HRESULT(WINAPI*)(REFCLSID, REFIID, void**);
    auto get = reinterpret_cast<GetClassObject>(reinterpret_cast<void*>(GetProcAddress(m, "DllGetClassObject")));
    if (!get) return E_FAIL;
    IClassFactory* factory = nullptr;
    HRESULT hr = get(clsid, __uuidof(IClassFactory), reinterpret_cast<void**>(&factory));
    if (FAILED(hr)) return hr;
    hr = factory->CreateInstance(nullptr, __uuidof(IInitializeWithStream), reinterpret_cast<void**>(out));
    factory->Release();
    std::printf("tarn-thumbcheck: the handler from %ls\\...\\InprocServer32\n", root == HKEY_CURRENT_USER ? L"HKCU" : L"HKLM");
    return hr;
  }
  return REGDB_E_CLASSNOTREG;
}

Image pixelsOf(HBITMAP bmp) {
  BITMAP bm{};
  if (GetObjectW(bmp, sizeof bm, &bm) != sizeof bm || bm.bmBitsPixel != 32) return Image();
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bi.bmiHeader.biWidth = bm.bmWidth;
  bi.bmiHeader.biHeight = -bm.bmHeight;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  Image im(bm.bmWidth, bm.bmHeight);
  HDC dc = GetDC(nullptr);
  int rows = GetDIBits(dc, bmp, 0, UINT(bm.bmHeight), im.px.data(), &bi, DIB_RGB_COLORS);
  ReleaseDC(nullptr, dc);
  if (rows != bm.bmHeight) return Image();
  for (size_t i = 0; i < im.px.size(); i += 4) std::swap(im.px[i], im.px[i + 2]);
  return im;
}

int run(const std::string& file, UINT size, const std::string& out) {
  CLSID clsid;
  if (!handlerClass(clsid)) {
    std::fprintf(stderr, "tarn-thumbcheck: no thumbnail handler is registered for .tarn\n");
    return 3;
  }
  IInitializeWithStream* init = nullptr;
  HRESULT hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, __uuidof(IInitializeWithStream),
                                reinterpret_cast<void**>(&init));
  if (hr == REGDB_E_CLASSNOTREG) hr = createFromServerEntry(clsid, &init);
  if (FAILED(hr)) {
    std::fprintf(stderr, "tarn-thumbcheck: the handler could not be created (0x%08lx)\n", static_cast<unsigned long>(hr));
    return 3;
  }
  IStream* stream = nullptr;
  hr = SHCreateStreamOnFileEx(winPath(file).c_str(), STGM_READ | STGM_SHARE_DENY_WRITE, FILE_ATTRIBUTE_NORMAL, FALSE,
                              nullptr, &stream);
  if (FAILED(hr)) {
    init->Release();
    std::fprintf(stderr, "tarn-thumbcheck: %s cannot be read\n", file.c_str());
    return 2;
  }
  hr = init->Initialize(stream, STGM_READ);
  stream->Release();
  IThumbnailProvider* provider = nullptr;
  if (SUCCEEDED(hr)) hr = init->QueryInterface(__uuidof(IThumbnailProvider), reinterpret_cast<void**>(&provider));
  init->Release();
  HBITMAP bmp = nullptr;
  WTS_ALPHATYPE alpha = WTSAT_UNKNOWN;
  if (SUCCEEDED(hr)) hr = provider->GetThumbnail(size, &bmp, &alpha);
  if (provider) provider->Release();
  if (FAILED(hr) || !bmp) {
    std::printf("tarn-thumbcheck: no thumbnail (0x%08lx)\n", static_cast<unsigned long>(hr));
    return 1;
  }
  Image im = pixelsOf(bmp);
  DeleteObject(bmp);
  std::printf("tarn-thumbcheck: %d x %d, %s\n", im.w, im.h, alpha == WTSAT_RGB ? "opaque" : "with alpha");
  if (im.w == 0 || atomicWrite(out, codec::encodePng(im))) return 2;
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4 || std::atoi(argv[2]) < 1) {
    std::fprintf(stderr, "usage: tarn-thumbcheck FILE SIZE OUT.png\n");
    return 2;
  }
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  int rc = run(argv[1], UINT(std::atoi(argv[2])), argv[3]);
  CoUninitialize();
  return rc;
}
