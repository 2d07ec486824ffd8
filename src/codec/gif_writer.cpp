#include "codec/gif_writer.h"

#include <gif_lib.h>

#include <cstring>
#include <vector>

namespace tarn::codec {

namespace {
constexpr const char* kGifFailed = "No se pudo escribir el GIF";

int writeBytes(GifFileType* g, const GifByteType* p, int n) {
  auto* out = static_cast<ByteVec*>(g->UserData);
  out->insert(out->end(), p, p + n);
  return n;
}
}  // namespace

struct GifWriter::State {
  ByteVec out;
  GifFileType* gif = nullptr;
  int w = 0, h = 0, colors = 0;
  bool failed = false;
};

GifWriter::GifWriter() : s(std::make_unique<State>()) {}

GifWriter::~GifWriter() {
  if (s->gif) EGifCloseFile(s->gif, nullptr);
}

Err GifWriter::begin(int w, int h, std::span<const RGBA> palette) {
  if (s->gif || w < 1 || h < 1 || w > 65535 || h > 65535 || palette.empty() || palette.size() > 256)
    return kGifFailed;
  int err = 0;
  s->gif = EGifOpen(&s->out, writeBytes, &err);
  if (!s->gif) return kGifFailed;
  // The table size must be a power of two; the unused tail stays black.
  int bits = 1;
  while ((1 << bits) < int(palette.size())) bits++;
  ColorMapObject* map = GifMakeMapObject(1 << bits, nullptr);
  if (!map) return kGifFailed;
  std::memset(map->Colors, 0, sizeof(GifColorType) * size_t(1 << bits));
  for (size_t i = 0; i < palette.size(); i++) map->Colors[i] = {palette[i].R, palette[i].G, palette[i].B};
  EGifSetGifVersion(s->gif, true);
  int ok = EGifPutScreenDesc(s->gif, w, h, 8, 0, map);
  GifFreeMapObject(map);
  static const uint8_t kLoop[3] = {1, 0, 0};  // repeat forever
  if (ok == GIF_OK) ok = EGifPutExtensionLeader(s->gif, APPLICATION_EXT_FUNC_CODE);
  if (ok == GIF_OK) ok = EGifPutExtensionBlock(s->gif, 11, "NETSCAPE2.0");
  if (ok == GIF_OK) ok = EGifPutExtensionBlock(s->gif, 3, kLoop);
  if (ok == GIF_OK) ok = EGifPutExtensionTrailer(s->gif);
  s->w = w, s->h = h, s->colors = int(palette.size());
  if (ok != GIF_OK) s->failed = true;
  return s->failed ? Err(kGifFailed) : Err();
}

Err GifWriter::frame(const GifFrame& f) {
  if (!s->gif || s->failed || f.indices.size() != size_t(s->w) * size_t(s->h)) return kGifFailed;
  GraphicsControlBlock gcb{};
  gcb.DisposalMode = f.disposal;
  gcb.UserInputFlag = false;
  gcb.DelayTime = f.delay;
  gcb.TransparentColor = f.transparent >= 0 && f.transparent < s->colors ? f.transparent : NO_TRANSPARENT_COLOR;
  GifByteType ext[4];
  EGifGCBToExtension(&gcb, ext);
  int ok = EGifPutExtension(s->gif, GRAPHICS_EXT_FUNC_CODE, 4, ext);
  if (ok == GIF_OK) ok = EGifPutImageDesc(s->gif, 0, 0, s->w, s->h, false, nullptr);
  std::vector<GifPixelType> row(size_t(s->w));
  for (int y = 0; ok == GIF_OK && y < s->h; y++) {
    std::memcpy(row.data(), f.indices.data() + size_t(y) * size_t(s->w), row.size());
    ok = EGifPutLine(s->gif, row.data(), s->w);
  }
  if (ok != GIF_OK) s->failed = true;
  return s->failed ? Err(kGifFailed) : Err();
}

Result<ByteVec> GifWriter::finish() {
  if (!s->gif) return fail(kGifFailed);
  int err = 0;
  int ok = EGifCloseFile(s->gif, &err);
  s->gif = nullptr;
  if (ok != GIF_OK || s->failed) return fail(kGifFailed);
  return std::move(s->out);
}

}  // namespace tarn::codec
