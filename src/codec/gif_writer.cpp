/*
 * Builds an animated GIF in memory through giflib. The calls run begin, then add for each frame,
 * then finish; begin writes the header, colour table and loop extension into the shared State.
 * Each block call encodes its frame in a throwaway file of its own and cuts out the frame's bytes,
 * which add appends unchanged to the output. Closing the giflib handle in finish adds the trailer
 * that ends the file.
 */
#include "codec/gif_writer.h"

#include <gif_lib.h>

#include <cstring>
#include <vector>

namespace tarn::codec {

namespace {
constexpr const char* kGifFailed = "No se pudo escribir el GIF";

// UserData is the ByteVec passed to EGifOpen. Returning n reports a full write; giflib treats a
// shorter count as an error.
int writeBytes(GifFileType* g, const GifByteType* p, int n) {
  auto* out = static_cast<ByteVec*>(g->UserData);
  out->insert(out->end(), p, p + n);
  return n;
}
}  // namespace

struct GifWriter::State {
  ByteVec out;
  GifFileType* gif = nullptr;
  // colors is the caller's palette size, not the padded table size.
  int w = 0, h = 0, colors = 0;
  std::vector<RGBA> palette;
  bool failed = false;
};

namespace {

// The colour table: a power of two in size, the unused tail black.
ColorMapObject* colourMap(std::span<const RGBA> palette) {
  // Five colours give bits = 3 and a table of 8; a single colour still gets a table of 2.
  int bits = 1;
  while ((1 << bits) < int(palette.size())) bits++;
  ColorMapObject* map = GifMakeMapObject(1 << bits, nullptr);
  if (!map) return nullptr;
  std::memset(map->Colors, 0, sizeof(GifColorType) * size_t(1 << bits));
  for (size_t i = 0; i < palette.size(); i++) map->Colors[i] = {palette[i].R, palette[i].G, palette[i].B};
  return map;
}

// The graphic control block and the image of one frame.
int putFrame(GifFileType* gif, int w, int h, int colors, const GifFrame& f) {
  GraphicsControlBlock gcb{};
  gcb.DisposalMode = f.disposal;
  gcb.UserInputFlag = false;
  gcb.DelayTime = f.delay;
  // An index past the real palette counts as none, even inside the padding: with 5 colours, 6 is
  // dropped although the table has 8 entries.
  gcb.TransparentColor = f.transparent >= 0 && f.transparent < colors ? f.transparent : NO_TRANSPARENT_COLOR;
  GifByteType ext[4];
  EGifGCBToExtension(&gcb, ext);
  int ok = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, ext);
  if (ok == GIF_OK) ok = EGifPutImageDesc(gif, 0, 0, w, h, false, nullptr);
  // EGifPutLine wants a mutable row, while the frame's indices are const, so each row is copied
  // first.
  std::vector<GifPixelType> row(static_cast<size_t>(w));
  for (int y = 0; ok == GIF_OK && y < h; y++) {
    std::memcpy(row.data(), f.indices.data() + size_t(y) * size_t(w), row.size());
    ok = EGifPutLine(gif, row.data(), w);
  }
  return ok;
}

}  // namespace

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
  ColorMapObject* map = colourMap(palette);
  if (!map) return kGifFailed;
  // Must precede the screen descriptor, because that call writes the version signature.
  EGifSetGifVersion(s->gif, true);
  int ok = EGifPutScreenDesc(s->gif, w, h, 8, 0, map);
  GifFreeMapObject(map);
  static const uint8_t kLoop[3] = {1, 0, 0};  // repeat forever
  if (ok == GIF_OK) ok = EGifPutExtensionLeader(s->gif, APPLICATION_EXT_FUNC_CODE);
  if (ok == GIF_OK) ok = EGifPutExtensionBlock(s->gif, 11, "NETSCAPE2.0");
  if (ok == GIF_OK) ok = EGifPutExtensionBlock(s->gif, 3, kLoop);
  if (ok == GIF_OK) ok = EGifPutExtensionTrailer(s->gif);
  s->w = w, s->h = h, s->colors = int(palette.size());
  s->palette.assign(palette.begin(), palette.end());
  if (ok != GIF_OK) s->failed = true;
  return s->failed ? Err(kGifFailed) : Err();
}

// Reads only what begin stored and never touches the shared output, so calls can overlap.
Result<ByteVec> GifWriter::block(const GifFrame& f) const {
  if (!s->gif || f.indices.size() != size_t(s->w) * size_t(s->h)) return fail(kGifFailed);
  // A file of this one frame on the same screen and table; the frame's
  // bytes lie between the table and the trailer.
  ByteVec one;
  int err = 0;
  GifFileType* gif = EGifOpen(&one, writeBytes, &err);
  if (!gif) return fail(kGifFailed);
  ColorMapObject* map = colourMap(s->palette);
  EGifSetGifVersion(gif, true);
  int ok = map ? EGifPutScreenDesc(gif, s->w, s->h, 8, 0, map) : GIF_ERROR;
  // Everything written so far is header and table, so the frame starts at this offset.
  const size_t head = one.size();
  if (map) GifFreeMapObject(map);
  if (ok == GIF_OK) ok = putFrame(gif, s->w, s->h, s->colors, f);
  // Closing comes first in the test so that the handle is released even when encoding failed; it
  // also writes the one trailer byte cut off below.
  if (EGifCloseFile(gif, &err) != GIF_OK || ok != GIF_OK || one.size() < head + 1) return fail(kGifFailed);
  return ByteVec(one.begin() + ptrdiff_t(head), one.end() - 1);
}

Err GifWriter::add(const ByteVec& block) {
  if (!s->gif || s->failed) return kGifFailed;
  // giflib has written everything before this frame: the bytes join it.
  s->out.insert(s->out.end(), block.begin(), block.end());
  return {};
}

Result<ByteVec> GifWriter::finish() {
  if (!s->gif) return fail(kGifFailed);
  int err = 0;
  int ok = EGifCloseFile(s->gif, &err);
  // Cleared before the result is checked, so the destructor cannot close the handle again.
  s->gif = nullptr;
  if (ok != GIF_OK || s->failed) return fail(kGifFailed);
  return std::move(s->out);
}

}  // namespace tarn::codec
