#pragma once
// The drawing process as a full-resolution video: the page re-rendered from
// its strokes in one incremental replay, frames evenly spaced over the replay
// units, then a one-second hold on the finished page. Frames are encoded and
// written one at a time, so memory stays flat whatever the length.
#include <string>

#include "codec/err.h"

namespace tarn {

struct VideoSettings {
  int fps = 30;
  int seconds = 20;
  int maxSide = 0;  // longer side of the frames at most this; 0 the page's own size
  bool avi = false;  // else MP4
};

// The frame size for a W x H page: the page's own, or scaled down so that
// its longer side is maxSide.
void videoFrameSize(int64_t W, int64_t H, int maxSide, int& w, int& h);

// Writes the video of the current page to path ("Aún no hay trazos" for a
// page without strokes). The layer images are as before afterwards.
Err processVideo(const std::string& path, const VideoSettings& s);

}  // namespace tarn
