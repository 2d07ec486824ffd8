// The open projects and the rescue copies in the interface: the projects
// popup ("tabs"), the recovery popup ("rescues"), their commands, Ctrl+Tab
// and the once-a-second rescue step.
#include <algorithm>

#include "engine/clock.h"
#include "engine/engine_state.h"
#include "engine/history_state.h"
#include "project/folders.h"
#include "project/library_list.h"
#include "project/pages.h"
#include "project/program_folder.h"
#include "project/project_file.h"
#include "project/rescue.h"
#include "project/sessions.h"
#include "ui/host.h"
#include "ui/kit.h"
#include "ui/locale.h"
#include "tools/layers.h"
#include "ui/new_project.h"
#include "ui/screen_state.h"
#include "ui/studio.h"
#include "ui/studio_sets.h"
#include "ui/own_names.h"
#include "ui/screen.h"

namespace tarn {

namespace {

constexpr const char* kDiscard = "¿Descartar los cambios sin guardar?";
constexpr int64_t kRescueAfterMs = 30000;  // a copy no sooner after the last one or a project change
constexpr int64_t kPauseMs = 900;          // ... then at the first pause in the work
constexpr int64_t kRescueAnywayMs = 60000; // ... or without one after a minute

bool mayDiscard() { return !engine.dirty || ask(kDiscard, kAskYesNo) == kAnswerYes; }

// The name a tab shows: its file's name, else its book's name.
std::string tabName(const Workspace& w) {
  std::string n = w.File.empty() ? shownName(w.B.Name) : lastElement(w.File);
  return n + (w.Dirty ? " *" : "");
}

std::string currentName() {
  if (!sessions.fileName.empty()) return lastElement(sessions.fileName);
  return shownName(book.notebook ? book.bookName : engine.doc.Title);
}

void projectsUI() {
  Pt o = dialogBox("Proyectos abiertos", 460, 382);
  const int x = o.X, y = o.Y;
  plainText(x, y, shortText(tr("Actual") + "   " + currentName(), 415), navy, fonts.normal);
  for (size_t i = 0; i < sessions.tabs.size(); i++) {
    // The row's tab, unless the list has changed under the frame since.
    const std::string key = sessions.tabs[i].Key, file = sessions.tabs[i].File;
    nameButton(x, y + 25 + 28 * int(i), 432, shortText(tabName(sessions.tabs[i]), 390), false, [i, key, file] {
      if (i < sessions.tabs.size() && sessions.tabs[i].Key == key && sessions.tabs[i].File == file) resumeTab(i);
    });
  }
  const bool room = sessions.tabs.size() < kMaxTabs;
  btn(x, y + 262, 206, "Nuevo en otra pestaña", false, [room] {
    if (!room) return;
    kit.popup.clear();
    newForm();
    form.asTab = true;
  });
  btn(x + 210, y + 262, 219, "Abrir en otra pestaña", false, [room] {
    if (room) action("openTab");
  });
  btn(x, y + 290, 220, "Cerrar proyecto actual", false, [] {
    if (!sessions.tabs.empty()) action("closeTab");
  });
}

void rescuesUI() {
  Pt o = dialogBox("Recuperación local", 560, 384);
  const int x = o.X, y = o.Y;
  const int count = int(sessions.rescueFiles.size());
  if (count == 0) label(x, y, "Todavía no hay copias de rescate.", navy, fonts.normal);
  for (int i = sessions.rescuePos; i < std::min(sessions.rescuePos + 9, count); i++) {
    const std::string& path = sessions.rescueFiles[size_t(i)];
    btn(x, y + 28 * (i - sessions.rescuePos), 535, shortText(rescueCaption(lastElement(path)), 505), false,
        [path] { action("restore:" + path); });
  }
  btn(x, y + 260, 60, "<<", false, [] { sessions.rescuePos = std::max(sessions.rescuePos - 9, 0); });
  btn(x + 65, y + 260, 60, ">>", false, [count] {
    if (sessions.rescuePos + 9 < count) sessions.rescuePos += 9;
  });
  label(x, y + 300, "Abre una copia y guárdala con un nombre propio.", navy, fonts.normal);
}

void showError(const Err& e) { ask(e.msg, kAskError); }

// A project read in: its first frame, fitted and upright, nothing over it.
void showOpened() {
  engine.frame = 0;
  fitView();
  form.open = false;
  layerList.scroll = 0;
  kit.popup.clear();
  screen.rotation = screen.angle = 0;
  screen.mirror = false;
}

// "openTab": a project file opened in a new tab beside the current one.
void openTab() {
  if (sessions.tabs.size() >= kMaxTabs) return;
  std::string path = choose("tarn", true);
  if (path.empty()) return;
  sessions.tabs.push_back(park());
  if (Err e = load(path, false)) {
    sessions.tabs.pop_back();  // the current project was not replaced
    return showError(e);
  }
  showOpened();
  project(path);
  engine.dirty = false;
  engine.message = "Archivo abierto";
  remember(programFolder.folder, path);
}

// "closeTab": the current project closes and the last tab takes its place.
void closeTab() {
  if (!mayDiscard() || sessions.tabs.empty()) return;
  resumeTab(sessions.tabs.size() - 1);
  sessions.tabs.pop_back();  // it holds the project just closed
}

// "restore:": a rescue copy opens as a new untitled project.
void restore(const std::string& path) {
  if (!mayDiscard()) return;
  if (Err e = load(path, false)) {
    backups();  // a copy gone or damaged since the list was made leaves it
    return showError(e);
  }
  showOpened();
  project("");  // a key of its own: the copy's own rescue files are left alone
  engine.dirty = true;
  engine.message = "Rescate abierto. Guarda una copia";
}

}  // namespace

void resumeTab(size_t i) {
  if (i >= sessions.tabs.size()) return;
  kit.popup.clear();
  form.open = false;
  swapTab(i);
}

void cycleTabs() {
  if (sessions.tabs.empty()) return;
  resumeTab(0);
  std::rotate(sessions.tabs.begin(), sessions.tabs.begin() + 1, sessions.tabs.end());
}

void rescueStep(int64_t now) {
  if (auto r = takeRescueResult()) engine.message = *r ? "Falló el rescate local" : "Copia local guardada";
  if (startQueuedCopy()) return;  // a parked project's copy, which waited for the writer
  if (programFolder.recovery.empty() || !engine.dirty || engine.stroke || form.open || engine.replay ||
      screen.intro || hist.trial || now - sessions.recovered < kRescueAfterMs)
    return;
  if (now - screen.lastInput < kPauseMs && now - sessions.recovered < kRescueAnywayMs) return;
  if (!claimRescueToken()) return;
  startBackup(bundle());
}

bool sessionCommand(const std::string& id) {
  if (id == "tabs") {
    kit.popup = id;
  } else if (id == "recover" || id == "rescues") {
    backups();
    form.open = false;
    kit.popup = "rescues";
  } else {
    return false;
  }
  return true;
}

bool sessionDialog() {
  if (kit.popup == "tabs") projectsUI();
  else if (kit.popup == "rescues") rescuesUI();
  else return false;
  return true;
}

bool sessionNative(const std::string& id) {
  if (id == "openTab") openTab();
  else if (id == "closeTab") closeTab();
  else if (id.starts_with("restore:")) restore(id.substr(8));
  else return false;
  return true;
}

}  // namespace tarn
