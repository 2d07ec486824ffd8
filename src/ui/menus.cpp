// The menu tables, assembled in start-up order, and the entry marks.
#include "ui/menus.h"


#include "engine/compose.h"
#include "engine/dab.h"
#include "engine/engine_state.h"
#include "engine/history_state.h"

namespace tarn {

namespace {

// A row of a menu given whole, label first. Added holds the command first, and as both are plain
// strings a swapped pair would still compile.
struct Entry {
  const char* label;
  const char* cmd;
};

// A row appended to a menu that already exists, found by its number in the enum below.
struct Added {
  int menu;
  const char* cmd;
  const char* label;
};

// The lists being assembled.
struct Builder {
  // Refers to the state being filled, so that state must outlive the builder.
  MenuState& s;
  void menu(const char* title, std::initializer_list<Entry> entries) {
    // The title, label and command lists grow together, so one menu number is valid in all three.
    // An empty entry list still makes the menu, ready for entry or table to fill.
    s.menus.emplace_back(title);
    s.guides.emplace_back();
    s.cmds.emplace_back();
    for (const Entry& e : entries) entry(int(s.menus.size()) - 1, e.cmd, e.label);
  }
  void entry(int m, const std::string& cmd, const std::string& label) {
    // Label and command are pushed as a pair, so position k in guides and in cmds means the same
    // entry; entryMarked and entryLabel depend on that. The menu number is not checked here, so
    // the menu must have been made first.
    s.guides[size_t(m)].push_back(label);
    s.cmds[size_t(m)].push_back(cmd);
  }
  void table(std::initializer_list<Added> rows) {
    for (const Added& r : rows) entry(r.menu, r.cmd, r.label);
  }
};

// Each value is the position of a menu in the bar, so the names must stay in the order of the menu
// calls in assembled: file is 0, studio is 11. A menu inserted in between needs its name at the
// same place here.
enum : int { file, editing, viewing, help, brush, layer, colour, print, notebook, process, exporting, studio };

constexpr int kBrushEntries = 22;

// Builds a complete state by value, both for the global and for resetMenus. The first call happens
// during static initialisation, so the tools and fxNames tables it reads must be ready by then.
MenuState assembled() {
  MenuState st;
  Builder b{st};

  // The Spanish label is also the key of the translation table, its key hint and spacing included,
  // so an edit here needs the same edit in the table's row.
  b.menu("Archivo", {{"Nuevo...    Ctrl+N", "new"},
                      {"Abrir...     Ctrl+O", "open"},
                      {"Guardar... Ctrl+S", "tarn"},
                      {"Imagen de base...", "base"},
                      {"Exportar PNG", "png"},
                      {"GIF animado", "gif"},
                      {"GIF del proceso", "process"}});
  // The hints are just text. Ctrl+Z and Ctrl+Y are matched in ctrlFile, which passes the same
  // command words to action, so a renamed command has to change in both places.
  b.menu("Edición", {{"Deshacer    Ctrl+Z", "undo"},
                      {"Rehacer       Ctrl+Y", "redo"},
                      {"Añadir capa", "add"},
                      {"Borrar capa", "del"}});
  b.menu("Ver", {{"Ajustar al lienzo", "fit"},
                  {"Paneles      Tab", "hide"},
                  {"Restaurar paneles", "reset"},
                  {"Reproducir proceso", "play"}});
  b.menu("Ayuda", {{"Acerca de Tarn Paint", "intro"}, {"Guía rápida    F1", "help"}});

  // The brush menu lists the first 22 tools; the line tools come by the edit menu.
  b.menu("Pincel", {});
  // The menu was empty, so entry k is tool k, and entryMarked compares the position with
  // engine.tool. Anything put before these entries would shift the marks.
  for (int k = 0; k < kBrushEntries; k++) b.entry(brush, "pen" + std::to_string(k), tools[k].name);
  // The still and skip entries can carry a mark, which follows the current layer's flags.
  b.menu("Capa", {{"Renombrar...", "rename"},
                   {"Duplicar capa", "duplicate"},
                   {"Congelar movimiento", "still"},
                   {"Excluir del proceso", "skip"},
                   {"Temblor a toda la capa", "wiglayer"},
                   {"Cambiar tinta de capa", "tint"},
                   {"Vaciar capa", "empty"},
                   {"Poner bajo la tinta", "under"}});
  // The X in the swap label is fixed text; rebinding the hotkey changes input.keys and not this
  // label.
  b.menu("Color", {{"Ajustes de relleno...", "adjust"},
                    {"Paleta desde la foto", "pickpal"},
                    {"Extraer tinta del papel", "extract"},
                    {"Paleta original", "defaultpal"},
                    {"Intercambiar colores   X", "swap"},
                    {"Guardar segundo color", "secondary"},
                    {"Reducir a 2 tonos", "reduce2"},
                    {"Reducir a 4 tonos", "reduce4"},
                    {"Reducir a 8 tonos", "reduce8"},
                    {"Reducir a 16 tonos", "reduce16"},
                    {"Reducir a 32 tonos", "reduce32"}});
  b.menu("Imprimir", {});
  // As in the brush menu, position k must equal the finish number, because entryMarked compares it
  // with the document's Fx. The fx2nd row added later comes after these eleven and so moves none
  // of them.
  for (int k = 0; k < 11; k++) b.entry(print, "fx" + std::to_string(k), fxNames[k]);
  // Ctrl+Enter reaches nextpage through ctrlFile, while Page Up and Page Down reach prev and
  // forward through screenKey.
  b.menu("Cuaderno", {{"Ver hojas...", "index"},
                       {"Hoja nueva    Ctrl+Enter", "nextpage"},
                       {"Anterior    Re Pág", "prev"},
                       {"Siguiente    Av Pág", "forward"},
                       {"Duplicar hoja", "duplicatepage"},
                       {"Marcar / desmarcar", "star"},
                       {"Título del cuaderno...", "bookname"},
                       {"Título de la hoja...", "pagetitle"},
                       {"Nota de la hoja...", "note"},
                       {"Elegir papel...", "paper"},
                       {"Guardar hoja aparte", "single"},
                       {"Exportar PDF", "pdf"},
                       {"Usar hoja como portada", "cover"},
                       {"Ver doble página", "spread"},
                       {"GIF de hojas...", "flip"},
                       {"Hojear cuaderno...", "fan"}});
  // The same command may stand in several menus, as play and process do here: an entry is
  // addressed by menu and position, and its command word need not be unique.
  b.menu("Proceso", {{"Preferencias...", "settings"},
                      {"Firma...", "sign"},
                      {"Reproducir", "play"},
                      {"Exportar proceso", "process"}});
  b.menu("Exportar", {{"PNG actual", "png"},
                       {"PNG sin papel", "alpha"},
                       {"GIF animado", "gif"},
                       {"GIF transparente", "clearGIF"},
                       {"Secuencia PNG (ZIP)", "zip"},
                       {"Proceso GIF", "process"},
                       {"JPEG", "jpg"},
                       {"BMP", "bmp"},
                       {"TIFF", "tif"},
                       {"OpenRaster por capas", "ora"},
                       {"Cuaderno PDF", "pdf"}});

  // These rows go to the end of their menus, so the order of the tables is the order on the
  // screen: lastink comes right after the four entries the edit menu started with.
  b.table({{editing, "lastink", "Reentintar último trazo"},
            {editing, "lastsize", "Grosor del último trazo"},
            {editing, "trial", "Ensayo / conservar"},
            {editing, "discard", "Descartar ensayo"},
            {editing, "adjust", "Ajustes de pincel..."},
            {editing, "carbon", "Papel carbón"},
            {viewing, "cat", "Tarn bebé"},
            {viewing, "actual", "Lienzo al 100%"},
            {viewing, "cw", "Girar vista a la derecha"},
            {viewing, "ccw", "Girar vista a la izquierda"},
            {viewing, "mirror", "Espejo horizontal"}});

  // The line tools.
  for (int k = 22; k < 25; k++) b.entry(editing, "pen" + std::to_string(k), tools[k].name);
  // Comes after the entries of the export menu's own list, so it follows the PDF entry there.
  b.entry(exporting, "psd", "PSD acoplado");

  // The skip command gets a second entry here, in the process menu. Marks go by command word, so
  // it and the one in the layer menu are marked together.
  b.table({{file, "recover", "Recuperar copia local"},
            {file, "readora", "Importar ORA..."},
            {editing, "copy", "Copiar   Ctrl+C"},
            {editing, "cut", "Cortar   Ctrl+X"},
            {viewing, "straight", "Restablecer vista"},
            {layer, "group", "Asignar grupo..."},
            {layer, "toggleGroup", "Ocultar / mostrar grupo"},
            {notebook, "jacket", "Portada desde imagen..."},
            {process, "skip", "Excluir capa actual"}});
  b.table({{file, "shelf", "Biblioteca..."},
            {file, "clearList", "Vaciar lista de recientes"},
            {editing, "paste", "Pegar   Ctrl+V"},
            {viewing, "rotate", "Rotación libre..."},
            {layer, "blink", "Parpadeo de color"},
            {layer, "place", "Posición y escala..."},
            {layer, "merge", "Unir hacia abajo"},
            {layer, "photo", "Imagen como capa..."},
            {colour, "solid", "Relleno sólido"},
            {colour, "stripes", "Relleno con rayas"},
            {notebook, "clearCover", "Quitar portada"},
            {notebook, "leftPage", "Mover hoja antes"},
            {notebook, "rightPage", "Mover hoja después"},
            {process, "reverse", "Invertir reproducción GIF"},
            {process, "avi", "Video del proceso (AVI)"}});
  // Has to be the twelfth menu made, to match the value of studio, and has to exist before the
  // table below adds rows to it.
  b.menu("Estudio", {});
  // The select command is entered three times, under the edit, layer and studio menus, with its
  // own label in the layer menu.
  b.table({{file, "tabs", "Proyectos abiertos"},
            {file, "ipsd", "Importar PSD..."},
            {editing, "select", "Selección y máscaras"},
            {editing, "warp", "Transformar   Ctrl+T"},
            {viewing, "prefs", "Opciones / Language"},
            {viewing, "grid", "Cuadrícula"},
            {viewing, "rule", "Reglas"},
            {viewing, "axis", "Simetría vertical"},
            {help, "manual", "Manual de estudio"},
            {layer, "fusion", "Modo de fusión..."},
            {layer, "folders", "Carpetas de capas"},
            {layer, "select", "Máscaras..."},
            {colour, "dots", "Relleno con puntos"},
            {colour, "texture", "Textura para cubo..."},
            {print, "fx2nd", "Segundo acabado..."},
            {notebook, "craft", "Personalizar cuaderno"},
            {notebook, "calendar", "Calendario"},
            {notebook, "wide", "Nueva doble hoja"},
            {notebook, "archive", "Archivar copia..."},
            {process, "film", "Cursor y créditos..."},
            {process, "mp4", "Video MP4 (MJPEG)"},
            {exporting, "mp4", "Video MP4 (MJPEG)"},
            {studio, "station", "Papelería     K"},
            {studio, "calib", "Calibrar lápiz"},
            {studio, "select", "Selección y máscaras"},
            {studio, "type", "Insertar texto     T"},
            {studio, "editText", "Editar texto"},
            {studio, "warp", "Transformar   Ctrl+T"},
            {studio, "crop", "Recortar a selección"},
            {studio, "resize", "Escalar imagen..."},
            {studio, "canvas", "Tamaño del lienzo..."},
            {studio, "folders", "Carpetas de capas"},
            {studio, "craft", "Personalizar cuaderno"},
            {studio, "tabs", "Proyectos abiertos"},
            {studio, "prefs", "Opciones / Language"},
            {studio, "hotkeys", "Atajos de teclado"},
            {studio, "rescues", "Recuperación local"}});
  return st;
}

}  // namespace

// Assembled before start-up runs, so the bar is complete from the first frame.
MenuState menus = assembled();

// Replaces the whole state, not just the tables: a pending prompt and the process settings go back
// to their initial values too.
void resetMenus() { menus = assembled(); }

bool entryMarked(int m, int k) {
  // Any menu or entry number outside the lists counts as unmarked, so callers may pass -1 for no
  // menu.
  if (m < 0 || m >= int(menus.cmds.size()) || k < 0 || k >= int(menus.cmds[size_t(m)].size())) return false;
  const std::string& c = menus.cmds[size_t(m)][size_t(k)];
  const Doc& d = engine.doc;
  // Without a valid current layer the two layer marks stay off, and the flag arrays are not
  // indexed.
  const bool slot = engine.layer >= 0 && engine.layer < kSlots;
  // In the brush and print menus the position alone decides, and exactly one entry can match; the
  // other menus go by the command word below.
  if (m == brush) return k == engine.tool;
  if (m == print) return k == d.Fx;
  if (c == "skip") return slot && d.Skip[size_t(engine.layer)];
  if (c == "still") return slot && d.Still[size_t(engine.layer)];
  if (c == "trial") return hist.trial;
  // Read afresh on every call, like the other marks, so a changed setting shows the next time the
  // label is asked for.
  if (c == "reverse") return menus.process.reverse;
  return false;
}

std::string entryLabel(int m, int k) {
  // The lookup below is unchecked, so a position outside the lists gives an empty label here.
  if (m < 0 || m >= int(menus.guides.size()) || k < 0 || k >= int(menus.guides[size_t(m)].size())) return {};
  const std::string& g = menus.guides[size_t(m)][size_t(k)];
  // The "* " prefix is a decoration that tr sets aside while it looks for the row and keeps in the
  // result, so a marked label such as "* Duplicar hoja" would still find the row of the plain one.
  return entryMarked(m, k) ? "* " + g : g;
}

}  // namespace tarn
