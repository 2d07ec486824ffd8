#pragma once
// The replay of the drawing process: the page redrawn from nothing, unit by
// unit, into the layer image cache, with the live images put aside. The
// on-screen replay and the process exports both run on it.
#include <array>
#include <cstdint>

#include "engine/engine_state.h"
#include "engine/pen.h"

namespace tarn {

struct ReplayState {
  int64_t pos = 0;                          // stroke being replayed
  int64_t sub = 0;                          // next sample of that stroke
  Pen rp;                                   // the replay pen, fresh at every stroke
  Stroke cur;                               // stroke pos as fed (its decoded stencil kept)
  bool curLoaded = false;                   // cur holds stroke pos
  std::array<FrameSet, kSlots> backup{};    // the layer images as they were at the start
  int64_t units = 0;                        // the page's unit count at the start
  int64_t last = 0;                         // clock of the last on-screen step (ms)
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
// Replays up to n units, stopping at the end of the stroke list.
void advance(int64_t n);
// Ends a running replay: the layer images come back as they were and the
// status line shows "Listo". Does nothing when no replay is on. Every
// command that replaces the page calls it first.
void finishReplay();
// Replay state back to off, without restoring anything (start-up, tests).
void resetReplay();

}  // namespace tarn
