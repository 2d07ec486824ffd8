// A long rebuild shows its progress as a bar in the status line, shown at
// once from inside the rebuild, and leaves no bar behind.
#include <gtest/gtest.h>

#include "engine/replay.h"
#include "ui/kit.h"
#include "ui/rebuild_progress.h"
#include "ui/screen.h"
#include "ui_reset.h"

using namespace tarn;

TEST(UiRebuildProgress, LongRebuildsDrawABarInTheStatusLine) {
  tarn::testing::resetInterface();
  renderUI();
  // Enough dabs for several chunks of work.
  std::vector<Stroke> strokes;
  for (int i = 0; i < 400; i++) {
    Stroke s;
    s.Layer = i % 3;
    s.Size = 2;
    s.Ink = {10, 20, 30, 255};
    std::vector<P> pts;
    for (int k = 0; k < 600; k++) pts.push_back({50 + k * 1.5, 40 + i * 3.0, 0.5});
    s.Points = Slice<P>(std::move(pts));
    strokes.push_back(std::move(s));
  }
  engine.doc.Strokes = Slice<Stroke>(std::move(strokes));
  std::vector<double> shown;
  int barPixels = 0;
  host.present = [&] {
    shown.push_back(screen.rebuilding);
    const int y = kit.sh - 12;
    for (int x = 0; x < kit.sw / 4; x++) barPixels += kit.screen.get(x, y) == lilac;
  };
  showRebuildProgress(0);
  replayAll();
  ASSERT_FALSE(shown.empty());
  for (double d : shown) {
    EXPECT_GT(d, 0);
    EXPECT_LT(d, 1);
  }
  EXPECT_GT(barPixels, 0);
  EXPECT_EQ(screen.rebuilding, -1);
  // Quick rebuilds show nothing.
  shown.clear();
  showRebuildProgress(kProgressAfter);
  engine.doc.Strokes = Slice<Stroke>({engine.doc.Strokes[0]});
  replayAll();
  EXPECT_TRUE(shown.empty());
  setReplayProgress(nullptr);
}
