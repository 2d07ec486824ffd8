#include "project/sessions.h"

#include "engine/clock.h"
#include "engine/engine_state.h"
#include "engine/history_state.h"
#include "project/history.h"
#include "project/pages.h"
#include "project/program_folder.h"
#include "project/rescue.h"

namespace tarn {

SessionState sessions;

void resetSessions() { sessions = SessionState{}; }

void project(const std::string& path) {
  sessions.fileName = path;
  sessions.rescueID = sessionID(path, nowNs());
  sessions.recovered = nowMs();
  changed();
  resetSelection();
}

void named(const std::string& path) {
  sessions.fileName = path;
  sessions.rescueID = sessionID(path, nowNs());
}

const std::string& rescueKey() {
  // The key is stored because an untitled project's key contains the time: making it anew would
  // give each copy a different key.
  if (sessions.rescueID.empty()) sessions.rescueID = sessionID(sessions.fileName, nowNs());
  return sessions.rescueID;
}

Book bundle() {
  Book b;
  std::vector<Doc> pages = book.pages.vec();
  b.Index = book.page;
  if (pages.empty()) {
    pages.push_back(engine.doc);
    b.Index = 0;
  }
  b.Name = book.bookName;
  b.Notebook = book.notebook;
  b.Jacket = book.jacket;
  b.Back = book.back;
  b.Binding = book.binding;
  Doc d = engine.doc;
  d.Selected = selectionData();
  d.UndoTail = undoTail();
  d.Palette = Slice<RGBA>(std::vector<RGBA>(engine.colors.begin(), engine.colors.end()));
  d.Strokes = Slice<Stroke>(engine.doc.Strokes.vec());
  // The page being edited lives in engine.doc, so it replaces its entry in the page list.
  pages[size_t(b.Index)] = std::move(d);
  b.Pages = Slice<Doc>(std::move(pages));
  return b;
}

namespace {

// A copy of another project than the current one: the rescue clock of the
// current project is left alone.
void startCopy(const std::string& key, Book b) {
  startRescueWorker(backupDir(), key, std::move(b), nowNs());
}

// Waits for the writer: the newest snapshot of each project, once.
void queueCopy(const std::string& key, const Book& b) {
  for (Workspace& q : sessions.queued)
    if (q.Key == key) {
      q.B = b;
      return;
    }
  sessions.queued.push_back(Workspace{b, "", key, true});
}

}  // namespace

Workspace park() {
  Workspace w{bundle(), sessions.fileName, rescueKey(), engine.dirty};
  if (engine.dirty && !programFolder.recovery.empty() && !hist.trial) {
    if (claimRescueToken()) startBackup(w.B);
    else queueCopy(w.Key, w.B);  // a copy is being written: this one follows it
  }
  return w;
}

bool startQueuedCopy() {
  if (sessions.queued.empty() || programFolder.recovery.empty() || !claimRescueToken()) return false;
  Workspace next = std::move(sessions.queued.front());
  sessions.queued.erase(sessions.queued.begin());
  startCopy(next.Key, std::move(next.B));
  return true;
}

void swapTab(size_t i) {
  if (i >= sessions.tabs.size()) return;
  Workspace w = std::move(sessions.tabs[i]);
  sessions.tabs[i] = park();
  // Current again, it is copied as the current project is.
  std::erase_if(sessions.queued, [&](const Workspace& q) { return q.Key == w.Key; });
  book.pages = w.B.Pages;
  book.bookName = w.B.Name;
  book.notebook = w.B.Notebook;
  book.jacket = w.B.Jacket;
  book.back = w.B.Back;
  book.binding = w.B.Binding;
  sessions.fileName = w.File;
  sessions.rescueID = w.Key;
  engine.dirty = w.Dirty;
  hist.trial = false;
  activate(w.B.Index);
  changed();
}

void startBackup(Book b) {
  sessions.recovered = nowMs();
  startRescueWorker(backupDir(), rescueKey(), std::move(b), nowNs());
}

void backups() {
  sessions.rescueFiles = listBackups(backupDir(), programFolder.recovery);
  sessions.rescuePos = 0;
}

int rescueAll() {
  if (programFolder.recovery.empty()) return 0;
  waitRescueWriters();  // the copy being written finishes first
  const std::string dir = backupDir();
  int failed = 0;
  auto write = [&](const std::string& key, const Book& b) {
    if (writeBackup(dir, key, b, nowNs())) failed++;
  };
  auto laterHas = [&](const std::string& key) {
    if (engine.dirty && key == rescueKey()) return true;
    for (const Workspace& w : sessions.tabs)
      if (w.Dirty && w.Key == key) return true;
    return false;
  };
  for (const Workspace& q : sessions.queued)
    if (!laterHas(q.Key)) write(q.Key, q.B);
  sessions.queued.clear();
  for (const Workspace& w : sessions.tabs)
    if (w.Dirty) write(w.Key, w.B);
  if (engine.dirty) write(rescueKey(), bundle());
  return failed;
}

}  // namespace tarn
