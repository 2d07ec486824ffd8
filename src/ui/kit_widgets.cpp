// The kit's interactive widgets: each draws itself and appends its Hit.
#include <algorithm>
#include <cmath>
#include <string>

#include "engine/engine_state.h"
#include "project/history.h"
#include "ui/kit.h"
#include "ui/locale.h"
#include "engine/utf8.h"

namespace tarn {

void hit(int x, int y, int w, int h, std::function<void()> f) {
  IRect r{x, y, x + w, y + h};
  if (r.x1 < r.x0) std::swap(r.x0, r.x1);
  if (r.y1 < r.y0) std::swap(r.y0, r.y1);
  kit.hits.push_back(Hit{r, std::move(f), currentScene()});
}

void btn(int x, int y, int w, std::string_view text, bool on, std::function<void()> f) {
  nameButton(x, y, w, tr(text), on, std::move(f));
}

void nameButton(int x, int y, int w, std::string_view text, bool on, std::function<void()> f) {
  std::string t(text);
  bevel(x, y, w, 23, on ? onFace : face, on);
  Face& ff = faceFor(t, fonts.normal);
  int64_t adv = advance26(ff, t);
  int tw = int((adv + 63) >> 6);
  if (tw > w - 5) {
    // Drop runes from the end until the rest and "…" fit in w - 4.
    std::u32string rs = runes(t);
    int64_t dots = glyph(ff, U'…').advance;
    while (!rs.empty() && ((adv + dots + 63) >> 6) > w - 4) {
      adv -= glyph(ff, rs.back()).advance;
      rs.pop_back();
    }
    rs.push_back(U'…');
    t = utf8(rs);
    if (kit.laid) kit.laid(UiKit::Laid::cutButton, IRect{x, y, x + w, y + 23});
    tw = int((adv + dots + 63) >> 6);
  }
  int off = w - tw;
  off = off >= 0 ? off / 2 : -((1 - off) / 2);  // floor
  drawText(kit.screen, ff, x + std::max(off, 1), y + 4 + 11, t, dark);
  hit(x, y, w, 23, std::move(f));
}

int knobOffset(int64_t value, int64_t lo, int64_t hi) {
  if (hi <= lo) return 0;  // not a range: keep the knob at the left
  // 76 is the knob's travel: the 86-pixel track less the knob's 10. The value 50 in 0..100 gives
  // 38; a value outside the range leaves the knob at the nearer end.
  int64_t k = (value - lo) * 76 / (hi - lo);
  return int(std::clamp<int64_t>(k, 0, 76));
}

int64_t slideValue(int c, int t, int64_t lo, int64_t hi) {
  if (hi <= lo) return lo;
  // The 5 puts the middle of the 10-pixel knob under the cursor. With a range of 0..100, a cursor
  // at t + 43 gives 38 * 100 / 76 = 50, the inverse of knobOffset.
  double q = std::round(double(c - t - 5) * double(hi - lo) / 76.0);  // halves away from zero
  // Dragging beyond either end of the track holds the value at that end.
  return lo + std::clamp<int64_t>(int64_t(q), 0, hi - lo);
}

namespace {

// The three slider targets that live in the document: editing them is an
// undoable page change.
bool documentField(const void* v) {
  Doc& d = engine.doc;
  // The slider knows its target only by address, so the fields are recognised by comparing
  // pointers.
  if (v == &d.BaseOpacity || v == &d.Delay) return true;
  // The layer index is checked before it is used, since it may lie outside the slots.
  return engine.layer >= 0 && engine.layer < kSlots && v == &d.Opacity[size_t(engine.layer)];
}

template <class T>
void sliderOf(int x, int y, int w, std::string_view text, T& value, T lo, T hi) {
  if (!text.empty()) label(x, y, std::string(text) + "  " + std::to_string(value), dark, fonts.normal);
  if (kit.laid && !text.empty()) {
    int widest = 0;
    for (T v : {lo, hi}) {
      const std::string t = tr(std::string(text) + "  " + std::to_string(v));
      widest = std::max(widest, textWidth(faceFor(t, fonts.normal), t));
    }
    kit.laid(UiKit::Laid::sliderLabel, IRect{x, y + 2, x + widest, y + 14});
  }
  int t = x + w - 87;
  rect(t, y + 6, 86, 2, shade);
  rect(t, y + 8, 86, 1, white);
  bevel(t + knobOffset(value, lo, hi), y, 10, 16, face, false);
  T* v = &value;
  hit(x + w - 89, y - 1, 91, 19, [v, t, lo, hi] {
    bool doc = documentField(v);
    if (doc) checkpoint();  // once per drag: the moves below take none
    kit.slide = [v, t, lo, hi, doc](int c) {
      *v = T(slideValue(c, t, lo, hi));
      if (doc) engine.dirty = true;
    };
    kit.slide(kit.cursor.X);
  });
}

}  // namespace

void slider(int x, int y, int w, std::string_view text, int& value, int lo, int hi) {
  sliderOf<int>(x, y, w, text, value, lo, hi);
}

void slider(int x, int y, int w, std::string_view text, int64_t& value, int64_t lo, int64_t hi) {
  sliderOf<int64_t>(x, y, w, text, value, lo, hi);
}

void chk(int x, int y, int w, std::string_view text, bool& flag) {
  bevel(x, y, 14, 14, white, true);
  if (flag) label(x + 3, y - 1, "x", navy, fonts.bold);
  label(x + 18, y, text, dark, fonts.normal);
  bool* f = &flag;
  // The whole row of width w takes the press, not just the box.
  hit(x, y, w, 17, [f] { *f = !*f; });
}

Pt dialogBox(std::string_view title, int w, int h) {
  // Rounds down for a dialog larger than the screen too: a difference of -31 gives -16.
  auto half = [](int v) { return v >= 0 ? v / 2 : -((1 - v) / 2); };  // floor
  int x = half(kit.sw - w), y = half(kit.sh - h);
  rect(x + 3, y + 3, w, h, dark);
  bevel(x, y, w, h, face, false);
  grad(x + 3, y + 3, w - 6, title);
  // bindNext has to be cleared with the popup: while it is set, handleKey6 hands every key press
  // it gets to bindKey, even with the dialog gone.
  btn(x + w - 99, y + h - 40, 87, "Cerrar", false, [] {
    kit.popup.clear();
    kit.bindNext.clear();
  });
  return {x + 12, y + 32};
}

}  // namespace tarn
