#pragma once
// The replay of the drawing process: the page redrawn from nothing, unit by
// unit, into the layer image cache, with the live images put aside. The
// on-screen replay and the process exports both run on it.
#include <array>
#include <cstdint>
#include <vector>

#include "engine/engine_state.h"
#include "engine/pen.h"

namespace tarn {

// How far the layer images are painted: at the shown position, or ahead of
// it while the on-screen replay prepares its next step between ticks.
struct ReplayPainter {
  int64_t pos = 0, sub = 0;                 // the next unit to paint
  Pen rp;                                   // the replay pen, fresh at every stroke
  Stroke cur;                               // stroke pos as fed (its decoded stencil kept)
  bool curLoaded = false;                   // cur holds stroke pos
  int64_t units = 0;                        // units painted
};

struct ReplayState {
  int64_t pos = 0;                          // stroke being replayed (as shown)
  int64_t sub = 0;                          // next sample of that stroke (as shown)
  int64_t shownUnits = 0;                   // units shown
  ReplayPainter painter;
  std::array<FrameSet, kSlots> backup{};    // the layer images as they were at the start
  int64_t units = 0;                        // the page's unit count at the start
  int64_t last = 0;                         // clock of the last on-screen step (ms)
  uint64_t first = 0, shown = 0;            // stamps of the replay's start and of what it shows
  // Areas of frame image 0 painted since the view last took them; `whole`
  // when something was painted that has no bound.
  // Only the on-screen replay (`noting`) notes them.
  std::vector<IRect> areas;
  bool whole = false;
  bool noting = false;
};

extern ReplayState replayState;

// The samples a stroke is replayed by, one unit each: those of a pen
// stroke; other strokes are painted whole as one unit.
int64_t replaySamples(const Stroke& s);
// The page's unit count: every stroke's samples, a stroke with fewer than
// two counting as 1.
int64_t replayUnits(const Doc& d);

// Puts the layer images aside and blanks them; the replay starts at unit 0.
void beginReplay();
// Replays up to n units, stopping at the end of the stroke list: the shown
// position moves on, and what was not painted ahead yet is painted now.
void advance(int64_t n);
// Paints up to n units beyond those painted, without moving the shown
// position; the layer images then show more than the replay shows.
void paintAhead(int64_t n);
// Units painted beyond the shown position.
int64_t replayAhead();
// Ends a running replay: the layer images come back as they were and the
// status line shows "Listo". Does nothing when no replay is on. Every
// command that replaces the page calls it first.
void finishReplay();
// Replay state back to off, without restoring anything (start-up, tests).
void resetReplay();

}  // namespace tarn
