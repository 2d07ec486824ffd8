// Captions: placing, editing, drawing in replay, and the text commands.
#include "tools_fixture.h"

#include <thread>

#include "engine/caption.h"
#include "project/history.h"
#include "project/project_file.h"
#include "tools/text.h"
#include "ui/kit.h"
#include "ui/menus.h"
#include "ui/studio.h"
#include "ui/text_ui.h"
#include "ui/ui_state.h"

using namespace tarn;

namespace {

constexpr RGBA red{200, 0, 0, 255};

// Runs on a 240 x 160 page, large enough for a few words, and clears the popup and the prompt,
// which are globals that outlive a single test.
struct ToolsText : ToolsTest {
  void SetUp() override {
    ToolsTest::SetUp();
    start(240, 160);
    kit.popup.clear();
    menus.prompt = Prompt{};
  }
  Doc& d() { return engine.doc; }
  // The bounding box of the pixels of slot l that are not transparent.
  static IRect inked(int64_t l) {
    // Starts inside out and is returned like that when the slot has no image or no ink. The right
    // edge is then -1, so a check that it lies beyond some x fails for a missing caption.
    IRect r{1 << 30, 1 << 30, -1, -1};
    const ImageRef& f = engine.layers[size_t(l)][0];
    if (!f) return r;
    for (int y = 0; y < f->h; y++)
      for (int x = 0; x < f->w; x++)
        if (f->at(x, y)[3]) r = {std::min(r.x0, x), std::min(r.y0, y), std::max(r.x1, x + 1), std::max(r.y1, y + 1)};
    return r;
  }
};

}  // namespace

TEST_F(ToolsText, PlacingTextMakesANamedLayerWithOneCaptionAndOneCheckpoint) {
  engine.ink = 3;
  engine.textSize = 24;
  const int64_t below = engine.layer;
  // The fractions are dropped and not rounded, so 20.7 gives anchor x 20.
  const size_t cps = checkpointsOf([] { placeText("Hola", 20.7, 30.2, "T · Hola"); });
  EXPECT_EQ(cps, 1u);
  ASSERT_EQ(d().Count, 4);
  const int64_t l = engine.layer;
  EXPECT_NE(l, below);
  EXPECT_EQ(d().Order[3], l);  // directly above the layer that was current
  EXPECT_EQ(d().Names[size_t(l)], "T · Hola");
  ASSERT_EQ(d().Strokes.size(), 1u);
  const Stroke& s = d().Strokes[0];
  EXPECT_EQ(s.Caption, "Hola");
  EXPECT_EQ(s.Pt, 24);
  EXPECT_EQ(s.Anchor, (Point{20, 30}));
  EXPECT_EQ(s.Ink, engine.colors[3]);
  EXPECT_EQ(s.Layer, l);
  // From here on, the fields a drawn line would use: a caption has no points, nib or seed, as its
  // look follows from text, size, anchor and ink alone.
  EXPECT_EQ(s.Size, 1);
  EXPECT_TRUE(s.Points.empty());
  EXPECT_FALSE(s.Nib.has_value());
  EXPECT_EQ(s.Seed, 0);
  // Drawn below and right of the anchor, in the ink.
  const IRect r = inked(l);
  // The anchor is the top left corner of the text. The 8 px below 30 + 24 leave room for parts
  // under the baseline, and x 60 requires the four letters to be at least 40 px wide together.
  EXPECT_GE(r.x0, 20);
  EXPECT_GE(r.y0, 30);
  EXPECT_LE(r.y1, 30 + 24 + 8);
  EXPECT_GT(r.x1, 60);
  expectReplayed();
  // One step removes the layer and its caption together, as they share one checkpoint.
  undo();
  EXPECT_EQ(d().Count, 3);
  EXPECT_TRUE(d().Strokes.empty());
}

TEST_F(ToolsText, EmptyTextAndTheLayerLimitChangeNothing) {
  EXPECT_EQ(checkpointsOf([] { placeText("", 5, 5, "T · "); }), 0u);
  start(4096, 4096);  // three layers are the most a page this large may hold
  ASSERT_EQ(d().Count, maxLayers());
  engine.message.clear();
  EXPECT_EQ(checkpointsOf([] { placeText("Hola", 5, 5, "T · Hola"); }), 0u);
  EXPECT_TRUE(d().Strokes.empty());
  // At the layer limit placing text is silent, whereas paste reports the limit in engine.message.
  EXPECT_EQ(engine.message, "");
}

TEST_F(ToolsText, FaceSizeIsClampedButTheBaselineKeepsThePt) {
  struct Case {
    int64_t pt;
    int size;
  } cases[] = {{3, 6}, {6, 6}, {7, 7}, {32, 32}, {192, 192}, {500, 192}};
  // The face is limited to 6 to 192 px; the stroke itself keeps the requested Pt, which the
  // baseline below still uses.
  for (const Case& c : cases) EXPECT_EQ(captionSize(c.pt), c.size) << c.pt;
  // "x" sits on the baseline: its lowest row lies just above Anchor.Y + Pt.
  for (int64_t pt : {3, 40, 500}) {
    Stroke s;
    s.Caption = "x";
    s.Pt = pt;
    s.Anchor = {10, 20};
    // "x" has no part under the baseline, so its lower edge shows where that lies: for Pt 500 near
    // y 520, although the face is only 192 px.
    const CaptionCoverage c = rasterCaption(s);
    ASSERT_EQ(c.glyphs.size(), 1u) << pt;
    const CaptionGlyph& g = c.glyphs[0];
    EXPECT_NEAR(g.y + g.h, 20 + pt, 1) << pt;
    // For Pt 500 this expects about 106 px, give or take 30. A face that was not limited would
    // give about 275 and fail.
    EXPECT_NEAR(g.h, captionSize(pt) * 0.55, captionSize(pt) * 0.15 + 1) << pt;  // the x-height of the face size
  }
}

TEST_F(ToolsText, OneKanaPutsTheWholeCaptionInTheJapaneseFace) {
  EXPECT_FALSE(needsJP("Hola, мир — ½"));
  // The switch happens at U+3000: the code point just before it stays in the sans face, the
  // ideographic space itself does not.
  EXPECT_FALSE(needsJP("\xE2\xBF\xBF"));  // U+2FFF
  EXPECT_TRUE(needsJP("A\xE3\x80\x80"));  // U+3000
  EXPECT_TRUE(needsJP("Aア"));
  Stroke latin, mixed;
  latin.Caption = "A";
  mixed.Caption = "Aア";
  latin.Pt = mixed.Pt = 40;
  const CaptionCoverage a = rasterCaption(latin), b = rasterCaption(mixed);
  ASSERT_EQ(a.glyphs.size(), 1u);
  ASSERT_EQ(b.glyphs.size(), 2u);
  // The coverage of the glyphs is stored one after another, so the first w * h bytes belong to the
  // A and can be compared with the A drawn alone.
  const std::vector<uint8_t> first(b.cov.begin(), b.cov.begin() + b.glyphs[0].w * b.glyphs[0].h);
  EXPECT_FALSE(first == a.cov) << "the A of a caption with kana is not the sans A";
}

TEST_F(ToolsText, EditingTakesTheCurrentInkAndSizeAndEditsTheLastCaption) {
  engine.textSize = 20;
  placeText("uno", 4, 4, "T · uno");
  const int64_t l = engine.layer;
  Stroke second;
  second = d().Strokes[0];
  second.Caption = "dos";
  second.Anchor = {4, 60};
  d().Strokes.push_back(second);
  // Added by hand, so it has to be both recorded and painted; otherwise the layer image would not
  // match its strokes in the replay check below.
  paint(second);
  ASSERT_EQ(lastCaption(), 1);
  engine.ink = 5;
  engine.textSize = 30;
  // Only the last caption changes. It takes its ink and size from the current settings, keeps its
  // anchor, and the layer gets the new name.
  const size_t cps = checkpointsOf([] { editCaption(lastCaption(), "tres", "T · tres"); });
  EXPECT_EQ(cps, 1u);
  EXPECT_EQ(d().Strokes[0].Caption, "uno");
  EXPECT_EQ(d().Strokes[1].Caption, "tres");
  EXPECT_EQ(d().Strokes[1].Pt, 30);
  EXPECT_EQ(d().Strokes[1].Ink, engine.colors[5]);
  EXPECT_EQ(d().Strokes[1].Anchor, (Point{4, 60}));
  EXPECT_EQ(d().Names[size_t(l)], "T · tres");
  expectReplayed();
  // The same words re-ink and resize too; an empty text changes nothing.
  engine.ink = 6;
  editCaption(1, "tres", "T · tres");
  EXPECT_EQ(d().Strokes[1].Ink, engine.colors[6]);
  EXPECT_EQ(checkpointsOf([] { editCaption(1, "", "T · "); }), 0u);
  EXPECT_EQ(d().Strokes[1].Caption, "tres");
}

TEST_F(ToolsText, TextCommandsArmThePressAndOpenThePrompt) {
  engine.message.clear();
  kit.popup = "select";
  // Without a caption to edit the command still counts as handled: it closes the popup and
  // explains itself, but opens no prompt.
  EXPECT_EQ(checkpointsOf([] { EXPECT_TRUE(textCommand("editText")); }), 0u);
  EXPECT_EQ(engine.message, "Elige una capa de texto");
  EXPECT_EQ(kit.popup, "");
  EXPECT_FALSE(menus.prompt.submit);

  ASSERT_TRUE(textCommand("type"));
  EXPECT_EQ(engine.selection.pickMode, "type");
  EXPECT_EQ(engine.message, "Toca el lienzo");
  // The press only notes the place and opens the prompt. The layer and stroke are made when the
  // answer is accepted, with the spaces around the text removed.
  textPress(12.9, 8.4);
  EXPECT_EQ(engine.selection.pickMode, "");
  EXPECT_EQ(kit.popup, "Texto editable");
  EXPECT_EQ(menus.prompt.entry, "");
  menus.prompt.entry = "  Nube  ";
  accept();
  ASSERT_EQ(d().Strokes.size(), 1u);
  EXPECT_EQ(d().Strokes[0].Caption, "Nube");
  EXPECT_EQ(d().Strokes[0].Anchor, (Point{12, 8}));
  EXPECT_EQ(d().Names[size_t(engine.layer)], "T · Nube");

  ASSERT_TRUE(textCommand("editText"));
  EXPECT_EQ(kit.popup, "Texto editable");
  EXPECT_EQ(menus.prompt.entry, "Nube");
  EXPECT_TRUE(menus.prompt.replace);
  menus.prompt.entry = "Lluvia";
  accept();
  EXPECT_EQ(d().Strokes[0].Caption, "Lluvia");
  EXPECT_EQ(d().Names[size_t(engine.layer)], "T · Lluvia");
  EXPECT_FALSE(textCommand("rect"));
}

TEST_F(ToolsText, MergingATextLayerKeepsItsPixels) {
  put(box(0, 0, 120, 80, red), 1);
  engine.layer = 1;
  placeText("Tinta", 10, 10, "T · Tinta");
  // Taken while the text is still a caption, so the comparison shows that turning it into raster
  // pixels loses nothing.
  const Image before = page();
  alphaMerge();
  EXPECT_EQ(engine.message, "Unidas en Color");
  EXPECT_TRUE(page() == before);
  expectReplayed();
  EXPECT_TRUE(page() == before);
}

TEST_F(ToolsText, LongMixedAndInvalidCaptionsDrawAndSurviveTheFile) {
  std::string mixed;
  const char* pieces[] = {"Tarn ", "мир ", "日本語 ", "ñandú ", "😀 "};
  // The longest piece is 10 bytes, so stopping 16 short cannot overshoot or cut a character in
  // half. The loop after it pads with one-byte letters to exactly 1024.
  for (size_t i = 0; mixed.size() + 16 < 1024; i++) mixed += pieces[i % 5];
  while (mixed.size() < 1024) mixed += 'x';
  ASSERT_EQ(mixed.size(), 1024u);
  engine.textSize = 12;
  placeText(mixed, 0, 0, "T · long");
  Stroke bad = d().Strokes[0];
  // A lead byte without its continuation, a byte that is never valid, and a three-byte character
  // cut off by the end of the string: the decoder must not read past the end.
  bad.Caption = "a\xC3\x28z\xFF\xE3\x81";  // broken sequences read as U+FFFD
  bad.Anchor = {0, 100};
  d().Strokes.push_back(bad);
  paint(bad);
  EXPECT_GT(rasterCaption(bad).glyphs.size(), 2u);
  expectReplayed();
  const Image shown = page();
  auto parsed = parseBook(encodeDoc(d()));
  ASSERT_TRUE(parsed) << parsed.error().msg;
  Doc back = parsed->page;
  // validate returns an error, so false means that the reread document is accepted.
  ASSERT_FALSE(validate(back));
  ASSERT_EQ(back.Strokes.size(), 2u);
  EXPECT_EQ(back.Strokes[0].Caption, mixed);
  engine.doc = back;
  // Redraws everything from the reread document alone. An equal page shows that both captions, the
  // broken one included, came through the file with all that drawing needs.
  replayAll();
  EXPECT_TRUE(page() == shown);
}

TEST_F(ToolsText, CaptionsRasteriseAlikeOnManyThreads) {
  Stroke a, b;
  a.Caption = "Sombra y luz";
  a.Pt = 33;
  b.Caption = "影と光";
  b.Pt = 21;
  const CaptionCoverage wantA = rasterCaption(a), wantB = rasterCaption(b);
  std::vector<std::thread> pool;
  std::vector<int> bad(8, 0);
  for (int t = 0; t < 8; t++)
    pool.emplace_back([&, t] {
      for (int k = 0; k < 40; k++) {
        // Neighbouring threads draw different captions at the same step and each thread
        // alternates, so the Latin and the Japanese face are in use at the same time.
        const Stroke& s = (t + k) % 2 ? a : b;
        const CaptionCoverage got = rasterCaption(s);
        const CaptionCoverage& want = (t + k) % 2 ? wantA : wantB;
        // Each thread writes only its own element, so no lock is needed. The counts are checked
        // after the join, on the main thread.
        if (got.cov != want.cov || got.glyphs.size() != want.glyphs.size()) bad[size_t(t)]++;
      }
    });
  for (auto& th : pool) th.join();
  for (int t = 0; t < 8; t++) EXPECT_EQ(bad[size_t(t)], 0) << "thread " << t;
}
