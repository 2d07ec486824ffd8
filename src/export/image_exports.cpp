/*
 * Produces single-picture, book, archive and document exports as bytes in the caller's buffer. The
 * function other sets the transparent mode for its whole run, hands kinds with their own writer to
 * it, and renders one frame for the plain image formats.
 */
#include "export/image_exports.h"

#include <array>
#include <cstdio>

#include "codec/codec.h"
#include "engine/compose.h"
#include "engine/engine_state.h"
#include "export/frames_gif.h"
#include "export/openraster.h"
#include "export/pdf_book.h"
#include "export/psd_write.h"
#include "export/save_kinds.h"
#include "export/zip_archive.h"
#include "project/pages.h"
#include "project/project_file.h"

namespace tarn {

namespace {

constexpr const char* kKinds[] = {"alpha", "jpg", "bmp", "tif", "psd", "zip", "ora", "pdf", "single", "clearGIF"};

// The transparent render mode for the duration of one export, cleared on
// every way out.
struct TransparentFor {
  // Also switches the mode off when on is false, so a leftover setting can't leak into an opaque
  // export.
  explicit TransparentFor(bool on) { engine.transparent = on; }
  ~TransparentFor() { engine.transparent = false; }
};

Image composite(int f) {
  Image im(int(engine.doc.W), int(engine.doc.H));
  render(im, f);
  return im;
}

// The four animation frames as tarn_01.png .. tarn_04.png.
Err frameZip(ByteVec& b) {
  std::vector<ZipEntry> entries;
  for (int f = 0; f < kFrames; f++) {
    char name[16];
    std::snprintf(name, sizeof name, "tarn_%02d.png", f + 1);
    entries.push_back({name, codec::encodePng(composite(f), codec::PngLevel::standard)});
  }
  auto zip = writeZip(entries);
  if (!zip) return zip.error();
  // Replaces what b held, whereas append adds to it.
  b = std::move(*zip);
  return {};
}

void append(ByteVec& b, ByteVec v) { b.insert(b.end(), v.begin(), v.end()); }

}  // namespace

bool isExportKind(const std::string& kind) {
  for (const char* k : kKinds)
    if (kind == k) return true;
  return false;
}

Err other(ByteVec& b, const std::string& kind, int f) {
  // Must be a named local: an unnamed temporary would clear the mode before anything is rendered.
  TransparentFor mode(kind == "alpha" || kind == "clearGIF");
  if (kind == "clearGIF") return saveGIF(b);
  if (kind == "single") {
    // Runs before encodeDoc reads engine.doc.
    syncPage();
    append(b, encodeDoc(engine.doc));
    return {};
  }
  if (kind == "pdf") return pdfBook(b);
  if (kind == "zip") return frameZip(b);
  // What remains is "ora", and so is a kind missing from kKinds, since isExportKind is not
  // consulted here.
  if (kind != "psd" && kind != "tif" && kind != "bmp" && kind != "jpg" && kind != "alpha") return writeORA(b, f);
  Image im = composite(f);
  if (kind == "psd") {
    psd(b, im);
  } else if (kind == "tif") {
    append(b, codec::encodeTiff(im));
  } else if (kind == "bmp") {
    append(b, codec::encodeBmp(im));
  } else if (kind == "jpg") {
    ByteVec j = codec::encodeJpeg(im, 95);
    // An empty result means the encoder failed; b is still unchanged at this point.
    if (j.empty()) return kJpegFailed;
    append(b, std::move(j));
  } else {
    append(b, codec::encodePng(im, codec::PngLevel::standard));
  }
  return {};
}

}  // namespace tarn
