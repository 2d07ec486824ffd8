#pragma once
// Replay of many slots at once on the engine's workers. Each job continues
// one slot from the frame images it holds (blank, or a cached earlier state)
// with strokes of the page, and ends with exactly the images that painting
// those strokes one after another would leave. This is the only code that
// paints stored strokes: one stroke alone is a job of one stroke.
//
// The work splits three ways, each exact: slots are independent; frame
// images are independent; and within an image a pixel depends only on the
// strokes that reach it, in order, so bands of rows are replayed side by
// side. Pen paths are walked once per stroke (in parallel) into dab lists
// that every band then reads; image payloads (rasters, frame sets, stencils,
// caption glyphs) are decoded once. Strokes are taken in chunks so the dab
// lists and the decoded payloads stay within a fixed amount of memory; a
// stroke too long for one chunk is walked and painted a part at a time.
//
// A job may ask for keyframes: its images after given strokes, captured as
// shared tiles (engine/tiles.h) by the bands as they pass.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/engine_state.h"
#include "engine/tiles.h"

namespace tarn {

struct Keyframe {
  uint32_t after = 0;  // taken after the job's strokes[after]
  std::array<std::shared_ptr<TileGrid>, kFrames> grids{};  // filled by the run; none = no frame image
};

struct LayerJob {
  int slot = 0;
  FrameSet frames{};              // the starting images; owned by the job
  std::vector<uint32_t> strokes;  // indices into doc.Strokes, ascending, all of this slot
  std::array<TileGridRef, kFrames> baseGrids{};  // tiles the starting images were restored from, if any
  std::vector<Keyframe> keys;     // ascending `after`; the run fills their grids
};

// Runs the jobs against the strokes of engine.doc. progress(done), with done
// in 0..1, is called between chunks.
void runJobs(std::vector<LayerJob>& jobs, const std::function<void(double)>& progress = {});

// Paints one stroke (of any list) onto the given frame images of its slot.
void runStroke(FrameSet& frames, const Stroke& s);

// Strokes replayed by jobs since the program started.
uint64_t strokesReplayed();

}  // namespace tarn
