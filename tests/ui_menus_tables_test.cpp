// The twelve menus as assembled at start-up, the marks on their entries and
// the drop-down: where it sits, what its entries run, how it closes.
#include <algorithm>

#include "project/history.h"
#include "ui_screen_fixture.h"

using namespace tarn;
using tarn::testing::ScreenTest;

using UiMenusTables = ScreenTest;

namespace {

// Gives the first position, or -1 when the text is absent; the tests use -1 to show that a menu
// lacks a command.
int indexOf(const std::vector<std::string>& v, const std::string& s) {
  auto it = std::find(v.begin(), v.end(), s);
  return it == v.end() ? -1 : int(it - v.begin());
}

}  // namespace

// Labels and commands are two parallel lists joined only by position, so both must have the same
// length in each menu. An entry added to one alone would make every later label run its
// neighbour's command.
TEST_F(UiMenusTables, TitlesAndSizesInBarOrder) {
  const std::vector<std::string> titles = {"Archivo", "Edición", "Ver",      "Ayuda",   "Pincel",   "Capa",
                                           "Color",   "Imprimir", "Cuaderno", "Proceso", "Exportar", "Estudio"};
  EXPECT_EQ(menus.menus, titles);
  const size_t sizes[] = {13, 18, 15, 3, 22, 17, 15, 12, 24, 9, 13, 15};
  // Asserted, since the loop below indexes both lists up to 11.
  ASSERT_EQ(menus.guides.size(), 12u);
  ASSERT_EQ(menus.cmds.size(), 12u);
  for (size_t m = 0; m < 12; m++) {
    EXPECT_EQ(menus.guides[m].size(), sizes[m]) << titles[m];
    EXPECT_EQ(menus.cmds[m].size(), sizes[m]) << titles[m];
  }
}

// Spot checks that a label and its command share a position, often at a menu's first or last
// entry, where a shift shows. One command may serve two menus, as "mp4" does in menus 9 and 10.
TEST_F(UiMenusTables, EntriesWhereTheyBelong) {
  struct Want {
    int menu, entry;
    const char* label;
    const char* cmd;
  };
  const Want want[] = {
      {0, 0, "Nuevo...    Ctrl+N", "new"},         {0, 2, "Guardar... Ctrl+S", "tarn"},
      {0, 7, "Recuperar copia local", "recover"},  {0, 12, "Importar PSD...", "ipsd"},
      {1, 0, "Deshacer    Ctrl+Z", "undo"},        {1, 6, "Ensayo / conservar", "trial"},
      {1, 10, "Cortar en cruces", "pen22"},        {1, 12, "Tinta conectada", "pen24"},
      {1, 17, "Transformar   Ctrl+T", "warp"},     {2, 5, "Lienzo al 100%", "actual"},
      {2, 9, "Restablecer vista", "straight"},     {2, 14, "Simetría vertical", "axis"},
      {3, 2, "Manual de estudio", "manual"},       {4, 0, "Plumilla", "pen0"},
      {4, 21, "Reemplazar", "pen21"},              {5, 2, "Congelar movimiento", "still"},
      {5, 16, "Máscaras...", "select"},            {6, 4, "Intercambiar colores   X", "swap"},
      {6, 14, "Textura para cubo...", "texture"},  {7, 0, "Original", "fx0"},
      {7, 10, "Doble pasada", "fx10"},             {7, 11, "Segundo acabado...", "fx2nd"},
      {8, 1, "Hoja nueva    Ctrl+Enter", "nextpage"}, {8, 17, "Quitar portada", "clearCover"},
      {8, 23, "Archivar copia...", "archive"},     {9, 5, "Invertir reproducción GIF", "reverse"},
      {9, 8, "Video MP4 (MJPEG)", "mp4"},          {10, 11, "PSD acoplado", "psd"},
      {10, 12, "Video MP4 (MJPEG)", "mp4"},        {11, 0, "Papelería     K", "station"},
      {11, 14, "Recuperación local", "rescues"},
  };
  for (const Want& w : want) {
    EXPECT_EQ(menus.guides[size_t(w.menu)][size_t(w.entry)], w.label) << w.menu << "/" << w.entry;
    EXPECT_EQ(menus.cmds[size_t(w.menu)][size_t(w.entry)], w.cmd) << w.menu << "/" << w.entry;
  }
  // The brush menu holds 22 of the 25 tools; the line tools are in the edit menu only.
  EXPECT_EQ(indexOf(menus.cmds[4], "pen22"), -1);
  // The edit menu holds pen22, pen23 and pen24 at the entries 10 to 12, which with the brush
  // menu's 22 makes up the 25 tools.
  EXPECT_EQ(indexOf(menus.cmds[1], "pen23"), 11);
}

// entryLabel puts "* " before the label of a current choice or of a switch that is on. The mark is
// worked out from the engine's state at each call, so changing the tool moves it at once.
TEST_F(UiMenusTables, MarksOnTheCurrentChoices) {
  EXPECT_EQ(entryLabel(4, 0), "* Plumilla");
  EXPECT_EQ(entryLabel(4, 1), "Grafito");
  engine.tool = 5;
  EXPECT_EQ(entryLabel(4, 0), "Plumilla");
  EXPECT_EQ(entryLabel(4, 5), "* Salpicado");
  EXPECT_EQ(entryLabel(7, 0), "* Original");
  engine.doc.Fx = 3;
  EXPECT_EQ(entryLabel(7, 3), "* Manga");
  EXPECT_EQ(entryLabel(7, 0), "Original");
  // Entries are looked up by command, so the checks hold when a menu is reordered. "skip" is in
  // menus 5 and 9 under different labels, and both must follow the same flag.
  const int skip = indexOf(menus.cmds[9], "skip"), still = indexOf(menus.cmds[5], "still");
  const int trialEntry = indexOf(menus.cmds[1], "trial"), reverse = indexOf(menus.cmds[9], "reverse");
  EXPECT_EQ(entryLabel(9, skip), "Excluir capa actual");
  // Skip and Still are kept per layer, and layer 2 is the current one until the test moves to
  // layer 1.
  engine.doc.Skip[2] = true;
  engine.doc.Still[2] = true;
  hist.trial = true;
  menus.process.reverse = true;
  EXPECT_EQ(entryLabel(9, skip), "* Excluir capa actual");
  EXPECT_EQ(entryLabel(5, indexOf(menus.cmds[5], "skip")), "* Excluir del proceso");
  EXPECT_EQ(entryLabel(5, still), "* Congelar movimiento");
  EXPECT_EQ(entryLabel(1, trialEntry), "* Ensayo / conservar");
  EXPECT_EQ(entryLabel(9, reverse), "* Invertir reproducción GIF");
  // Another layer's flags do not mark the entry.
  engine.layer = 1;
  EXPECT_EQ(entryLabel(9, skip), "Excluir capa actual");
  // A menu or an entry one past the end gives an empty label: menus run from 0 to 11, and the
  // first menu's entries from 0 to 12.
  EXPECT_EQ(entryLabel(12, 0), "");
  EXPECT_EQ(entryLabel(0, 13), "");
}

TEST_F(UiMenusTables, DropDownPlaceAndEntries) {
  // A drop-down starts at 63 * m + 3, so menu 11 sits at 696. In a window 800 wide that would run
  // off the right edge, so it is moved left to 599 and its 198 columns end at 796.
  for (auto [m, w, x] : {std::tuple{0, 1180, 3}, std::tuple{11, 1180, 696}, std::tuple{11, 800, 599}}) {
    size(w, 790);
    screen.menu = m;
    renderUI();
    const int n = int(menus.guides[size_t(m)].size());
    EXPECT_EQ(px(x, 19), white) << m << " in " << w;
    // The frame grows by 23 px an entry: menu 0 with its 13 entries has its last row at 19 + 299 +
    // 5 = 323.
    EXPECT_EQ(px(x + 197, 19 + 23 * n + 5), dark) << m << " in " << w;
    // The menu's hits alone: a catcher first, then one per entry.
    ASSERT_EQ(kit.hits.size(), size_t(n) + 1);
    EXPECT_EQ(kit.hits[0].R, (IRect{0, 0, w, 790}));
    // Right and bottom edges are exclusive and the entries touch: entry 0 covers the rows 22 to
    // 44, and entry 1 starts at 45.
    for (int k = 0; k < n; k++) EXPECT_EQ(kit.hits[size_t(k) + 1].R, (IRect{x + 3, 23 * k + 22, x + 195, 23 * k + 45}));
  }
}

TEST_F(UiMenusTables, AnEntryClosesTheMenuAndRunsItsCommand) {
  screen.menu = 0;
  renderUI();
  // The first pixel of entry 4, at (6, 114); together with the last pixel tested below it pins
  // both ends of an entry's area.
  press(3 + 3, 23 * 4 + 22);  // "Exportar PNG"
  EXPECT_EQ(screen.menu, -1);
  ASSERT_EQ(platform.size(), 1u);
  EXPECT_EQ(platform[0], "png");
  screen.menu = 4;
  renderUI();
  // Entry 13 of menu 4 covers x 258 to 449 and y 321 to 343, and the press is at (449, 343). One
  // pixel further would miss it.
  press(63 * 4 + 3 + 194, 23 * 13 + 44);  // the last pixel of "Pluma rota"
  EXPECT_EQ(engine.tool, 13);
  EXPECT_EQ(engine.size, 13);
}

// The point lies left of the menu, which starts at x = 129, so the catcher takes the press. It
// closes the menu and swallows the press, and the panel below starts no drag.
TEST_F(UiMenusTables, APressOutsideOnlyCloses) {
  screen.menu = 2;
  renderUI();
  press(40, 60);  // over the tools panel's title
  EXPECT_EQ(screen.menu, -1);
  EXPECT_EQ(kit.drag, -1);
  EXPECT_TRUE(platform.empty());
}

TEST_F(UiMenusTables, EnglishTitlesAndTickedEntries) {
  locale.language = 1;
  // The mark is added to the Spanish label first; tr then keeps the "* " and translates the rest.
  EXPECT_EQ(tr(entryLabel(4, 0)), "* Nib");
  EXPECT_EQ(tr(menus.menus[0]), "File");
}
