#include "book/flipbook.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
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

// Rendered pages waiting to be turned into frames (96 MiB of pixels).
constexpr int64_t kFlipQueuePixels = 24 << 20;

// Rendered pages handed from the interface thread, which rebuilds and
// renders them one after another, to the threads that scale, dither and
// compress them; each thread owns the page it took.
struct PageQueue {
  std::mutex m;
  std::condition_variable cv;
  std::deque<std::pair<size_t, Image>> pages;
  std::vector<Image> spare;  // pages already made into frames, for reuse
  int64_t pixels = 0;
  bool closed = false;

  void push(size_t i, Image im) {
    std::unique_lock lock(m);
    const int64_t px = int64_t(im.w) * im.h;
    cv.wait(lock, [&] { return pages.empty() || pixels + px <= kFlipQueuePixels; });
    pixels += px;
    pages.emplace_back(i, std::move(im));
    cv.notify_all();
  }
  bool pop(size_t& i, Image& im) {
    std::unique_lock lock(m);
    if (!im.px.empty()) spare.push_back(std::move(im));
    cv.wait(lock, [&] { return closed || !pages.empty(); });
    if (pages.empty()) return false;
    i = pages.front().first;
    im = std::move(pages.front().second);
    pages.pop_front();
    pixels -= int64_t(im.w) * im.h;
    cv.notify_all();
    return true;
  }
  // A page image of w x h, reused when one is free (render fills every pixel).
  Image take(int w, int h) {
    std::lock_guard lock(m);
    for (size_t k = 0; k < spare.size(); k++)
      if (spare[k].w == w && spare[k].h == h) {
        Image im = std::move(spare[k]);
        spare.erase(spare.begin() + ptrdiff_t(k));
        return im;
      }
    return Image(w, h);
  }
  void close() {
    std::lock_guard lock(m);
    closed = true;
    cv.notify_all();
  }
};

// Closes the queue when the block that feeds it is left, however it is left
// (an exception from a render included), before the threads are joined:
// declared after them, it goes first.
struct ClosesQueue {
  PageQueue& queue;
  ~ClosesQueue() { queue.close(); }
};

}  // namespace

namespace {

Err flipPages(ByteVec& out) {
  syncPage();
  if (book.pages.size() < 2) return "Crea otra hoja para animar";
  if (book.pages.size() > kFlipMaxPages) return "Máximo 120 hojas en un GIF";
  const Doc& opening = engine.doc;
  const double z = std::min(1.0, double(kFlipMaxSide) / double(std::max(opening.W, opening.H)));
  const int fw = std::max(1, int(double(opening.W) * z)), fh = std::max(1, int(double(opening.H) * z));

  PageWalk walk;
  codec::GifAnimation gif{fw, fh, std::vector<RGBA>(plan9Palette().begin(), plan9Palette().end()), {}, -1};
  const size_t n = book.pages.size();
  gif.frames.resize(n);
  std::vector<Result<ByteVec>> encoded(n);
  // Pages are rebuilt and rendered here while earlier pages are scaled,
  // dithered and compressed beside it, so the frames cost little more than
  // the renders. Each frame is made alone, the same on any thread.
  PageQueue queue;
  Err failed;
  {
    const size_t threads = size_t(std::max(workerCount() - 1, 1));
    std::vector<std::jthread> makers;
    ClosesQueue closing{queue};
    try {
      for (size_t t = 0; t < threads; t++)
        makers.emplace_back([&] {
          size_t i = 0;
          Image page, frame;
          while (queue.pop(i, page)) {
            try {
              if (frame.px.empty()) frame = Image(fw, fh);
              scaleInto(frame, page, IRect{0, 0, fw, fh});
              gif.frames[i].index = ditherPlan9(frame);
              encoded[i] = codec::encodeGifFrame(gif, i);
            } catch (const std::exception&) {  // out of memory: this frame fails alone
              encoded[i] = fail(kFlipNoMemory);
            }
          }
        });
      for (size_t i = 0; i < n; i++) {
        activate(int64_t(i));
        const Doc& d = engine.doc;
        Image page = queue.take(int(d.W), int(d.H));
        render(page, 0);
        gif.frames[i].delay = int(d.Delay);
        queue.push(i, std::move(page));
      }
    } catch (const std::exception&) {  // std::bad_alloc, or a thread that could not start
      failed = kFlipNoMemory;
    }
  }
  if (failed) return failed;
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

}  // namespace

Err flip(ByteVec& out) {
  // Memory may run out anywhere on the way: the export then fails alone.
  try {
    return flipPages(out);
  } catch (const std::exception&) {
    return kFlipNoMemory;
  }
}

}  // namespace tarn
