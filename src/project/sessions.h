#pragma once
// The open projects: the current one's identity (file, rescue key, when it
// last started a rescue copy) and up to eight more parked as tabs, each a
// whole copy of its sketchbook. Parking a changed project starts a rescue
// copy of it in the background.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/model.h"

namespace tarn {

inline constexpr size_t kMaxTabs = 8;

struct Workspace {
  Book B;
  std::string File;  // the project file, empty when never saved
  std::string Key;   // rescue key
  bool Dirty = false;
};

struct SessionState {
  std::string fileName;   // the current project's file, empty when unnamed
  std::string rescueID;   // its rescue key, made on first need
  int64_t recovered = 0;  // ms: the last rescue copy started or project change
  std::vector<Workspace> tabs;
  // Changed projects parked while a copy was being written: their copies
  // follow, one at a time, oldest first (Key and B only).
  std::vector<Workspace> queued;
  std::vector<std::string> rescueFiles;  // the copies listed, newest first
  int rescuePos = 0;                     // first row shown
};

extern SessionState sessions;
void resetSessions();

// The current project now belongs to path (empty: a new untitled project
// with a fresh key): its name, key, the rescue clock, a new revision, no
// selection.
void project(const std::string& path);
// The current project was saved as the project file at path.
void named(const std::string& path);
// The current project's key, made from its file when not made yet.
const std::string& rescueKey();

// A snapshot of the current project in the form of a sketchbook file.
Book bundle();
// The current project as a tab; a changed project gets a rescue copy
// unless a rehearsal edit runs: at once, or after the copy being written.
Workspace park();
// Starts the copy of the first queued project when the writer is free.
bool startQueuedCopy();
// The current project and tab i swap places; nothing for an i outside.
// The undo history is rebuilt from the page's undo tail.
void swapTab(size_t i);

// Starts a rescue copy of b (the caller holds the writer's token).
void startBackup(Book b);
// Lists the rescue copies into rescueFiles from the first row.
void backups();

// The session ends (log-off, shutdown, an update's restart): a copy of every
// project with unsaved changes, the current one, the changed tabs and the
// copies still waiting, written at once on this thread once the copy being
// written is done. A rehearsal is copied as it stands. Returns how many
// copies could not be written.
int rescueAll();

}  // namespace tarn
