// The stationery in the interface: choosing and editing nibs ("station"),
// the user's own brushes ("mybrush"), pen calibration ("calib"), brush
// files and bitmap tips.
#include <algorithm>
#include <cmath>

#include "engine/dab.h"
#include "engine/engine_state.h"
#include "engine/replay.h"
#include "engine/stationery.h"
#include "engine/raster.h"
#include "project/brush_file.h"
#include "project/project_file.h"
#include "ui/host.h"
#include "ui/input_state.h"
#include "ui/kit.h"
#include "ui/locale.h"
#include "ui/studio.h"
#include "ui/studio_sets.h"
#include "ui/own_names.h"

namespace tarn {

namespace {

constexpr int kPreviewW = 416, kPreviewH = 84;

// Returns a reference into the palette, so assigning through it, as useNib does, recolours the
// selected slot.
RGBA& currentColour() { return engine.colors[size_t(engine.ink)]; }

bool endsWithBrush(const std::string& path) {
  // The suffix has 7 characters; a shorter path would make the subtraction below wrap around.
  // "A.TBRUSH" passes because the tail is lowered first.
  if (path.size() < 7) return false;
  std::string tail = path.substr(path.size() - 7);
  std::transform(tail.begin(), tail.end(), tail.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return tail == ".tbrush";
}

// Entry i of the bank becomes the current nib, in use.
void pickNib(size_t i) {
  if (i >= stationery.bank.size()) return;
  engine.nib = stationery.bank[i];
  stationery.nibIndex = int(i);
  useNib();
}

void favouriteButton(int x, int y, int w, size_t i) {
  btn(x, y, w, "*", stationery.favorites[i], [i] {
    if (i < stationery.favorites.size()) stationery.favorites[i] = !stationery.favorites[i];
  });
}

// The test stroke of the current nib at the current size and colour, kept
// while what it shows stays the same.
const Image& nibPreview() {
  struct Key {
    Nib nib;
    int size = 0;
    RGBA ink, paper;
    bool operator==(const Key&) const = default;
  };
  // Kept between calls, so an open panel does not redraw the stroke while nib, size, ink and paper
  // stay equal.
  static Key shown;
  static Image pv;
  Key key{engine.nib, engine.size, currentColour(), engine.doc.Paper};
  if (pv.w == kPreviewW && key == shown) return pv;
  const bool eraser = engine.nib.Style == kEraserStyle;
  pv = Image(kPreviewW, kPreviewH);
  // An eraser gets a navy ground, since removing paint from bare paper would show nothing.
  fill(pv, eraser ? navy : engine.doc.Paper);
  Stroke s;
  s.Seed = 38;
  s.Nib = engine.nib;
  s.Nib->Width = engine.size;
  s.Nib->Pigment = currentColour();
  s.Size = engine.size;
  s.Ink = currentColour();
  s.Erase = eraser;
  // The distance between dabs is a percentage of the size: size 40 with spacing 25 gives 10
  // pixels, so 38 dabs. Size 3 with spacing 5 rounds down to 0, and without the minimum of 1 the
  // loop below would never advance.
  const int step = std::max<int>(1, int(int64_t(engine.size) * engine.nib.Spacing / 100));
  // The dabs follow a wave between 12 pixels above and 12 below the middle line. The last argument
  // starts at 0.03, reaches 1 at j = 188 and falls again, so the stroke shows light and full
  // pressure.
  for (int j = 0; j < 376; j += step)
    dot(pv, s, j + 20, 42 + 12 * std::sin(9.0 * j / 376), 0.97 * std::sin(M_PI * j / 376) + 0.03);
  shown = key;
  return pv;
}

void responseCurve(int x, int y) {
  bevel(x, y, 158, 139, white, true);
  for (int i = 0; i < 150; i++) {
    // Dividing by 149 makes the last of the 150 columns exactly full pressure. A response of 0
    // lands at y + 133, 0.5 at y + 70 and 1 at y + 6.
    double r = response(engine.nib, i / 149.0);
    int h = y + 133 - int(127 * r);
    rect(x + 4 + i, h - 1, 1, 2, navy);
  }
}

// "Guardar copia...": the current nib under a new name, as a favourite.
void saveCopy() {
  if (stationery.bank.size() >= kMaxNibs) return;
  editName(engine.nib.Name, "Nombre del pincel", [](const std::string& name) {
    if (stationery.bank.size() >= kMaxNibs) return;
    engine.nib.Name = name;
    engine.nib.Width = engine.size;
    engine.nib.Pigment = currentColour();
    stationery.bank.push_back(engine.nib);
    size_t i = stationery.bank.size() - 1;
    stationery.favorites[i] = true;
    stationery.nibIndex = int(i);
    useNib();
    stationery.showFav = true;
    kit.popup = "station";
  });
}

void brushPanel() {
  Pt o = dialogBox("Papelería   /   Tarn Stationery Collection", 704, 503);
  const int x = o.X, y = o.Y;
  btn(x, y, 118, "Colección", !stationery.showFav, [] { stationery.showFav = false; });
  btn(x + 120, y, 115, "Favoritos", stationery.showFav, [] { stationery.showFav = true; });
  int row = 0;
  for (size_t i = 0; i < stationery.bank.size() && row < 16; i++) {
    if (stationery.showFav && !stationery.favorites[i]) continue;
    int ry = y + 28 + 23 * row++;
    nameButton(x, ry, 194, shownName(stationery.bank[i].Name), engine.customPen && int(i) == stationery.nibIndex, [i] { pickNib(i); });
    favouriteButton(x + 195, ry, 39, i);
  }

  Nib& n = engine.nib;
  const std::string name = shortText(shownName(n.Name), 245);
  drawText(kit.screen, faceFor(name, fonts.bold), x + 250, y + 4 + 11, name, dark);
  if (!n.Tip.empty()) label(x + 530, y + 4, "PNG 64 × 64", dark, fonts.normal);
  struct Row {
    const char* label;
    int64_t* field;
    int64_t lo, hi;
  };
  const Row rows[] = {{"Flujo", &n.Flow, 1, 100},          {"Grano", &n.Grain, 0, 95},
                      {"Espaciado", &n.Spacing, 5, 160},   {"Ángulo", &n.Rotation, -180, 180},
                      {"Redondez", &n.Flat, 5, 100},       {"Velocidad", &n.Velocity, 0, 100},
                      {"Inclinación", &n.Tilt, 0, 100},    {"Presión · tamaño", &n.PressureWidth, 0, 100},
                      {"Presión · tinta", &n.PressureFlow, 0, 100}, {"Papel", &n.Tooth, 0, 100},
                      {"Curva", &n.Mid, 1, 99}};
  slider(x + 250, y + 31, 245, "Grosor", engine.size, 1, 80);
  for (int i = 0; i < 11; i++) slider(x + 250, y + 31 + 23 * (i + 1), 245, rows[i].label, *rows[i].field, rows[i].lo, rows[i].hi);

  responseCurve(x + 509, y + 30);
  btn(x + 509, y + 177, 158, "Cargar punta PNG", false, [] { action("tip"); });
  btn(x + 509, y + 202, 158, "Quitar punta", false, [] { engine.nib.Tip = Bytes(); });
  btn(x + 509, y + 227, 158, "Importar .tbrush", false, [] { action("ibrush"); });
  btn(x + 509, y + 252, 158, "Exportar .tbrush", false, [] { action("obrush"); });
  btn(x + 509, y + 277, 158, "Guardar copia...", false, saveCopy);
  copyOnto(kit.screen, nibPreview(), x + 250, y + 310);

  btn(x, y + 425, 141, "Mis pinceles...", false, [] { kit.popup = "mybrush"; });
  btn(x + 144, y + 425, 125, "Calibrar lápiz", false, [] { action("calib"); });
  btn(x + 272, y + 425, 170, "Usar este pincel", true, [] {
    engine.customPen = true;
    engine.erase = engine.nib.Style == kEraserStyle;
    kit.popup.clear();
  });
}

void myBrush() {
  Pt o = dialogBox("Mis pinceles", 450, 434);
  const int x = o.X, y = o.Y;
  const size_t count = stationery.bank.size();
  if (count <= kStockNibs) label(x, y, "Guarda una copia o importa un archivo .tbrush.", navy, fonts.normal);
  const size_t first = size_t(stationery.brushPage) + kStockNibs;
  for (size_t i = first; i < std::min(count, first + 12); i++) {
    int ry = y + 25 * int(i - first);
    nameButton(x, ry, 330, shortText(shownName(stationery.bank[i].Name), 300), engine.customPen && int(i) == stationery.nibIndex, [i] {
      pickNib(i);
      kit.popup = "station";
    });
    favouriteButton(x + 334, ry, 72, i);
  }
  btn(x, y + 321, 95, "<<", false, [] { stationery.brushPage = 0; });
  btn(x + 96, y + 321, 95, ">>", false, [] {
    if (stationery.bank.size() > 28) stationery.brushPage = 12;
  });
}

void calibrate() {
  Pt o = dialogBox("Tableta   /   Windows Ink", 558, 382);
  const int x = o.X, y = o.Y;
  char line[96];
  std::snprintf(line, sizeof line, "Presión %d %%     Inclinación %d°", engine.pressure, int(engine.tiltNow));
  label(x, y, line, dark, fonts.normal);
  bevel(x, y + 24, 530, 185, white, true);
  for (const P& p : stationery.calib) {
    if (!(p.X > 0 && p.X < 514 && p.Y > 0 && p.Y < 169)) continue;
    // The square grows with the adjusted pressure: 2 pixels wide at 0, 14 at 1.
    int d = int(6 * p.V);
    rect(x + 7 + int(p.X) - d - 1, y + 31 + int(p.Y) - d - 1, 2 * d + 2, 2 * d + 2, navy);
  }
  // The hit only raises a flag; the dots come from calibrationSample.
  hit(x + 8, y + 32, 514, 169, [] { input.calibrating = true; });
  slider(x, y + 223, 330, "Sensibilidad", engine.sensitivity, 30, 200);
  slider(x, y + 246, 330, "Mínimo %", engine.minP, 0, 100);
  chk(x, y + 270, 160, "Presión", engine.press);
  btn(x + 380, y + 226, 138, "Limpiar", false, [] { stationery.calib.clear(); });
  label(x, y + 306, "Prueba el lápiz dentro del rectángulo.", navy, fonts.normal);
}

void showError(const Err& e) { ask(e.msg, kAskError); }

}  // namespace

// Puts engine.nib in hand and overwrites the live size and the selected palette colour with its
// own. A caller that wants to keep the live values must store them in the nib beforehand.
void useNib() {
  selectTool(0);
  engine.customPen = true;
  engine.erase = engine.nib.Style == kEraserStyle;
  engine.size = int(engine.nib.Width);
  currentColour() = engine.nib.Pigment;
  engine.dirty = true;
  changed();
}

Err tipFile(const std::string& path) {
  bool tooLong = false;
  auto data = endsWithBrush(path) ? readFile(path, kMaxBrushRead, &tooLong) : readImageFile(path);
  if (!data) return data.error();
  if (endsWithBrush(path)) {
    if (tooLong) return kBadBrush;
    auto n = parseBrush(*data);
    if (!n) return n.error();
    if (stationery.bank.size() >= kMaxNibs) return "Biblioteca llena";
    stationery.bank.push_back(std::move(*n));
    pickNib(stationery.bank.size() - 1);
    return Err();
  }
  auto im = decode(std::span<const uint8_t>(*data));
  if (!im) return im.error();
  engine.nib.Tip = tipOf(*im);
  changed();
  return Err();
}

Err storeNib(const std::string& path) {
  // Works on a copy, so the file gets the live size and colour while the current nib keeps its
  // stored ones.
  Nib n = engine.nib;
  n.Width = engine.size;
  n.Pigment = currentColour();
  return atomicWrite(path, encodeBrush(n));
}

void calibrationSample(double v) {
  // The readout takes the raw pressure and is set before the limit test, so it keeps moving once
  // the sample list is full.
  engine.pressure = int(std::floor(100 * v));
  if (stationery.calib.size() >= kMaxCalibration) return;
  double m = engine.minP / 100.0;
  // Sensitivity bends the curve and the minimum lifts its foot. With v = 0.5, sensitivity 200 and
  // minimum 20, the power is 0.5, giving 0.707 * 0.8 + 0.2, about 0.77. Sensitivity 100 leaves the
  // curve straight; it must not be 0.
  double V = std::pow(v, 100.0 / engine.sensitivity) * (1 - m) + m;
  // Positions are measured from the window centre: a cursor there gives (259, 127). calibrate adds
  // them to its dialog origin, so these offsets and its layout must change together.
  stationery.calib.push_back(P{double(kit.cursor.X - kit.sw / 2 + 259), double(kit.cursor.Y - kit.sh / 2 + 127), V});
}

bool stationeryCommand(const std::string& id) {
  if (id == "station") {
    // Skipped when a nib is already in use, because useNib would discard the size and colour set
    // since it was picked.
    if (!engine.customPen) useNib();
    kit.popup = id;
  } else if (id == "calib") {
    stationery.calib.clear();
    kit.popup = id;
  } else {
    return false;
  }
  return true;
}

bool stationeryDialog() {
  if (kit.popup == "station") brushPanel();
  else if (kit.popup == "mybrush") myBrush();
  else if (kit.popup == "calib") calibrate();
  else return false;
  return true;
}

bool stationeryNative(const std::string& id) {
  if (id == "tip" || id == "ibrush" || id.starts_with("ibrush:")) {
    // "ibrush:" carries its path after 7 characters and needs no file dialog. tipFile goes by the
    // extension, so a brush file chosen under "tip" is still imported as a brush.
    std::string path = id.starts_with("ibrush:") ? id.substr(7) : choose(id == "tip" ? "base" : "tbrush", true);
    // A cancelled choice still counts as handled, so the result is true.
    if (path.empty()) return true;
    if (Err e = tipFile(path)) showError(e);
  } else if (id == "obrush") {
    std::string path = choose("tbrush", false);
    if (path.empty()) return true;
    // Refused before writing, since tipFile would later take a file with another extension for an
    // image.
    if (!endsWithBrush(path)) showError(Err("Usa .tbrush"));
    else if (Err e = storeNib(path)) showError(e);
  } else {
    return false;
  }
  return true;
}

}  // namespace tarn
