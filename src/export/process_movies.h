#pragma once
// The drawing process as video: the frames and timing of the process GIF,
// each frame a JPEG, in an MP4 ("mp4") or an AVI at 25 frames a second ("avi").
#include <vector>

#include "codec/bytes.h"
#include "codec/err.h"
#include "codec/gif_anim.h"
#include "export/process_options.h"

namespace tarn {

inline constexpr const char* kVideoTooLong = "Video muy largo. Reduce la duración";
inline constexpr const char* kJpegFailed = "No se pudo escribir el JPEG";

// Appends the MP4 of the process to out.
Err mp4(ByteVec& out, const ProcessOptions& o, const OverlayText& t);
// Appends the AVI of the process to b.
Err movie(ByteVec& b, const ProcessOptions& o, const OverlayText& t);

// The two containers around frames already decoded from a process GIF.
Err mp4Frames(ByteVec& out, const std::vector<codec::ShownFrame>& frames);
Err movieFrames(ByteVec& b, const std::vector<codec::ShownFrame>& frames);

// The AVI's showings of GIF frames with these delays (hundredths): how many
// 40 ms video frames each GIF frame fills.
std::vector<int> aviShowings(const std::vector<int>& delays);

}  // namespace tarn
