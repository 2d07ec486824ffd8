// A save that reports success opens again: the current layer is always one
// of the page's layers, and a project that opening would refuse is refused
// by the save, with the old file left as it was.
#include <gtest/gtest.h>

#include "engine_fixture.h"
#include "export/save_kinds.h"
#include "project/project_file.h"
#include "project_fixture.h"
#include "tools/layers.h"

using namespace tarn;
using namespace projtest;

namespace {

struct SaveReopens : EngineTest {
  TempDir dir;
  // The first slot the page does not use.
  static int64_t freeSlot() { return engine.doc.Order[size_t(engine.doc.Count)]; }
};

}  // namespace

TEST_F(SaveReopens, OnlyALayerOfTheStackBecomesCurrent) {
  manage("add");
  const int64_t added = engine.layer;
  undo();  // the added slot leaves the stack
  const int64_t current = engine.layer;
  struct Case {
    int64_t slot;
    bool taken;
  };
  const Case cases[] = {{-1, false},        {kSlots, false},  {added, false},
                        {freeSlot(), false}, {engine.doc.Order[0], true}, {current, true}};
  for (const Case& c : cases) {
    engine.layer = current;
    EXPECT_EQ(selectLayer(c.slot), c.taken) << "slot " << c.slot;
    EXPECT_EQ(engine.layer, c.taken ? c.slot : current) << "slot " << c.slot;
  }
}

TEST_F(SaveReopens, NoStrokeStartsOnALayerOutsideTheStack) {
  engine.layer = freeSlot();  // as a stale row used to set it
  EXPECT_FALSE(beginStroke(10, 10, 1));
  addSample(30, 30, 1);
  endStroke();
  EXPECT_TRUE(engine.doc.Strokes.empty());
  EXPECT_TRUE(hist.history.empty());
  engine.layer = engine.doc.Order[2];
  EXPECT_TRUE(beginStroke(10, 10, 1));
  endStroke();
  EXPECT_EQ(engine.doc.Strokes.size(), 1u);
}

TEST_F(SaveReopens, ASaveThatWouldNotOpenIsRefusedAndTheOldFileStays) {
  const std::string path = dir.file("keep.tarn");
  line(10, 10, 60, 40);
  ASSERT_FALSE(save(path, "tarn", 0));
  const std::string old = readText(path);
  ASSERT_FALSE(checkProject(span(old)));

  struct Fault {
    const char* what;
    void (*spoil)(Doc&);
    const char* message;  // what opening the file would say
  };
  const Fault faults[] = {
      {"a stroke on a layer outside the stack", [](Doc& d) { d.Strokes.push_back(penStroke(d.Order[d.Count], {{5, 5, 1}})); }, "Proyecto inválido"},
      {"a base image that does not decode", [](Doc& d) { d.Base = Bytes(ByteVec{1, 2, 3, 4}); }, "Imagen demasiado grande o dañada"},
      {"a layer mask of another size", [](Doc& d) { d.Mask[size_t(d.Order[0])] = png(3, 3); }, "Proyecto inválido"},
      {"an opacity out of range", [](Doc& d) { d.Opacity[size_t(d.Order[1])] = 101; }, "Proyecto inválido"},
  };
  for (const char* kind : {"tarn", "single"}) {
    for (const Fault& f : faults) {
      const Doc kept = engine.doc;
      f.spoil(engine.doc);
      EXPECT_EQ(save(path, kind, 0).msg, f.message) << kind << ": " << f.what;
      EXPECT_EQ(readText(path), old) << kind << ": " << f.what;
      EXPECT_EQ(dir.temporaries(), 0) << kind << ": " << f.what;
      engine.doc = kept;
    }
  }
  // Put right, the page saves and opens again.
  ASSERT_FALSE(save(path, "tarn", 0));
  EXPECT_FALSE(load(path, false));
  EXPECT_EQ(engine.doc.Strokes.size(), 1u);
}
