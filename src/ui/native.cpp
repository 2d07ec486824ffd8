// The platform handler: every command id that no platform-free module took
// ends here. It holds `modal` while it runs, so that a native dialog's own
// message loop cannot re-enter the interface.
#include "ui/native.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "engine/clock.h"
#include "engine/engine_state.h"
#include "book/browse.h"
#include "export/openraster.h"
#include "export/psd_import.h"
#include "export/save_kinds.h"
#include "project/folders.h"
#include "project/library_list.h"
#include "project/pages.h"
#include "project/program_folder.h"
#include "project/sessions.h"
#include "project/project_file.h"
#include "tools/layers.h"
#include "tools/image_import.h"
#include "ui/app.h"
#include "ui/book_ui.h"
#include "ui/clipboard.h"
#include "ui/host.h"
#include "ui/new_project.h"
#include "ui/pixel_ui.h"
#include "ui/screen_state.h"
#include "ui/studio.h"
#include "ui/studio_sets.h"

namespace tarn {

std::function<void(const std::string&)> windowsAction = command;

namespace {

namespace fs = std::filesystem;

constexpr const char* kDiscard = "¿Descartar los cambios sin guardar?";
constexpr const char* kHelp =
    "TARN PAINT   \u2605   0.6\n\nB lápiz   E goma   Tab paneles   Espacio + arrastrar desplaza\n"
    "Rueda amplía   0 encuadra   P pausa   Ctrl+Z / Y historial\nCtrl+S proyecto   Ctrl+O abrir   Ctrl+G GIF\n\n"
    "Temblor y aspereza se aplican al siguiente trazo.\n"
    "Pulsa los cuatro cuadros para revisarlos. El GIF siempre incluye los cuatro.\n"
    "Arrastra los títulos azules para mover paneles.\nEl fondo y la imagen de referencia permanecen fijos.\n\n"
    "Haz clic en Tarn para acariciarlo.";

std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return s;
}
std::string upper(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::toupper(c)); });
  return s;
}

void showError(const Err& e) { ask(e.msg, kAskError); }
void beep(int sound) {
  if (host.beep) host.beep(sound);
}

// The discard question when the page has unsaved changes; true to go on.
bool mayDiscard() { return !engine.dirty || ask(kDiscard, kAskYesNo) == kAnswerYes; }

// "open" (ref false) and "base" (ref true); path empty: ask for one.
void openFile(std::string path, bool ref) {
  if (!ref && !mayDiscard()) return;
  if (path.empty()) path = choose(ref ? "base" : "tarn", true);
  if (path.empty()) return;
  if (Err e = load(path, ref)) return showError(e);
  engine.frame = 0;
  engine.dirty = ref;
  fitView();
  form.open = false;
  layerList.scroll = 0;
  engine.message = "Archivo abierto";
  kit.popup.clear();
  if (!ref) {
    screen.rotation = screen.angle = 0;
    screen.mirror = false;
    project(path);
    remember(programFolder.folder, path);
    // A book opens in its browser, on the cover when it has one.
    if (book.notebook) {
      openFan();
      if (!book.jacket.empty()) browse.focusPage = -1;
    }
  }
  changed();
}

// "readora" and "ipsd": a layered file becomes the project, an unnamed
// single canvas seen straight, marked changed. path empty: ask for one.
void importLayered(const std::string& kind, std::string path) {
  if (!mayDiscard()) return;
  if (path.empty()) path = choose(kind, true);
  if (path.empty()) return;
  if (Err e = kind == "ora" ? readORA(path) : importPSD(path)) return showError(e);
  project("");
  screen.angle = 0;
  screen.rotation = 0;
  screen.mirror = false;
  fitView();
  form.open = false;
  layerList.scroll = 0;
  kit.popup.clear();
  changed();
}

void saveAs(const std::string& id, const std::string& ext) {
  std::string path = choose(ext, false);
  if (path.empty()) return;
  if (!lower(path).ends_with("." + ext)) {
    ask("Usa la extensión ." + ext, kAskWarning);
    return;
  }
  if (Err e = save(path, id, engine.frame)) return showError(e);
  engine.message = "Guardado: " + upper(ext);
  if (app.sound) beep(kChimeSound);
  if (id == "tarn") {
    named(path);
    engine.dirty = false;
    remember(programFolder.folder, path);
  }
}

// An image file as a new layer, then placed by hand.
void placeSticker(const std::string& path) {
  if (Err e = photoLayer(path)) return showError(e);
  kit.popup.clear();
  openPlacement();
}

void chooseColour() {
  if (!host.chooseColor) return;
  auto c = host.chooseColor(engine.colors[size_t(engine.ink)]);
  if (!c) return;
  c->A = 255;
  engine.colors[size_t(engine.ink)] = *c;
  engine.dirty = true;
  if (engine.erase) selectTool(0);
  changed();
}

// The program's own copy, when it holds any pixels.
const Image* ownCopy() {
  const Image* c = clip.localClip.get();
  return c && c->w > 0 && c->h > 0 ? c : nullptr;
}

void paste() {
  auto im = readWin();
  if (im) {
    if (clip.pasteLayer) clip.pasteLayer(*im, "Portapapeles");
  } else if (const Image* c = ownCopy()) {
    if (clip.pasteLayer) clip.pasteLayer(*c, "Copia");
  } else {
    showError(im.error());
  }
}

void copyToClipboard() {
  if (const Image* c = ownCopy())
    if (Err e = copyWin(*c)) showError(e);
}

// Paths are UTF-8 text inside the program; the path type must be told so,
// or Windows reads the bytes in the local code page.
fs::path utf8Path(const std::string& s) { return fs::path(std::u8string(s.begin(), s.end())); }
std::string utf8Text(const fs::path& p) {
  std::u8string u = p.u8string();
  return std::string(u.begin(), u.end());
}

// The book saved into the folder of the current year beside the chosen path.
void archiveSave() {
  std::string chosen = choose("tarn", false);
  if (!lower(chosen).ends_with(".tarn")) return;
  fs::path picked = utf8Path(chosen);
  fs::path folder = picked.parent_path() / std::to_string(localNow().tm_year + 1900);
  std::error_code ec;
  // The chosen folder itself may not exist yet: every missing one is made.
  if (!fs::is_directory(folder, ec))
    if (Err e = makeOwnerFolders(utf8Text(folder))) return showError(e);
  fs::path target = folder / picked.filename();
  if (fs::exists(target, ec) && ask("¿Reemplazar el archivo anterior?", kAskYesNo) != kAnswerYes) return;
  if (Err e = save(utf8Text(target), "tarn", 0)) return showError(e);
  remember(programFolder.folder, utf8Text(target));
  kit.popup.clear();
  engine.message = utf8Text(folder);
}

}  // namespace

std::string saveExtension(const std::string& id) {
  static const char* const same[] = {"tarn", "png", "gif", "jpg", "mp4", "avi", "bmp", "tif", "zip", "ora", "psd", "pdf"};
  for (const char* k : same)
    if (id == k) return id;
  if (id == "alpha") return "png";
  if (id == "single") return "tarn";
  if (id == "process" || id == "clearGIF" || id == "flip") return "gif";
  return "";
}

// The open projects' and the stationery's commands ("openTab", "closeTab",
// "restore:", "tip", "ibrush", "obrush") come first.
bool native6(const std::string& id) {
  if (studioSetNative(id)) return true;
  if (id == "chime") beep(kChimeSound);
  else if (id == "paste") paste();
  else if (id == "clipboard") copyToClipboard();
  else if (id == "archiveSave") archiveSave();
  else if (id == "ipsd") importLayered("psd", "");
  else if (id == "sticker") {
    if (std::string path = choose("base", true); !path.empty()) placeSticker(path);
  } else if (id == "backpic") {
    if (std::string path = choose("base", true); !path.empty()) openBackCover(path);
  }
  else return false;
  return true;
}

bool platformCommand(const std::string& id) {
  if (native6(id)) return true;
  if (id.starts_with("recent:")) openFile(id.substr(7), false);
  else if (id == "new") {
    if (mayDiscard()) newForm();
  } else if (id == "open") openFile("", false);
  else if (id == "base") openFile("", true);
  else if (id == "readora") importLayered("ora", "");
  else if (id.starts_with("readora:")) importLayered("ora", id.substr(8));
  else if (id == "help") ask(kHelp, kAskInfo);
  else if (id == "rgb") chooseColour();
  else if (id == "jacket") {
    if (std::string path = choose("base", true); !path.empty()) openCover(path);
  }
  else if (std::string ext = saveExtension(id); !ext.empty()) saveAs(id, ext);
  else if (id == "photo") importPhoto();
  else if (id == "texture") chooseTexture();
  else return false;
  return true;
}

void command(const std::string& id) {
  if (app.modal) return;
  app.modal = true;
  platformCommand(id);
  app.modal = false;
  app.redraw = true;
  kit.hits.clear();  // a press made while a dialog was open must not hit a stale widget
}

}  // namespace tarn
