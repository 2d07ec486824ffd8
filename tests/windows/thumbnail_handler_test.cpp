// tarn-thumbnails.dll loaded as Explorer's COM runtime loads it: its class
// object from DllGetClassObject, the handler initialised with a stream of
// the file and asked for a bitmap. A real project gives its picture; damaged
// files give a failure and no bitmap, and the process goes on.
#include <windows.h>

#include <propsys.h>
#include <shlwapi.h>
#include <thumbcache.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "codec/codec.h"
#include "engine/engine_state.h"
#include "platform/windows/thumbnails/thumbnail_clsid.h"
#include "project/base64.h"
#include "project/capture.h"
#include "project/file_thumbnail.h"
#include "project/pages.h"
#include "project/project_file.h"
#include "project/wide_path.h"
#include "win_fixture.h"

using namespace tarn;

namespace {

using GetClassObject = HRESULT(WINAPI*)(REFCLSID, REFIID, void**);
using CanUnloadNow = HRESULT(WINAPI*)();

struct Dll {
  HMODULE module = nullptr;
  GetClassObject get = nullptr;
  CanUnloadNow canUnload = nullptr;
};

// The DLL beside this program, loaded once.
const Dll& dll() {
  static Dll d = [] {
    Dll out;
    wchar_t self[MAX_PATH];
    DWORD n = GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring path(self, n);
    path = path.substr(0, path.find_last_of(L"\\/") + 1) + L"tarn-thumbnails.dll";
    out.module = LoadLibraryW(path.c_str());
    if (out.module) {
      out.get = reinterpret_cast<GetClassObject>(reinterpret_cast<void*>(GetProcAddress(out.module, "DllGetClassObject")));
      out.canUnload = reinterpret_cast<CanUnloadNow>(reinterpret_cast<void*>(GetProcAddress(out.module, "DllCanUnloadNow")));
    }
    return out;
  }();
  return d;
}

// "" when a equals b, else where they first differ.
std::string difference(const Image& a, const Image& b) {
  if (a.w != b.w || a.h != b.h) return std::to_string(a.w) + "x" + std::to_string(a.h) + " vs " + std::to_string(b.w) + "x" + std::to_string(b.h);
  for (int y = 0; y < a.h; y++)
    for (int x = 0; x < a.w; x++)
      if (a.get(x, y) != b.get(x, y)) {
        RGBA p = a.get(x, y), q = b.get(x, y);
        char t[128];
        std::snprintf(t, sizeof t, "(%d,%d): %d %d %d %d vs %d %d %d %d", x, y, p.R, p.G, p.B, p.A, q.R, q.G, q.B, q.A);
        return t;
      }
  return "";
}

struct Asked {
  HRESULT init = E_FAIL, thumb = E_FAIL;
  bool bitmap = false;
  Image im;
  WTS_ALPHATYPE alpha = WTSAT_UNKNOWN;
};

// The bitmap's pixels in the program's RGBA order, copied out top-down by
// GetDIBits (whichever way its rows are stored).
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

Asked askStream(IStream* stream, UINT cx) {
  Asked a;
  IClassFactory* factory = nullptr;
  EXPECT_EQ(dll().get(kThumbnailHandlerClass, __uuidof(IClassFactory), reinterpret_cast<void**>(&factory)), S_OK);
  if (!factory) return a;
  IInitializeWithStream* init = nullptr;
  EXPECT_EQ(factory->CreateInstance(nullptr, __uuidof(IInitializeWithStream), reinterpret_cast<void**>(&init)), S_OK);
  factory->Release();
  if (!init) return a;
  a.init = init->Initialize(stream, STGM_READ);
  IThumbnailProvider* provider = nullptr;
  EXPECT_EQ(init->QueryInterface(__uuidof(IThumbnailProvider), reinterpret_cast<void**>(&provider)), S_OK);
  init->Release();
  if (!provider) return a;
  HBITMAP bmp = nullptr;
  a.thumb = provider->GetThumbnail(cx, &bmp, &a.alpha);
  provider->Release();
  if (bmp) {
    a.bitmap = true;
    a.im = pixelsOf(bmp);
    DeleteObject(bmp);
  }
  return a;
}

Asked ask(const ByteVec& bytes, UINT cx) {
  IStream* s = SHCreateMemStream(bytes.data(), UINT(bytes.size()));
  if (!s) return Asked{};
  Asked a = askStream(s, cx);
  s->Release();
  return a;
}

// A drawing of two strokes on a 96 x 80 page, as the program saves it.
ByteVec drawnProject() {
  resetEngine();
  resetBook();
  start(96, 80);
  for (int k = 0; k < 2; k++) {
    beginStroke(5, k ? 70 : 5, 1);
    for (int i = 1; i <= 12; i++) addSample(5 + 85.0 * i / 12, k ? 70 - 65.0 * i / 12 : 5 + 65.0 * i / 12, 1);
    endStroke();
  }
  return encodeBook();
}

std::string b64(std::span<const uint8_t> b) {
  std::string s(base64Length(b.size()), '\0');
  base64Encode(b, reinterpret_cast<uint8_t*>(s.data()));
  return s;
}

ByteVec withThumb(const std::string& file, const std::string& from, const std::string& to) {
  std::string s = file;
  size_t at = s.find(from);
  if (at != std::string::npos) s.replace(at, from.size(), to);
  return ByteVec(s.begin(), s.end());
}

struct ThumbnailHandler : ::testing::Test {
  void SetUp() override {
    ASSERT_TRUE(dll().module) << "tarn-thumbnails.dll does not load";
    ASSERT_TRUE(dll().get && dll().canUnload) << "the DLL lacks its COM entry points";
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  }
  void TearDown() override { CoUninitialize(); }
};

}  // namespace

TEST_F(ThumbnailHandler, AProjectFileGivesItsPicture) {
  const ByteVec file = drawnProject();
  auto want = fileThumbnail(file);
  ASSERT_TRUE(want && want->w == 352);
  // From the file on disk, through the shell's file stream.
  wintest::TempDir dir;
  const std::string path = dir.path + "\\dibujo.tarn";
  ASSERT_FALSE(atomicWrite(path, file));
  IStream* stream = nullptr;
  ASSERT_EQ(SHCreateStreamOnFileEx(winPath(path).c_str(), STGM_READ | STGM_SHARE_DENY_NONE, FILE_ATTRIBUTE_NORMAL,
                                   FALSE, nullptr, &stream),
            S_OK);
  Asked a = askStream(stream, 256);
  stream->Release();
  EXPECT_EQ(a.init, S_OK);
  ASSERT_EQ(a.thumb, S_OK);
  ASSERT_TRUE(a.bitmap);
  EXPECT_EQ(a.alpha, WTSAT_RGB);
  EXPECT_EQ(a.im.w, 256);
  EXPECT_EQ(a.im.h, 213);
  EXPECT_EQ(difference(a.im, fitThumbnail(*want, 256)), "");
  // Smaller and larger requests; never enlarged past the stored picture.
  EXPECT_EQ(difference(ask(file, 32).im, fitThumbnail(*want, 32)), "");
  Asked big = ask(file, 1024);
  EXPECT_EQ(big.im.w, 352);
  EXPECT_EQ(difference(big.im, *want), "");
}

TEST_F(ThumbnailHandler, DamagedFilesGiveNoBitmap) {
  const ByteVec good = drawnProject();
  const std::string text(good.begin(), good.end());
  auto parsed = parseBook(good);
  ASSERT_TRUE(parsed);
  const std::string thumb = b64(parsed->page.Thumb.span());
  ByteVec png = *parsed->page.Thumb.ref;
  ByteVec half(png.begin(), png.begin() + png.size() / 2);
  ByteVec scrambled = png;
  for (size_t i = 33; i < scrambled.size(); i += 89) scrambled[i] ^= 0xa5;
  ByteVec hugeHeader = png;
  hugeHeader[16] = hugeHeader[17] = hugeHeader[20] = hugeHeader[21] = 0x7f;  // 2 billion pixels a side
  ByteVec tooLong(kMaxProjectRead + 1, ' ');
  tooLong[0] = '{', tooLong.back() = '}';
  struct Case {
    const char* name;
    ByteVec file;
  } cases[] = {
      {"empty", {}},
      {"not JSON", withThumb("{\"W\":", "", "")},
      {"cut short", ByteVec(good.begin(), good.begin() + good.size() / 2)},
      {"cut after the thumbnail's first bytes", ByteVec(good.begin(), good.begin() + text.find(thumb) + 100)},
      {"thumbnail not base64", withThumb(text, thumb, "@@@@")},
      {"thumbnail half a PNG", withThumb(text, thumb, b64(half))},
      {"thumbnail scrambled", withThumb(text, thumb, b64(scrambled))},
      {"thumbnail claiming a huge size", withThumb(text, thumb, b64(hugeHeader))},
      {"thumbnail a number", withThumb(text, "\"" + thumb + "\"", "12")},
      {"page of an impossible size", withThumb(text, "\"W\":96", "\"W\":99999")},
      {"no thumbnail", withThumb(text, "\"" + thumb + "\"", "null")},
      {"longer than a project may be", std::move(tooLong)},
  };
  for (const Case& c : cases) {
    Asked a = ask(c.file, 256);
    EXPECT_NE(a.thumb, S_OK) << c.name;
    EXPECT_FALSE(a.bitmap) << c.name;
  }
  // Every tenth of the file: a failure each time, and the handler still works.
  for (size_t n = 0; n < good.size(); n += good.size() / 10) EXPECT_FALSE(ask(ByteVec(good.begin(), good.begin() + n), 96).bitmap) << n;
  EXPECT_EQ(ask(good, 96).thumb, S_OK);
}

TEST_F(ThumbnailHandler, ComRulesAndUnloading) {
  void* out = reinterpret_cast<void*>(1);
  EXPECT_EQ(dll().get(__uuidof(IUnknown), __uuidof(IClassFactory), &out), CLASS_E_CLASSNOTAVAILABLE);
  EXPECT_EQ(out, nullptr);
  IClassFactory* factory = nullptr;
  ASSERT_EQ(dll().get(kThumbnailHandlerClass, __uuidof(IClassFactory), reinterpret_cast<void**>(&factory)), S_OK);
  IUnknown* outer = factory;
  IUnknown* made = nullptr;
  EXPECT_EQ(factory->CreateInstance(outer, __uuidof(IUnknown), reinterpret_cast<void**>(&made)), CLASS_E_NOAGGREGATION);
  EXPECT_EQ(factory->CreateInstance(nullptr, __uuidof(IStream), reinterpret_cast<void**>(&made)), E_NOINTERFACE);
  IThumbnailProvider* provider = nullptr;
  ASSERT_EQ(factory->CreateInstance(nullptr, __uuidof(IThumbnailProvider), reinterpret_cast<void**>(&provider)), S_OK);
  factory->Release();
  EXPECT_EQ(dll().canUnload(), S_FALSE);  // an object is alive
  // Asked before any file was given, or for no size: nothing.
  HBITMAP bmp = reinterpret_cast<HBITMAP>(1);
  WTS_ALPHATYPE alpha;
  EXPECT_NE(provider->GetThumbnail(256, &bmp, &alpha), S_OK);
  EXPECT_EQ(bmp, nullptr);
  IInitializeWithStream* init = nullptr;
  ASSERT_EQ(provider->QueryInterface(__uuidof(IInitializeWithStream), reinterpret_cast<void**>(&init)), S_OK);
  EXPECT_EQ(init->Initialize(nullptr, STGM_READ), E_INVALIDARG);
  const ByteVec file = drawnProject();
  IStream* s = SHCreateMemStream(file.data(), UINT(file.size()));
  EXPECT_EQ(init->Initialize(s, STGM_READ), S_OK);
  EXPECT_NE(init->Initialize(s, STGM_READ), S_OK);  // once only
  s->Release();
  EXPECT_EQ(provider->GetThumbnail(0, &bmp, &alpha), E_INVALIDARG);
  EXPECT_EQ(provider->GetThumbnail(64, &bmp, &alpha), S_OK);
  DeleteObject(bmp);
  init->Release();
  EXPECT_EQ(provider->Release(), 0u);
  EXPECT_EQ(dll().canUnload(), S_OK);
}
