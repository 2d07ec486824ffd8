// tarn-thumbnails.dll: the Explorer thumbnail handler for .tarn files, an
// in-process COM server. Explorer (or its thumbnail surrogate) hands it the
// file as a stream; the picture comes from fileThumbnail, which trusts
// nothing in the file. A damaged, oversized or unreadable file gives a
// failure code and no bitmap, never a crash of the process that loaded it.
//
// The objects are plain records with the interfaces' C tables of
// functions (CINTERFACE), one record per object and free functions for
// every method.
#define CINTERFACE
#define COBJMACROS
#define CONST_VTABLE
#include <windows.h>

#include <objbase.h>
#include <propsys.h>
#include <thumbcache.h>

#include <cstddef>
#include <exception>
#include <new>

#include "platform/windows/thumbnails/thumbnail_clsid.h"
#include "project/file_thumbnail.h"
#include "project/project_file.h"

namespace tarn {

namespace {

// {e357fccd-a995-4576-b01f-234630154e96}
constexpr GUID kIThumbnailProvider = {0xe357fccd, 0xa995, 0x4576, {0xb0, 0x1f, 0x23, 0x46, 0x30, 0x15, 0x4e, 0x96}};
// {b824b49d-22ac-4161-ac8a-9916e8fa3f7f}
constexpr GUID kIInitializeWithStream = {0xb824b49d, 0x22ac, 0x4161, {0xac, 0x8a, 0x99, 0x16, 0xe8, 0xfa, 0x3f, 0x7f}};
// {00000000-0000-0000-c000-000000000046}, {00000001-0000-0000-c000-000000000046}
constexpr GUID kIUnknown = {0x00000000, 0x0000, 0x0000, {0xc0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
constexpr GUID kIClassFactory = {0x00000001, 0x0000, 0x0000, {0xc0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

bool same(REFIID a, const GUID& b) { return IsEqualGUID(a, b) != 0; }

// Objects alive and server locks, for DllCanUnloadNow.
LONG liveObjects = 0;
LONG serverLocks = 0;

// ---- the handler: IInitializeWithStream and IThumbnailProvider ----

struct Handler {
  IInitializeWithStream init;  // first: a Handler* is its IUnknown
  IThumbnailProvider thumbs;
  LONG refs;
  bool initialized;
  Image* picture;  // the file's picture, once read; null when it has none
};

Handler* ofInit(IInitializeWithStream* p) { return reinterpret_cast<Handler*>(p); }
Handler* ofThumbs(IThumbnailProvider* p) {
  return reinterpret_cast<Handler*>(reinterpret_cast<char*>(p) - offsetof(Handler, thumbs));
}

HRESULT query(Handler* h, REFIID riid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (same(riid, kIUnknown) || same(riid, kIInitializeWithStream)) *out = &h->init;
  else if (same(riid, kIThumbnailProvider)) *out = &h->thumbs;
  else return E_NOINTERFACE;
  InterlockedIncrement(&h->refs);
  return S_OK;
}

ULONG addRef(Handler* h) { return ULONG(InterlockedIncrement(&h->refs)); }

ULONG release(Handler* h) {
  LONG n = InterlockedDecrement(&h->refs);
  if (n == 0) {
    delete h->picture;
    delete h;
    InterlockedDecrement(&liveObjects);
  }
  return ULONG(n);
}

// The whole stream, at most the project reader's limit; false when it is
// longer or a read fails.
bool readAll(IStream* s, ByteVec& out) {
  constexpr ULONG kChunk = 1 << 20;
  STATSTG st{};
  // Room for the whole stream and the last, empty read: no reallocation.
  if (SUCCEEDED(IStream_Stat(s, &st, STATFLAG_NONAME)) && st.cbSize.QuadPart <= kMaxProjectRead)
    out.reserve(size_t(st.cbSize.QuadPart) + kChunk);
  for (;;) {
    const size_t at = out.size();
    if (at > kMaxProjectRead) return false;
    out.resize(at + kChunk);
    ULONG got = 0;
    HRESULT hr = IStream_Read(s, out.data() + at, kChunk, &got);
    if (FAILED(hr) || got > kChunk) return false;
    out.resize(at + got);
    if (got == 0 || hr == S_FALSE) return out.size() <= kMaxProjectRead;
  }
}

HRESULT STDMETHODCALLTYPE initQuery(IInitializeWithStream* p, REFIID riid, void** out) { return query(ofInit(p), riid, out); }
ULONG STDMETHODCALLTYPE initAddRef(IInitializeWithStream* p) { return addRef(ofInit(p)); }
ULONG STDMETHODCALLTYPE initRelease(IInitializeWithStream* p) { return release(ofInit(p)); }

HRESULT STDMETHODCALLTYPE initialize(IInitializeWithStream* p, IStream* stream, DWORD) {
  Handler* h = ofInit(p);
  if (!stream) return E_INVALIDARG;
  if (h->initialized) return HRESULT_FROM_WIN32(ERROR_ALREADY_INITIALIZED);
  h->initialized = true;
  // The one boundary where the library's allocation failures (a file of many
  // megabytes) are caught: they must not leave this call.
  try {
    ByteVec bytes;
    if (!readAll(stream, bytes)) return E_FAIL;
    Result<Image> im = fileThumbnail(bytes);
    if (!im || im->w == 0) return S_OK;  // GetThumbnail reports it
    h->picture = new Image(std::move(*im));
    return S_OK;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  } catch (const std::exception&) {
    return E_FAIL;
  }
}

HRESULT STDMETHODCALLTYPE thumbsQuery(IThumbnailProvider* p, REFIID riid, void** out) { return query(ofThumbs(p), riid, out); }
ULONG STDMETHODCALLTYPE thumbsAddRef(IThumbnailProvider* p) { return addRef(ofThumbs(p)); }
ULONG STDMETHODCALLTYPE thumbsRelease(IThumbnailProvider* p) { return release(ofThumbs(p)); }

// A top-down 32-bit DIB of the premultiplied picture, in Windows' BGRA order.
HBITMAP bitmapOf(const Image& im, bool& opaque) {
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bi.bmiHeader.biWidth = im.w;
  bi.bmiHeader.biHeight = -im.h;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bmp = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!bmp || !bits) {
    if (bmp) DeleteObject(bmp);
    return nullptr;
  }
  opaque = true;
  const uint8_t* s = im.px.data();
  uint8_t* d = static_cast<uint8_t*>(bits);
  for (size_t i = 0, n = size_t(im.w) * size_t(im.h); i < n; i++, s += 4, d += 4) {
    d[0] = s[2], d[1] = s[1], d[2] = s[0], d[3] = s[3];
    opaque = opaque && s[3] == 255;
  }
  return bmp;
}

HRESULT STDMETHODCALLTYPE getThumbnail(IThumbnailProvider* p, UINT cx, HBITMAP* out, WTS_ALPHATYPE* alpha) {
  Handler* h = ofThumbs(p);
  if (!out) return E_POINTER;
  *out = nullptr;
  if (alpha) *alpha = WTSAT_UNKNOWN;
  if (cx == 0) return E_INVALIDARG;
  if (!h->picture) return E_FAIL;  // not initialized, or the file keeps no picture
  try {
    bool opaque = true;
    HBITMAP bmp = bitmapOf(fitThumbnail(*h->picture, int(cx > 4096 ? 4096 : cx)), opaque);
    if (!bmp) return E_OUTOFMEMORY;
    *out = bmp;
    if (alpha) *alpha = opaque ? WTSAT_RGB : WTSAT_ARGB;
    return S_OK;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  } catch (const std::exception&) {
    return E_FAIL;
  }
}

const IInitializeWithStreamVtbl kInitTable = {initQuery, initAddRef, initRelease, initialize};
const IThumbnailProviderVtbl kThumbsTable = {thumbsQuery, thumbsAddRef, thumbsRelease, getThumbnail};

// ---- the class factory: one static object ----

HRESULT STDMETHODCALLTYPE factoryQuery(IClassFactory* p, REFIID riid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!same(riid, kIUnknown) && !same(riid, kIClassFactory)) return E_NOINTERFACE;
  *out = p;
  return S_OK;
}
ULONG STDMETHODCALLTYPE factoryAddRef(IClassFactory*) { return 2; }
ULONG STDMETHODCALLTYPE factoryRelease(IClassFactory*) { return 1; }

HRESULT STDMETHODCALLTYPE createInstance(IClassFactory*, IUnknown* outer, REFIID riid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (outer) return CLASS_E_NOAGGREGATION;
  Handler* h = new (std::nothrow) Handler{{&kInitTable}, {&kThumbsTable}, 1, false, nullptr};
  if (!h) return E_OUTOFMEMORY;
  InterlockedIncrement(&liveObjects);
  HRESULT hr = query(h, riid, out);
  release(h);
  return hr;
}

HRESULT STDMETHODCALLTYPE lockServer(IClassFactory*, BOOL lock) {
  if (lock) InterlockedIncrement(&serverLocks);
  else InterlockedDecrement(&serverLocks);
  return S_OK;
}

const IClassFactoryVtbl kFactoryTable = {factoryQuery, factoryAddRef, factoryRelease, createInstance, lockServer};
IClassFactory factory = {&kFactoryTable};

}  // namespace

}  // namespace tarn

extern "C" {

STDAPI DllGetClassObject(REFCLSID clsid, REFIID riid, LPVOID* out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!IsEqualGUID(clsid, tarn::kThumbnailHandlerClass)) return CLASS_E_CLASSNOTAVAILABLE;
  return IClassFactory_QueryInterface(&tarn::factory, riid, out);
}

STDAPI DllCanUnloadNow() { return tarn::liveObjects == 0 && tarn::serverLocks == 0 ? S_OK : S_FALSE; }

}  // extern "C"
