// The whole `tarn-cli render` process on a project of 8 full-page raster
// layers against ImageMagick's `convert` flattening the same 8 PNGs onto
// the paper colour.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "bench.h"
#include "codec/codec.h"
#include "engine/engine_state.h"
#include "project/project_file.h"
#include "tools/layers.h"

using namespace tarn;
namespace fs = std::filesystem;

namespace {

// A layer of soft blobs over a transparent page: most pixels partly covered.
Image layerPicture(int w, int h, unsigned seed) {
  Image im(w, h);
  std::mt19937 rng(seed);
  for (int b = 0; b < 40; b++) {
    // Centres lie on the page and radii run from 40 to 239, so a blob can cross the edge and the
    // loops below clip it.
    int cx = int(rng() % unsigned(w)), cy = int(rng() % unsigned(h)), r = 40 + int(rng() % 200);
    uint8_t cr = uint8_t(rng()), cg = uint8_t(rng()), cb = uint8_t(rng());
    for (int y = std::max(0, cy - r); y < std::min(h, cy + r); y++)
      for (int x = std::max(0, cx - r); x < std::min(w, cx + r); x++) {
        int d2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
        if (d2 >= r * r) continue;
        // Alpha falls with the squared distance, from 200 at the centre to 1 just inside the rim:
        // with r = 100, a pixel 50 away gets 200 - 50 = 150.
        uint8_t a = uint8_t(200 - 200 * d2 / (r * r));
        // The colours are premultiplied by alpha, so a channel of 255 at alpha 150 is stored as
        // 150.
        im.set(x, y, {uint8_t(cr * a / 255), uint8_t(cg * a / 255), uint8_t(cb * a / 255), a});
      }
  }
  return im;
}

// Each timing covers the shell, process start, file reading and writing. A failing command is
// reported on stderr but its time still counts.
double runs(const std::string& cmd) {
  return bench::seconds([&] {
    if (std::system(cmd.c_str()) != 0) std::fprintf(stderr, "failed: %s\n", cmd.c_str());
  }, 3);
}

const bench::Register renderCli("render_cli", [] {
  // The process id keeps simultaneous runs out of each other's directory.
  fs::path dir = fs::temp_directory_path() / ("tarn-bench-render-" + std::to_string(getpid()));
  fs::create_directories(dir);
  resetEngine();
  start(1080, 1350);
  Doc& d = engine.doc;
  d.Count = 8;
  std::string layers;
  for (int l = 0; l < 8; l++) {
    Image im = layerPicture(1080, 1350, unsigned(l + 1));
    d.Strokes.push_back(rasterStroke(im, l));
    std::string png = (dir / ("layer" + std::to_string(l) + ".png")).string();
    ByteVec bytes = codec::encodePng(im);
    // The temporary stream closes at the end of the statement, so the file is complete before
    // another process reads it.
    std::ofstream(png, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    layers += " " + png;
  }
  ByteVec text = encodeDoc(d);
  std::ofstream(dir / "page.tarn", std::ios::binary).write(reinterpret_cast<const char*>(text.data()), std::streamsize(text.size()));
  // The reference gets the document's paper as an image of its own, so both sides flatten onto the
  // same colour.
  Image paper(1080, 1350);
  for (int y = 0; y < 1350; y++)
    for (int x = 0; x < 1080; x++) paper.set(x, y, d.Paper);
  ByteVec pbytes = codec::encodePng(paper);
  std::ofstream(dir / "paper.png", std::ios::binary).write(reinterpret_cast<const char*>(pbytes.data()), std::streamsize(pbytes.size()));

  // tarn-cli must sit in the same directory as this benchmark's executable, which is found through
  // Linux's /proc.
  std::string cli = (fs::read_symlink("/proc/self/exe").parent_path() / "tarn-cli").string();
  double ours = runs(cli + " render " + (dir / "page.tarn").string() + " " + (dir / "ours.png").string());
  // The paper comes first because -flatten stacks images from the bottom up in argument order.
  double ref = runs("convert " + (dir / "paper.png").string() + layers + " -flatten " + (dir / "theirs.png").string());
  // The inputs can go only now, as both commands read them again on every repeat.
  fs::remove_all(dir);
  bench::reportTime("render: tarn-cli render of 8 full-page raster layers vs convert -flatten, whole process", "s", ours,
                    ref, 0.5);
});

}  // namespace
