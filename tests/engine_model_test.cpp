/*
 * Checks fixed numbers of the engine without drawing anything: how many layers a page size allows,
 * which nibs count as valid, and the state that start() leaves behind.
 */
#include <gtest/gtest.h>

#include "engine/engine_state.h"
#include "engine/model.h"

using namespace tarn;

// The numbers fit a budget of 48 * 1024 * 1024 pixels: 4096 x 4096 leaves 3 layers, while 256 x
// 256 would give 768 and is capped at 256.
TEST(EngineModel, LayerLimit) {
  EXPECT_EQ(maxLayers(4096, 4096), 3);
  EXPECT_EQ(maxLayers(1024, 1024), 48);
  EXPECT_EQ(maxLayers(256, 256), 256);
  EXPECT_EQ(maxLayers(16, 16), 256);
}

TEST(EngineModel, NibValidity) {
  Nib n{.Name = "n", .Width = 10, .Flow = 50, .Spacing = 20, .Flat = 100, .Mid = 50};
  EXPECT_TRUE(valid(n));
  EXPECT_TRUE(valid(std::nullopt));
  struct Case { const char* what; void (*mutate)(Nib&); };
  const Case bad[] = {
      {"tip 4095", [](Nib& m) { m.Tip = Bytes(ByteVec(4095)); }},
      {"mid 0", [](Nib& m) { m.Mid = 0; }},
      {"mid 100", [](Nib& m) { m.Mid = 100; }},
      {"rotation 181", [](Nib& m) { m.Rotation = 181; }},
      {"name 320", [](Nib& m) { m.Name = std::string(320, 'a'); }},
      {"width 0", [](Nib& m) { m.Width = 0; }},
  };
  for (auto& c : bad) {
    // A fresh copy per case, so that only its own change can make the nib invalid.
    Nib m = n;
    c.mutate(m);
    EXPECT_FALSE(valid(m)) << c.what;
  }
  n.Tip = Bytes(ByteVec(4096));
  EXPECT_TRUE(valid(n));
}

TEST(EngineModel, NewPage) {
  resetEngine();
  start(200, 100);
  const Doc& d = engine.doc;
  EXPECT_EQ(d.Count, 3);
  EXPECT_EQ(engine.layer, 2);
  EXPECT_EQ(d.Names[2], "Tinta");
  EXPECT_EQ(d.Paper, (RGBA{238, 233, 221, 255}));
  EXPECT_EQ(d.Delay, 14);
  EXPECT_EQ(d.Date.size(), 10u);
  EXPECT_TRUE(d.Strokes.isNull());
  for (int i = 0; i < kSlots; i++) EXPECT_EQ(d.Order[i], i);
}
