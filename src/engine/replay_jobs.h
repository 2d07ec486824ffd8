#pragma once
// Replay of many slots at once on the engine's workers. Each job continues
// one slot from the frame images it holds (blank, or a cached earlier state)
// with strokes of the page, and ends with exactly the images that paint()
// of those strokes one after another would leave.
//
// The work splits three ways, each exact: slots are independent; frame
// images are independent; and within an image a pixel depends only on the
// strokes that reach it, in order, so bands of rows are replayed side by
// side. Pen paths are walked once per stroke (in parallel) into dab lists
// that every band then reads; image payloads (rasters, frame sets, stencils)
// are decoded once. Strokes are taken in chunks so the dab lists and the
// decoded payloads stay within a fixed amount of memory.
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/engine_state.h"

namespace tarn {

struct LayerJob {
  int slot = 0;
  FrameSet frames{};              // the starting images; owned by the job
  std::vector<uint32_t> strokes;  // indices into doc.Strokes, ascending, all of this slot
};

// Runs the jobs against the strokes of engine.doc. progress(done), with done
// in 0..1, is called between chunks.
void runJobs(std::vector<LayerJob>& jobs, const std::function<void(double)>& progress = {});

// Strokes replayed by jobs since the program started.
uint64_t strokesReplayed();

}  // namespace tarn
