// Start-up, the 16 ms tick, painting, size, closing and focus loss. The tick
// and the input handlers never draw: they set `redraw`, and the next tick
// turns it into one paint, so a burst of input costs at most one frame.
#include "ui/app.h"

#include <algorithm>


#include "book/browse.h"
#include "engine/clock.h"
#include "engine/engine_state.h"
#include "engine/history_state.h"
#include "engine/stationery.h"
#include "engine/warp.h"
#include "engine/process_replay.h"
#include "engine/replay.h"
#include "export/motion_kinds.h"
#include "project/history.h"
#include "project/library_list.h"
#include "project/pages.h"
#include "project/program_folder.h"
#include "project/rescue.h"
#include "project/sessions.h"
#include "tools/fill.h"
#include "tools/layers.h"
#include "tools/selection.h"
#include "ui/book_cards.h"
#include "ui/clipboard.h"
#include "ui/commands.h"
#include "ui/drops.h"
#include "ui/host.h"
#include "ui/input_state.h"
#include "ui/menus.h"
#include "ui/new_project.h"
#include "ui/pointer.h"
#include "ui/process_dialogs.h"
#include "ui/rebuild_progress.h"
#include "ui/screen_state.h"
#include "ui/settings.h"
#include "ui/studio.h"
#include "ui/studio_sets.h"

namespace tarn {

namespace {

constexpr int64_t kIntroMs = 1600;
constexpr int64_t kIdleCountMs = 15000;   // the drawing time stops counting after this
constexpr int64_t kSleepMs = 60000;       // the mascot falls asleep
constexpr int64_t kFlipMs = 240;          // page-turn animation
constexpr int64_t kReplayStepMs = 50;     // the on-screen process replay

// True when the current page animates: a blinking layer or a layer with
// its own image for animation frame 1.
bool animated() {
  const Doc& d = engine.doc;
  for (int64_t j = 0; j < d.Count && j < kSlots; j++) {
    size_t l = size_t(d.Order[size_t(j)]);
    if (l >= size_t(kSlots)) continue;
    if (d.Blink[l] || engine.layers[l][1]) return true;
  }
  return false;
}

// The once-per-second step: the drawing-time counter and the mascot's sleep.
void everySecond(int64_t now) {
  rescueStep(now);
  int64_t idle = now - screen.lastInput;
  bool busy = screen.intro || form.open || engine.replay || !kit.popup.empty();
  if (!busy && idle < kIdleCountMs) {
    engine.doc.Seconds++;
    if (!engine.lean || engine.doc.Seconds % 5 == 0) app.redraw = true;
  }
  bool mascotShown = !screen.noCat && !screen.hide;
  if (mascotShown && idle > kSleepMs && idle < kSleepMs + 2000) app.redraw = true;
}

// The on-screen process replay: one step once more than 50 ms have passed,
// speed x max(1, units / 130) units a step, so that a replay at speed 1 takes
// about 130 steps whatever the page's length; past the last stroke the live
// layer images come back.
//
// Between steps the next one is painted ahead, a third of it a tick, once
// the canvas shows the present one: no tick does a whole step's work, and
// what each step shows is the same.
void replayStep(int64_t now) {
  ReplayState& r = replayState;
  const int64_t step = int64_t(menus.process.speed) * std::max<int64_t>(1, r.units / 130);
  if (now - r.last <= kReplayStepMs) {
    if (screen.replayShown == r.shown) paintAhead(std::min((step + 2) / 3, step - replayAhead()));
    return;
  }
  r.last = now;
  if (r.pos < int64_t(engine.doc.Strokes.size()))
    advance(step);
  else
    finishReplay();
  app.redraw = true;
}

// The four-frame loop: one frame per page delay (hundredths of a second).
void animate(int64_t now) {
  if (!screen.playing || form.open || !kit.popup.empty() || (engine.lean && engine.stroke)) return;
  if (!animated() || now - app.last < engine.doc.Delay * 10) return;
  app.last = now;
  engine.frame = (engine.frame + 1) % kFrames;
  app.ticks++;
  app.redraw = true;
}

}  // namespace

void startApp() {
  resetApp();
  resetEngine();
  resetStationery();
  resetSettings();
  resetSessions();
  resetBook();
  resetBrowse();
  resetHistory();
  resetKit();
  kit.sw = kStartWidth, kit.sh = kStartHeight;
  resetScreen();
  resetInput();
  resetForm();
  resetClip();
  resetDrops();
  // Every other module too: start-up is also how a test gets a fresh
  // program, and nothing of an earlier run may be left open (a prompt, a
  // fill setting, a layer list scrolled away).
  resetMenus();
  resetFill();
  resetOverlays();
  resetLayerList();
  resetWarp();
  resetLibrary();
  resetCardCache();
  findProgramFolder(host.cacheDir);
  sessions.recovered = nowMs();  // the first copy comes 30 s into the work, as after opening a project
  showRebuildProgress(kProgressAfter);
  readList(programFolder.folder);
  preferences(false);
  loadOptions();
  backups();
  newForm();
  showIntro();
  screen.lastInput = app.launched;  // starting the program counts as input: the mascot starts awake
  app.clock = app.launched;         // the first second of drawing time is a whole one
  windowsAction = command;
  processSource = {&menus.process, overlayText()};
}

void showIntro() {
  screen.intro = true;
  app.launched = nowMs();
  app.redraw = true;
}

void appSize(int w, int h) {
  kit.sw = std::min(w, kMaxScreenSide), kit.sh = std::min(h, kMaxScreenSide);
  resetPanels();
  app.redraw = true;
}

bool appTick() {
  if (app.modal) return false;
  int64_t now = nowMs();
  if (now - app.clock > 1000) {
    app.clock = now;
    everySecond(now);
  }
  if (screen.intro) {
    if (now - app.launched > kIntroMs) {
      screen.intro = false;
      app.redraw = true;
    }
  } else if (engine.replay) {
    replayStep(now);
  } else {
    animate(now);
  }
  if (kit.popup == "fan" && app.flipPages && now - browse.flipStart < kFlipMs) app.redraw = true;
  if (!app.redraw) return false;
  app.redraw = false;
  return true;
}

void appPaint() {
  if (kit.sw <= 0 || kit.sh <= 0) return;
  renderUI();
}

bool appClose() {
  if (app.modal) return false;
  app.modal = true;
  bool ok = true;
  for (const Workspace& w : sessions.tabs)
    if (w.Dirty) {
      ok = ask("Hay otros proyectos sin guardar. ¿Cerrar y descartar sus cambios?", kAskYesNo) == kAnswerYes;
      break;
    }
  ok = ok && (!engine.dirty || ask("¿Descartar los cambios sin guardar?", kAskYesNo) == kAnswerYes);
  if (ok) {
    finishReplay();  // only now: a refused close leaves a running replay running
    waitRescueWriters();
    saveOptions();
    preferences(true);
  }
  app.modal = false;
  return ok;
}

namespace {

// What the work looks like to the session's end: no input and no new
// stroke, step or tab since the last copies means nothing new to copy (the
// animation alone changes the revision).
std::vector<int64_t> workMark() {
  return {screen.lastInput, int64_t(engine.doc.Strokes.size()), int64_t(hist.history.size()),
          int64_t(hist.future.size()), int64_t(sessions.tabs.size()), int64_t(book.page), engine.dirty};
}

}  // namespace

bool appEndSession() {
  // The query and the end of one session, or a signal after them: the same
  // work is copied once.
  if (!app.sessionSaved.empty() && app.sessionSaved == workMark()) return app.sessionOk;
  const bool was = app.modal;
  app.modal = true;
  app.sessionOk = rescueAll() == 0;
  saveOptions();
  preferences(true);
  app.modal = was;
  app.sessionSaved = workMark();
  return app.sessionOk;
}

void appLoseFocus() {
  if (app.modal) return;
  if (engine.stroke) screen.lastInput = nowMs();
  app.pointer = 0;
  input.space = false;
  up();
  penEraserReleased();
  app.redraw = true;
}

void appKeyDown(int vk) {
  if (app.modal) return;
  screen.lastInput = nowMs();
  keyDown(vk);
  app.redraw = true;
}

void appKeyUp(int vk) {
  if (app.modal) return;
  if (engine.stroke) screen.lastInput = nowMs();
  keyUp(vk);
  app.redraw = true;
}

void appChar(uint32_t codepoint) {
  if (app.modal) return;
  if (engine.stroke) screen.lastInput = nowMs();
  charInput(codepoint);
  app.redraw = true;
}

}  // namespace tarn
