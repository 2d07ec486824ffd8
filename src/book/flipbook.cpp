#include "book/flipbook.h"

#include <algorithm>
#include <vector>

#include "codec/gif_writer.h"
#include "engine/compose.h"
#include "engine/dither.h"
#include "engine/raster.h"
#include "engine/workers.h"
#include "project/page_walk.h"
#include "project/pages.h"

namespace tarn {

namespace {
// Rendered pages held at once while a batch is dithered (96 MiB of pixels).
constexpr int64_t kFlipBatchPixels = 24 << 20;
}  // namespace

Err flip(ByteVec& out) {
  syncPage();
  if (book.pages.size() < 2) return "Crea otra hoja para animar";
  if (book.pages.size() > kFlipMaxPages) return "Máximo 120 hojas en un GIF";
  const Doc& opening = engine.doc;
  const double z = std::min(1.0, double(kFlipMaxSide) / double(std::max(opening.W, opening.H)));
  const int fw = std::max(1, int(double(opening.W) * z)), fh = std::max(1, int(double(opening.H) * z));

  codec::GifWriter gif;
  PageWalk walk;
  Err err = gif.begin(fw, fh, plan9Palette());
  // Pages are rebuilt and rendered one after another, a batch at a time
  // (as many as there are workers, within a pixel budget); the batch is
  // then scaled, dithered and compressed side by side and written in book
  // order.
  const size_t n = book.pages.size(), workers = size_t(std::max(workerCount(), 1));
  std::vector<Image> pages;
  std::vector<Result<ByteVec>> blocks(std::min(workers, n));
  std::vector<int> delays(blocks.size());
  for (size_t first = 0; !err && first < n;) {
    size_t count = 0;
    int64_t pixels = 0;
    while (first + count < n && count < workers && (count == 0 || pixels < kFlipBatchPixels)) {
      activate(int64_t(first + count));
      const Doc& d = engine.doc;
      if (pages.size() <= count) pages.emplace_back();
      if (pages[count].w != d.W || pages[count].h != d.H) pages[count] = Image(int(d.W), int(d.H));
      render(pages[count], 0);
      delays[count] = int(d.Delay);
      pixels += d.W * d.H;
      count++;
    }
    parallelFor(count, [&](size_t k) {
      Image frame(fw, fh);
      scaleInto(frame, pages[k], IRect{0, 0, fw, fh});
      blocks[k] = gif.block({ditherPlan9(frame), delays[k], 0, -1});
    });
    for (size_t k = 0; !err && k < count; k++) err = blocks[k] ? gif.add(*blocks[k]) : blocks[k].error();
    first += count;
  }
  if (err) return err;
  auto file = gif.finish();
  if (!file) return file.error();
  out.insert(out.end(), file->begin(), file->end());
  return {};
}

}  // namespace tarn
