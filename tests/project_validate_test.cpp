/*
 * Checks which pages validate() accepts by taking one valid page, changing a single thing and
 * comparing the message that comes back. The valid page already sits on several limits, so the
 * cases need only step just past them. Strokes are reached by their index in that page, which ties
 * the table to the order in which validPage() lists them. The last two tests look at what
 * validate() rewrites in the page it is given: the layers of a page whose Count is 0, and the part
 * of Order beyond the stack.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "project/project_file.h"
#include "project_fixture.h"

using namespace tarn;
using namespace projtest;

namespace {

// The sides differ, so a check that mixed up width and height would show in the size cases.
constexpr int W = 40, H = 30;

// A valid page: a pen stroke, a fill, a raster stroke and a layer mask.
Doc validPage() {
  // The table changes strokes by index: 0 is the pen stroke, 1 the fill and 2 the raster. A new
  // stroke belongs at the end, or those cases would change the wrong one.
  Doc d = page(W, H);
  d.Mask[1] = png(W, H);
  Stroke fill;
  // A run is X, Y and End, with End one past the last pixel. The first covers the whole top row, 0
  // to 39, and the second is the single pixel at x 5 in the bottom row, 29.
  fill.Runs = Slice<tarn::Run>({{0, 0, W}, {5, H - 1, 6}});
  fill.Layer = 0;
  // Sizes 1 here and 80 on the raster stroke are the two ends of the accepted range. The table
  // tries 0 and 81.
  fill.Size = 1;
  Stroke raster;
  raster.Raster = png(W, H);
  raster.Layer = 1;
  raster.Size = 80;
  // The pen points use both ends of the ranges: 8192 and -8192 for the coordinates, 1 and 0 for V.
  d.Strokes = Slice<Stroke>({penStroke(2, {{8192, -8192, 1}, {0, 0, 0}}), fill, raster});
  return d;
}

// Replaces stroke i of the page (the list is replaced, never changed in place).
void setStroke(Doc& d, size_t i, const std::function<void(Stroke&)>& change) {
  // The strokes are copied out, one is changed and a new list is put in the page. The index is not
  // checked, so it must name an existing stroke.
  std::vector<Stroke> v = d.Strokes.vec();
  change(v[i]);
  d.Strokes = Slice<Stroke>(std::move(v));
}

// The new stroke goes last, so the indexes of the earlier ones still hold.
void addStroke(Doc& d, Stroke s) {
  std::vector<Stroke> v = d.Strokes.vec();
  v.push_back(std::move(s));
  d.Strokes = Slice<Stroke>(std::move(v));
}

}  // namespace

TEST(ProjectValidate, EveryRule) {
  const char* bad = "Proyecto inválido";
  struct Case {
    // The name is printed when a case fails, and the change is applied to a fresh valid page.
    const char* name;
    std::function<void(Doc&)> change;
    const char* want;  // "" for accepted
  };
  // Cases come in pairs where they can, with the last accepted value beside the first refused one,
  // such as Scale 250 and 251. A wrong Mix or Mask is refused on a slot in the stack but accepted
  // on a free one. A Base that cannot be decoded has its own message, unlike the other refusals.
  const Case cases[] = {
      {"valid page", [](Doc&) {}, ""},
      {"PaperType 5", [](Doc& d) { d.PaperType = 5; }, bad},
      {"PaperType -1", [](Doc& d) { d.PaperType = -1; }, bad},
      {"Fx 11", [](Doc& d) { d.Fx = 11; }, bad},
      {"W 15", [](Doc& d) { d.W = 15; }, bad},
      {"H 4097", [](Doc& d) { d.H = 4097; }, bad},
      {"Delay 1", [](Doc& d) { d.Delay = 1; }, bad},
      {"Delay 101", [](Doc& d) { d.Delay = 101; }, bad},
      {"Count over the layer limit", [](Doc& d) { d.Count = 257; }, bad},
      {"Count -1", [](Doc& d) { d.Count = -1; }, bad},
      {"BaseOpacity 101", [](Doc& d) { d.BaseOpacity = 101; }, bad},
      {"slot 5 twice in the stack", [](Doc& d) { d.Order[0] = 5, d.Order[1] = 5; }, bad},
      {"slot 256 in the stack", [](Doc& d) { d.Order[2] = 256; }, bad},
      {"slot -1 in the stack", [](Doc& d) { d.Order[2] = -1; }, bad},
      {"Mix 13 in the stack", [](Doc& d) { d.Mix[2] = 13; }, bad},
      {"Mix 13 on a free slot", [](Doc& d) { d.Mix[9] = 13; }, ""},
      {"Opacity 101", [](Doc& d) { d.Opacity[0] = 101; }, bad},
      {"Opacity -1", [](Doc& d) { d.Opacity[1] = -1; }, bad},
      {"Place X at -W", [](Doc& d) { d.Place[0].X = -W; }, ""},
      {"Place X past W", [](Doc& d) { d.Place[0].X = W + 1; }, bad},
      {"Place Y past -H", [](Doc& d) { d.Place[1].Y = -H - 1; }, bad},
      {"Scale 250", [](Doc& d) { d.Place[2].Scale = 250; }, ""},
      {"Scale 251", [](Doc& d) { d.Place[2].Scale = 251; }, bad},
      {"Mask of the wrong size", [](Doc& d) { d.Mask[1] = png(W, H + 1); }, bad},
      {"Mask that does not decode", [](Doc& d) { d.Mask[2] = Bytes::of(std::string_view("nope")); }, bad},
      {"bad Mask on a free slot", [](Doc& d) { d.Mask[7] = png(2, 2); }, ""},
      {"stroke on a slot outside the stack", [](Doc& d) { setStroke(d, 0, [](Stroke& s) { s.Layer = 5; }); }, bad},
      {"stroke on slot 300", [](Doc& d) { setStroke(d, 0, [](Stroke& s) { s.Layer = 300; }); }, bad},
      {"run with X == End", [](Doc& d) { setStroke(d, 1, [](Stroke& s) { s.Runs = Slice<tarn::Run>({{3, 0, 3}}); }); }, bad},
      {"run with Y == H", [](Doc& d) { setStroke(d, 1, [](Stroke& s) { s.Runs = Slice<tarn::Run>({{0, H, 1}}); }); }, bad},
      {"run with X < 0", [](Doc& d) { setStroke(d, 1, [](Stroke& s) { s.Runs = Slice<tarn::Run>({{-1, 0, 1}}); }); }, bad},
      {"run past W", [](Doc& d) { setStroke(d, 1, [](Stroke& s) { s.Runs = Slice<tarn::Run>({{0, 0, W + 1}}); }); }, bad},
      {"Size 0", [](Doc& d) { setStroke(d, 0, [](Stroke& s) { s.Size = 0; }); }, bad},
      {"Size 81", [](Doc& d) { setStroke(d, 0, [](Stroke& s) { s.Size = 81; }); }, bad},
      {"Wiggle 21", [](Doc& d) { setStroke(d, 0, [](Stroke& s) { s.Wiggle = 21; }); }, bad},
      {"Rough 21", [](Doc& d) { setStroke(d, 0, [](Stroke& s) { s.Rough = 21; }); }, bad},
      {"Wiggle and Rough 20", [](Doc& d) { setStroke(d, 0, [](Stroke& s) { s.Wiggle = s.Rough = 20; }); }, ""},
      {"point |X| 8193", [](Doc& d) { setStroke(d, 0, [](Stroke& s) { s.Points = Slice<P>({{-8193, 0, 0}}); }); }, bad},
      {"point |Y| 8193", [](Doc& d) { setStroke(d, 0, [](Stroke& s) { s.Points = Slice<P>({{0, 8193, 0}}); }); }, bad},
      {"V 1.5", [](Doc& d) { setStroke(d, 0, [](Stroke& s) { s.Points = Slice<P>({{0, 0, 1.5}}); }); }, bad},
      {"V -0.1", [](Doc& d) { setStroke(d, 0, [](Stroke& s) { s.Points = Slice<P>({{0, 0, -0.1}}); }); }, bad},
      {"V NaN", [](Doc& d) { setStroke(d, 0, [](Stroke& s) { s.Points = Slice<P>({{0, 0, std::nan("")}}); }); }, bad},
      {"Raster with Points", [](Doc& d) { setStroke(d, 2, [](Stroke& s) { s.Points = Slice<P>({{1, 1, 1}}); }); }, bad},
      {"Raster with Runs", [](Doc& d) { setStroke(d, 2, [](Stroke& s) { s.Runs = Slice<tarn::Run>({{0, 0, 1}}); }); }, bad},
      {"Raster with empty lists", [](Doc& d) {
         // A raster stroke may carry Points and Runs that are present but empty. Only lists with
         // something in them clash with the raster.
         setStroke(d, 2, [](Stroke& s) { s.Points = Slice<P>::emptyList(), s.Runs = Slice<tarn::Run>::emptyList(); });
       }, ""},
      {"Raster of the wrong size", [](Doc& d) { setStroke(d, 2, [](Stroke& s) { s.Raster = png(W + 1, H); }); }, bad},
      {"Runs and Points", [](Doc& d) { setStroke(d, 1, [](Stroke& s) { s.Points = Slice<P>({{1, 1, 1}}); }); }, bad},
      {"valid Nib", [](Doc& d) { setStroke(d, 0, [](Stroke& s) { s.Nib = goodNib(); }); }, ""},
      {"Nib with Mid 0", [](Doc& d) { setStroke(d, 0, [](Stroke& s) { s.Nib = goodNib(), s.Nib->Mid = 0; }); }, bad},
      {"Nib with a 4095-byte Tip", [](Doc& d) {
         // The nib is assigned first because its Tip is reached through it. The rest of the nib
         // stays good, so the length of the Tip is the only thing wrong.
         setStroke(d, 0, [](Stroke& s) { s.Nib = goodNib(), s.Nib->Tip = Bytes(ByteVec(4095)); });
       }, bad},
      {"Caption of 1024 bytes", [](Doc& d) { setStroke(d, 0, [](Stroke& s) { s.Caption = std::string(1024, 'a'); }); }, ""},
      {"Caption of 1025 bytes", [](Doc& d) { setStroke(d, 0, [](Stroke& s) { s.Caption = std::string(1025, 'a'); }); }, bad},
      {"Lean 90", [](Doc& d) { setStroke(d, 0, [](Stroke& s) { s.Lean = 90; }); }, ""},
      {"Lean 91", [](Doc& d) { setStroke(d, 0, [](Stroke& s) { s.Lean = 91; }); }, bad},
      {"Lean -1", [](Doc& d) { setStroke(d, 0, [](Stroke& s) { s.Lean = -1; }); }, bad},
      {"3 Variants", [](Doc& d) {
         // An empty entry among the variants is allowed, here the middle one.
         setStroke(d, 2, [](Stroke& s) { s.Variants = Slice<Bytes>({png(W, H), Bytes(), png(W, H)}); });
       }, ""},
      {"4 Variants", [](Doc& d) {
         // All four images have the page's size, so it is their number that is refused.
         setStroke(d, 2, [](Stroke& s) { s.Variants = Slice<Bytes>({png(W, H), png(W, H), png(W, H), png(W, H)}); });
       }, bad},
      {"Variant of the wrong size", [](Doc& d) {
         // The wrong image stands between two good ones, so checking only the first or the last
         // would miss it.
         setStroke(d, 2, [](Stroke& s) { s.Variants = Slice<Bytes>({png(W, H), png(1, 1), png(W, H)}); });
       }, bad},
      {"Restrict of the page size", [](Doc& d) { setStroke(d, 0, [](Stroke& s) { s.Restrict = png(W, H); }); }, ""},
      {"Restrict of the wrong size", [](Doc& d) { setStroke(d, 0, [](Stroke& s) { s.Restrict = png(W, 1); }); }, bad},
      {"a later bad stroke", [](Doc& d) { addStroke(d, penStroke(2, {{0, 0, 2}})); }, bad},
      {"Base of another size", [](Doc& d) { d.Base = png(5, 5); }, ""},
      {"Base that does not decode", [](Doc& d) { d.Base = Bytes::of(std::string_view("garbage")); },
       codec::kTooLarge},
      {"Mode, Brush, Seed, names and flags are free", [](Doc& d) {
         // Layer names have no length limit here, unlike a stroke's Caption, which stops at 1024
         // bytes.
         d.Names[0] = std::string(5000, 'x');
         d.Hidden[0] = d.Protect[1] = true;
         setStroke(d, 0, [](Stroke& s) { s.Mode = 99, s.Brush = -7, s.Seed = -1; });
       }, ""},
  };
  for (const Case& c : cases) {
    // A new page for each case keeps one change from leaking into the next, and validate() may
    // itself alter the page.
    Doc d = validPage();
    c.change(d);
    EXPECT_EQ(validate(d).msg, c.want) << c.name;
  }
}

TEST(ProjectValidate, LegacyPageGetsThreeLayers) {
  Doc d = validPage();
  // A Count of 0 marks a page without layer settings of its own, while -1 is refused. The values
  // set below are leftovers that must be replaced. Order[0] = 9 would otherwise leave slot 0,
  // which the fill uses, outside the stack.
  d.Count = 0;
  d.Names[7] = "vieja";
  d.Opacity[4] = 3;
  d.Order[0] = 9;
  d.BaseOpacity = 0;
  // The result is true when it holds an error, so false means the page was accepted.
  ASSERT_FALSE(validate(d));
  EXPECT_EQ(d.Count, 3);
  EXPECT_EQ(d.Names[0], "Boceto");
  EXPECT_EQ(d.Names[1], "Tinta");
  EXPECT_EQ(d.Names[2], "Detalle");
  EXPECT_EQ(d.Names[7], "");
  EXPECT_EQ(d.BaseOpacity, 100);
  // The defaults reach all the slots, not just the three in use, so the 3 left in Opacity[4]
  // becomes 100 as well.
  for (int i = 0; i < kSlots; i++) {
    EXPECT_EQ(d.Order[size_t(i)], i);
    EXPECT_EQ(d.Opacity[size_t(i)], 100);
  }
}

TEST(ProjectValidate, FreePartOfOrderIsRebuilt) {
  Doc d = validPage();
  d.Order[0] = 7;  // stack 7, 1, 2: slot 0 becomes free and strokes leave it
  // The fill was on slot 0, which has just left the stack. Left there, it would have the page
  // refused before the order could be looked at.
  setStroke(d, 1, [](Stroke& s) { s.Layer = 7; });
  // The free part gets 999, which is no slot, and 1, which is already in the stack. Either would
  // be refused within the first three places.
  for (int i = 3; i < kSlots; i++) d.Order[size_t(i)] = i % 2 ? 999 : 1;
  ASSERT_FALSE(validate(d));
  // The stack stays as it is, and the unused slots follow in rising order: 0, then 3 to 6, then 8
  // onwards, since 7 is taken.
  std::vector<int64_t> want = {7, 1, 2, 0, 3, 4, 5, 6};
  for (int i = 8; i < kSlots; i++) want.push_back(i);
  EXPECT_EQ(std::vector<int64_t>(d.Order.begin(), d.Order.end()), want);
}
