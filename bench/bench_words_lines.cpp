// Captions and the line tools: stamping a caption against FreeType rendering
// the same glyphs into a bitmap, and the cut at crossings of two long strokes
// against one replay of them.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "bench.h"
#include "cold_replay.h"
#include "engine/caption.h"
#include "engine/engine_state.h"
#include "engine/font_data.h"
#include "engine/replay.h"
#include "engine/utf8.h"
#include "tools/line_tools.h"

namespace {

using namespace tarn;

// 200 characters of ordinary prose.
std::string caption200() {
  const std::string words =
      "El viento del norte trajo la lluvia temprana sobre los tejados del puerto, y las gaviotas buscaron "
      "refugio entre las barcas. Nadie esperaba una tarde tan gris en pleno verano; aun asi, salimos a pasear.";
  return words.substr(0, 200);
}

// The reference: every glyph of the text loaded and rendered unhinted by
// FreeType at the same size, and copied into a gray bitmap at its pen place.
double freetypeTime(const std::string& text, int px) {
  FT_Library lib = nullptr;
  FT_Face face = nullptr;
  FT_Init_FreeType(&lib);
  FT_New_Memory_Face(lib, sansBytes().data(), FT_Long(sansBytes().size()), 0, &face);
  const std::u32string rs = runes(text);
  std::vector<uint8_t> gray(size_t(1080) * 1350);
  const double t = bench::seconds([&] {
    FT_Set_Char_Size(face, 0, FT_F26Dot6(px) * 64, 72, 72);
    int64_t pen = 20 * 64;
    const int baseline = 40 + px;
    for (char32_t r : rs) {
      if (FT_Load_Char(face, FT_ULong(r), FT_LOAD_NO_HINTING | FT_LOAD_RENDER) != 0) continue;
      const FT_GlyphSlot g = face->glyph;
      const int x0 = int((pen + 32) >> 6) + g->bitmap_left, y0 = baseline - g->bitmap_top;
      for (int y = 0; y < int(g->bitmap.rows); y++) {
        const int yy = y0 + y;
        if (yy < 0 || yy >= 1350) continue;
        for (int x = 0; x < int(g->bitmap.width); x++) {
          const int xx = x0 + x;
          if (xx >= 0 && xx < 1080) gray[size_t(yy) * 1080 + size_t(xx)] = g->bitmap.buffer[y * g->bitmap.pitch + x];
        }
      }
      pen += g->advance.x;
    }
  }, 20);
  FT_Done_Face(face);
  FT_Done_FreeType(lib);
  return t;
}

bench::Register captionBench("text caption", [] {
  resetEngine();
  Stroke s;
  s.Caption = caption200();
  s.Pt = 32;
  s.Anchor = {20, 40};
  s.Layer = 2;
  s.Ink = {20, 20, 30, 255};
  s.Size = 1;
  paint(s);  // the faces are parsed once, on first use
  const double ours = bench::seconds([&] { paint(s); }, 20);
  bench::reportTime("text/stamping a 200-character caption vs FreeType rendering its glyphs", "s", ours,
                    freetypeTime(s.Caption, 32), 2.0);
});

// A stroke of n points waving across the page: along x when across is set,
// else along y.
Stroke wave(int n, bool across, double turns, int64_t seed) {
  std::vector<P> pts(static_cast<size_t>(n));
  for (int i = 0; i < n; i++) {
    const double t = double(i) / (n - 1);
    const double w = std::sin(t * turns * 6.283185307179586);
    pts[size_t(i)] = across ? P{20 + 1040 * t, 675 + 500 * w, 0.8} : P{540 + 420 * w, 20 + 1310 * t, 0.8};
  }
  Stroke s;
  s.Layer = 2;
  s.Size = 4;
  s.Brush = 0;
  s.Ink = {20, 20, 30, 255};
  s.Seed = seed;
  s.Points = Slice<P>(std::move(pts));
  return s;
}

bench::Register cutBench("line cut", [] {
  resetEngine();
  engine.layer = 2;
  engine.doc.Strokes.push_back(wave(100000, true, 9, 1));
  engine.doc.Strokes.push_back(wave(100000, false, 7, 2));
  size_t pieces = 0;
  const double ours = bench::seconds([&] {
    auto parts = trimmed(0, 50000.5);
    pieces = parts ? parts->size() : 0;
  });
  const double replay = bench::seconds(bench::coldReplay);
  bench::reportTime("lines/cut at crossings of two 100000-point strokes vs one replay of them", "s", ours, replay,
                    1.0);
  bench::reportFigure("lines/cut pieces left", "strokes", double(pieces));
  const double crossings = double(ix(engine.doc.Strokes[0].Points, engine.doc.Strokes[1].Points).size());
  bench::reportFigure("lines/crossings of the two strokes", "crossings", crossings);
});

}  // namespace
