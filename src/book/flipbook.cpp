#include "book/flipbook.h"

#include <algorithm>
#include <vector>

#include "codec/gif_anim.h"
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

  PageWalk walk;
  codec::GifAnimation gif{fw, fh, std::vector<RGBA>(plan9Palette().begin(), plan9Palette().end()), {}, -1};
  // Pages are rebuilt and rendered one after another, a batch at a time
  // (as many as there are workers, within a pixel budget); the batch is
  // then scaled, dithered and compressed side by side.
  const size_t n = book.pages.size(), workers = size_t(std::max(workerCount(), 1));
  std::vector<Image> pages;
  gif.frames.resize(n);
  std::vector<Result<ByteVec>> encoded(n);
  for (size_t first = 0; first < n;) {
    size_t count = 0;
    int64_t pixels = 0;
    while (first + count < n && count < workers && (count == 0 || pixels < kFlipBatchPixels)) {
      activate(int64_t(first + count));
      const Doc& d = engine.doc;
      if (pages.size() <= count) pages.emplace_back();
      if (pages[count].w != d.W || pages[count].h != d.H) pages[count] = Image(int(d.W), int(d.H));
      render(pages[count], 0);
      gif.frames[first + count].delay = int(d.Delay);
      pixels += d.W * d.H;
      count++;
    }
    parallelFor(count, [&](size_t k) {
      Image frame(fw, fh);
      scaleInto(frame, pages[k], IRect{0, 0, fw, fh});
      gif.frames[first + k].index = ditherPlan9(frame);
      encoded[first + k] = codec::encodeGifFrame(gif, first + k);
    });
    first += count;
  }
  pages.clear();
  std::vector<ByteVec> blocks;
  for (auto& e : encoded) {
    if (!e) return e.error();
    blocks.push_back(std::move(*e));
  }
  auto file = codec::joinGifFrames(gif, blocks);
  if (!file) return file.error();
  out.insert(out.end(), file->begin(), file->end());
  return {};
}

}  // namespace tarn
