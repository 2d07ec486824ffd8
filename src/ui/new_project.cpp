// The new-project form: drawing, its presses and creating the project.
#include "ui/new_project.h"

#include <charconv>

#include "engine/compose.h"
#include "engine/engine_state.h"
#include "engine/history_state.h"
#include "engine/raster.h"
#include "project/pages.h"
#include "project/sessions.h"
#include "tools/layers.h"
#include "ui/assets.h"
#include "ui/commands.h"
#include "ui/keys.h"
#include "ui/kit.h"
#include "ui/studio.h"

namespace tarn {

// Runs the new-project dialog on one shared form object. newForm fills it from the current page,
// dialogNew paints it and registers callbacks that change its fields, and keyForm edits the same
// fields from the keyboard. The size stays text until createDoc parses and checks it; only after
// that are the page, book and view state replaced.
NewProjectForm form;

// Unlike newForm, this also drops the last paper and book choice.
void resetForm() { form = NewProjectForm{}; }

namespace {

struct Preset {
  const char* w;
  const char* h;
};
constexpr Preset kPresets[6] = {{"1080", "1350"}, {"1080", "1080"}, {"1920", "1080"},
                                {"600", "720"},   {"512", "512"},   {"1080", "1920"}};

// The form's picture: the left part of the default cover art, scaled once
// and laid over the white of its frame.
const Image& picture() {
  // Built on the first call and reused. With a cover smaller than 669 x 1023 the crop would run
  // past its edge, so the picture stays plain white. Source pixel (44, 8) becomes (0, 0) of a 625
  // x 1015 part, nearly the proportions of 178 x 289, so scaling barely distorts it.
  static const Image pic = [] {
    Image p(178, 289), art(178, 289);
    fill(p, white);
    const Image& cover = coverArt();
    if (cover.w >= 669 && cover.h >= 1023) {
      Image part(669 - 44, 1023 - 8);
      copyOnto(part, cover, -44, -8);
      scaleInto(art, part, IRect{0, 0, art.w, art.h});
      over(p, art);
    }
    return p;
  }();
  return pic;
}

// A field that is empty or not a number counts as 0.
int fieldValue(const std::string& s) {
  int v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // The whole text has to be consumed: "12a" gives 0, not 12. createDoc then refuses the 0 because
  // it is below 16.
  if (ec != std::errc() || end != s.data() + s.size()) return 0;
  return v;
}

void sizeField(int i, int c, int d) {
  int b = i == 0 ? c : c + 198;
  bool focused = form.focus == i;
  label(b - 98, d - 91, i == 0 ? "Ancho" : "Alto", dark, fonts.normal);
  bevel(b - 49, d - 95, 100, 24, white, true);
  if (focused) rect(b - 46, d - 92, 94, 18, navy);
  // Digits only: drawn as they are, without translation.
  drawText(kit.screen, fonts.normal, b - 41, d - 90 + 11, form.fields[size_t(i)], focused ? white : dark);
  label(b + 56, d - 91, "px", dark, fonts.normal);
  hit(b - 49, d - 95, 100, 24, [i] {
    form.focus = i;
    form.replace = true;
  });
}

}  // namespace

void newForm() {
  // Cleared here and read by createDoc, so a caller that wants the current project kept as a tab
  // must set it after this call.
  form.asTab = false;
  form.open = true;
  form.focus = 0;
  form.replace = true;
  form.warning.clear();
  form.fields = {std::to_string(engine.doc.W), std::to_string(engine.doc.H)};
}

void dialogNew() {
  int c = kit.sw / 2, d = kit.sh / 2;
  rect(c - 299, d - 167, 604, 340, dark);
  bevel(c - 302, d - 170, 604, 340, face, false);
  grad(c - 299, d - 167, 598, "Tarn Paint   /   Quill Harbor     -     Nuevo proyecto");

  bevel(c - 291, d - 137, 182, 293, white, true);
  copyOnto(kit.screen, picture(), c - 289, d - 135);

  int x = c - 98;
  btn(x, d - 133, 193, "Lienzo independiente", !form.bookChoice, [] { form.bookChoice = false; });
  btn(c + 97, d - 133, 192, "Cuaderno", form.bookChoice, [] { form.bookChoice = true; });

  sizeField(0, c, d);
  sizeField(1, c, d);

  for (int j = 0; j < 6; j++) {
    const Preset& p = kPresets[j];
    bool on = form.fields[0] == p.w && form.fields[1] == p.h;
    // p is copied into the callback, which runs after the loop has ended; its pointers refer to
    // literals and stay valid.
    btn(x + 130 * (j % 3), j < 3 ? d - 57 : d - 31, 127, std::string(p.w) + " x " + p.h, on, [p] {
      form.fields = {p.w, p.h};
      form.replace = true;
    });
  }

  for (int k = 0; k < 5; k++)
    btn(x + 78 * k, d + 2, 76, papers[k], form.paperChoice == k, [k] { form.paperChoice = k; });

  label(x, d + 38, "Capas iniciales     Tinta  /  Color  /  Boceto", navy, fonts.normal);
  label(x, d + 60, "16 a 4096 px por lado. Tab cambia de campo.", dark, fonts.normal);
  if (form.bookChoice) label(x, d + 79, "Ctrl + Enter   /   Nueva hoja", navy, fonts.normal);
  if (!form.warning.empty()) label(x, d + 99, form.warning, hot, fonts.normal);

  btn(x, d + 122, 83, "Biblioteca", false, [] { action("shelf"); });
  btn(c - 13, d + 122, 86, "Abrir...", false, [] { action("open"); });
  btn(c + 78, d + 122, 99, "Cancelar", false, [] { form.open = false; });
  btn(c + 184, d + 122, 106, "Crear   Enter", true, [] { createDoc(); });
  if (!sessions.rescueFiles.empty()) btn(c + 165, d + 77, 125, "Recuperación", false, [] { action("rescues"); });
}

void createDoc() {
  int w = fieldValue(form.fields[0]), h = fieldValue(form.fields[1]);
  // Checked before anything is changed, so a refused size such as 5000 only sets the warning and
  // leaves the open project alone.
  if (w < 16 || w > 4096 || h < 16 || h > 4096) {
    form.warning = "Usa de 16 a 4096 píxeles por lado.";
    return;
  }
  // Parking has to come before the calls and resets below, which overwrite the state the tab is
  // meant to keep.
  if (form.asTab) sessions.tabs.push_back(park());
  form.asTab = false;
  project("");
  book.back = Bytes();
  book.binding = 0;

  start(w, h);
  engine.doc.PaperType = form.paperChoice;
  engine.doc.Title = "Hoja 01";

  book.bookName = "Mi cuaderno";
  book.jacket = Bytes();
  book.notebook = form.bookChoice;
  // Built after the paper type and title are set, so that page 0 of the new book carries both.
  book.pages = Slice<Doc>({engine.doc});
  book.page = 0;

  hist.trial = false;
  form.open = false;
  engine.dirty = false;
  engine.frame = 0;
  layerList.scroll = 0;
  straightenView();
  engine.message = "Nuevo proyecto";
}

void keyForm(int k) {
  // Numpad digits become the character codes of the top row, so that one branch below serves both.
  if (k >= vk::numpad0 && k <= vk::numpad9) k = '0' + (k - vk::numpad0);
  std::string& f = form.fields[size_t(form.focus)];
  if (k == vk::back) {
    if (form.replace) f.clear();
    else if (!f.empty()) f.pop_back();
    form.replace = false;
  } else if (k == vk::tab) {
    form.focus = 1 - form.focus;
    form.replace = true;
  } else if (k == vk::enter) {
    createDoc();
  } else if (k == vk::escape) {
    form.open = false;
  } else if (k >= '0' && k <= '9') {
    if (form.replace) f.clear();
    form.replace = false;
    // Four digits are enough for 4096; a fifth is ignored. From "1080" with replace set, the keys
    // 5, 1, 2 give "512".
    if (f.size() <= 3) f.push_back(char(k));
  }
}

}  // namespace tarn
