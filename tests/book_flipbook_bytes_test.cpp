// The flipbook's bytes stay exactly those of the reference encoder: a book
// of pages of different sizes, papers, delays and strokes, with more pages
// than there are workers, so frames are made out of order on every thread.
#include <gtest/gtest.h>
#include <zlib.h>

#include "book/flipbook.h"
#include "engine/engine_state.h"
#include "engine/workers.h"
#include "project/capture.h"
#include "project/pages.h"
#include "ui/studio.h"
#include "ui_app_fixture.h"

using namespace tarn;

namespace {

struct FlipbookBytes : UiAppTest {
  static void scribble(int page) {
    for (int k = 0; k < 3; k++) {
      engine.tool = (page + k) % 6;
      engine.ink = (page * 3 + k) % 20;
      engine.size = 3 + (page + k) % 9;
      const double x0 = 10 + 13 * k + page, y0 = 20 + 7 * page % 60;
      beginStroke(x0, y0, 0.6);
      for (int i = 1; i <= 12; i++) addSample(x0 + 9 * i, y0 + 5 * i * (k % 2 ? -1 : 1) + 3 * (i % 3), 0.3 + 0.05 * i);
      endStroke();
    }
  }
  static uint32_t flipCrc() {
    ByteVec out;
    EXPECT_FALSE(flip(out));
    return uint32_t(crc32(0, out.data(), uInt(out.size())));
  }
};

TEST_F(FlipbookBytes, TheFileIsTheSameWhateverTheNumberOfWorkers) {
  start(300, 200);
  for (int p = 0; p < 21; p++) {
    if (p > 0) action("nextpage");
    engine.doc.Delay = 3 + p % 7;
    engine.doc.PaperType = p % 5;
    engine.doc.Paper = {uint8_t(255 - p * 3), uint8_t(240 - p), uint8_t(220 + p), 255};
    scribble(p);
  }
  syncPage();
  std::vector<Doc> pages = book.pages.vec();
  pages[4].W = pages[4].H = 150;  // stretched into the frame of the first page
  book.pages = Slice<Doc>(std::move(pages));
  activate(0);
  const uint32_t expected = 2098599592u;  // the file as the encoder wrote it before any speed work
  for (int workers : {1, 3, 0}) {
    setWorkerCount(workers);
    EXPECT_EQ(flipCrc(), expected) << workers << " workers";
  }
  setWorkerCount(0);
}

}  // namespace
