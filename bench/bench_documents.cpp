// The document exports and the layered import against the work they cannot
// avoid: the PDF of a book against replaying, rendering and encoding its
// pages,
// the OpenRaster export against encoding its layer PNGs one after another
// with libpng's defaults, and the PSD import against ImageMagick reading
// the same file.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "bench.h"
#include "cold_replay.h"
#include "codec/codec.h"
#include "engine/compose.h"
#include "engine/engine_state.h"
#include "engine/history_state.h"
#include "engine/replay.h"
#include "export/image_exports.h"
#include "export/pdf_book.h"
#include "export/psd_import.h"
#include "project/pages.h"
#include "tools/layers.h"

namespace {

namespace fs = std::filesystem;

uint32_t seed = 2024;
double rnd() {
  seed = seed * 1664525u + 1013904223u;
  return (seed >> 8) / double(1 << 24);
}

// n pen strokes of 60 samples each, wandering over slot l of a w x h page.
void scribble(tarn::Doc& d, int64_t l, int n) {
  for (int k = 0; k < n; k++) {
    tarn::Stroke s;
    s.Layer = l;
    s.Size = 2 + int(rnd() * 12);
    s.Ink = {uint8_t(rnd() * 255), uint8_t(rnd() * 255), 90, 255};
    s.Seed = k + 1;
    s.Wiggle = k % 3;
    std::vector<tarn::P> pts;
    double x = rnd() * double(d.W), y = rnd() * double(d.H);
    for (int i = 0; i < 60; i++) {
      x += (rnd() - 0.5) * 30;
      y += (rnd() - 0.5) * 30;
      pts.push_back({x, y, 0.4 + rnd() * 0.6});
    }
    s.Points = tarn::Slice<tarn::P>(std::move(pts));
    d.Strokes.push_back(std::move(s));
  }
}

// A picture with a drawing-like spread of opaque and clear areas.
tarn::Image blobs(int w, int h) {
  tarn::Image im(w, h);
  for (int b = 0; b < 40; b++) {
    int cx = int(rnd() * w), cy = int(rnd() * h), r = 20 + int(rnd() * 120);
    tarn::RGBA c{uint8_t(rnd() * 255), uint8_t(rnd() * 255), uint8_t(rnd() * 255), uint8_t(128 + rnd() * 127)};
    for (int y = std::max(0, cy - r); y < std::min(h, cy + r); y++)
      for (int x = std::max(0, cx - r); x < std::min(w, cx + r); x++)
        if ((x - cx) * (x - cx) + (y - cy) * (y - cy) < r * r)
          im.set(x, y, {uint8_t(c.R * c.A / 255), uint8_t(c.G * c.A / 255), uint8_t(c.B * c.A / 255), c.A});
  }
  return im;
}

bench::Register pdf("pdf", [] {
  tarn::resetEngine();
  tarn::resetBook();
  std::vector<tarn::Doc> pages;
  for (int i = 0; i < 10; i++) {
    tarn::start(1080, 1350);
    for (int64_t l = 0; l < 3; l++) scribble(tarn::engine.doc, l, 20);
    pages.push_back(tarn::engine.doc);
  }
  tarn::book.pages = tarn::Slice<tarn::Doc>(std::move(pages));
  tarn::book.notebook = true;
  tarn::activate(0);
  const std::vector<tarn::Doc> stored = tarn::book.pages.vec();
  size_t bytes = 0;
  double ours = bench::seconds([&] {
    tarn::ByteVec b;
    tarn::pdfBook(b);
    bytes = b.size();
  }, 3);
  // Each page's layer images are derived data: its strokes replayed, then
  // the page rendered and encoded.
  double reference = bench::seconds([&] {
    for (const tarn::Doc& d : stored) {
      tarn::engine.doc = d;
      bench::coldReplay();
      tarn::Image im(int(d.W), int(d.H));
      tarn::render(im, 0);
      bytes += tarn::codec::encodeJpeg(im, 96).size();
    }
  }, 3);
  tarn::activate(0);
  bench::reportTime("pdf of a 10-page book vs its replays, renders and JPEG encodes", "s", ours, reference, 1.3);
});

bench::Register ora("ora", [] {
  tarn::resetEngine();
  tarn::resetBook();
  tarn::start(1080, 1350);
  std::vector<tarn::Image> pictures;
  tarn::Doc& d = tarn::engine.doc;
  d.Count = 12;
  for (int64_t l = 0; l < 12; l++) {
    pictures.push_back(blobs(1080, 1350));
    d.Strokes.push_back(tarn::rasterStroke(pictures.back(), l));
  }
  tarn::replayAll();
  double ours = bench::seconds([&] {
    tarn::ByteVec b;
    tarn::other(b, "ora", 0);
  }, 3);
  double reference = bench::seconds([&] {
    for (const tarn::Image& im : pictures) (void)tarn::codec::encodePng(im, tarn::codec::PngLevel::standard);
  }, 3);
  bench::reportTime("ora export of 12 layers vs their PNGs one by one (libpng defaults)", "s", ours, reference, 0.5);
});

bench::Register psdImport("psd", [] {
  if (std::system("command -v convert >/dev/null 2>&1") != 0) {
    std::fprintf(stderr, "psd: ImageMagick (convert) is not installed; skipped\n");
    return;
  }
  const fs::path dir = fs::temp_directory_path() / ("tarn-bench-psd-" + std::to_string(getpid()));
  fs::create_directories(dir);
  // The composite first, then the 12 layers, as ImageMagick writes layers.
  std::string cmd = "convert";
  for (int i = 0; i <= 12; i++) {
    const fs::path p = dir / ("l" + std::to_string(i) + ".png");
    tarn::ByteVec png = tarn::codec::encodePng(blobs(2048, 2048));
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    cmd += " " + p.string();
  }
  const fs::path file = dir / "layers.psd";
  cmd += " -type TrueColorAlpha " + file.string();
  if (std::system(cmd.c_str()) != 0) return;
  std::ifstream f(file, std::ios::binary);
  const tarn::ByteVec bytes{std::istreambuf_iterator<char>(f), {}};
  double ours = bench::seconds([&] {
    if (!tarn::parsePSD(bytes)) std::fprintf(stderr, "psd: the import refused the file\n");
  }, 3);
  const std::string read = "convert " + file.string() + " null: 2>/dev/null";
  double reference = bench::seconds([&] { (void)std::system(read.c_str()); }, 3);
  fs::remove_all(dir);
  bench::reportTime("psd import of 12 layers at 2048x2048 vs ImageMagick reading it", "s", ours, reference, 1.0);
});

}  // namespace
