/*
 * Builds the process GIF in memory, decodes it back and wraps its frames as JPEGs in a video
 * container. mp4 and movie share that first half through processFrames, then hand the frames to
 * mp4Frames or movieFrames. The MP4 stores a duration for each frame, while the AVI runs at a
 * fixed rate, so aviShowings decides how often a frame is repeated or whether it is dropped.
 */
#include "export/process_movies.h"

#include <algorithm>

#include "codec/codec.h"
#include "codec/gif_anim.h"
#include "export/avi_chunks.h"
#include "export/mp4_boxes.h"
#include "export/process_frames.h"

namespace tarn {

namespace {

constexpr size_t kAviLimit = 209715200;  // 200 MiB

// The process GIF, made and read back as the videos' frames.
Result<std::vector<codec::ShownFrame>> processFrames(const ProcessOptions& o, const OverlayText& t) {
  ByteVec gif;
  if (Err e = processGIF(gif, o, t)) return std::unexpected(e);
  return codec::decodeGifFrames(gif);
}

}  // namespace

// Rounding the running total, not each delay, keeps errors from adding up. Delays {2, 2, 2} reach
// totals 2, 4, 6, which round to 1, 1, 2 video frames, so the showings are {1, 0, 1}. The minimum
// of 1 gives the first GIF frame at least one showing.
std::vector<int> aviShowings(const std::vector<int>& delays) {
  std::vector<int> out;
  int64_t elapsed = 0, shown = 0;
  for (int d : delays) {
    elapsed += d;
    const int64_t upTo = std::max<int64_t>(1, (elapsed + 2) / 4);
    out.push_back(int(std::max<int64_t>(0, upTo - shown)));
    shown = std::max(shown, upTo);
  }
  return out;
}

Err mp4(ByteVec& out, const ProcessOptions& o, const OverlayText& t) {
  auto frames = processFrames(o, t);
  if (!frames) return frames.error();
  return mp4Frames(out, *frames);
}

Err movie(ByteVec& b, const ProcessOptions& o, const OverlayText& t) {
  auto frames = processFrames(o, t);
  if (!frames) return frames.error();
  return movieFrames(b, *frames);
}

Err mp4Frames(ByteVec& out, const std::vector<codec::ShownFrame>& frames) {
  Mp4Track track;
  // frames must hold at least one frame, since the first sets the size of the whole track.
  track.w = frames[0].im.w, track.h = frames[0].im.h;
  ByteVec ftyp = mp4FileType();
  out.insert(out.end(), ftyp.begin(), ftyp.end());
  BoxWriter b{out};
  const size_t mdat = b.open("mdat");
  for (const codec::ShownFrame& f : frames) {
    const size_t at = out.size();
    ByteVec jpeg = codec::encodeJpeg(f.im, 95);
    if (jpeg.empty()) return kJpegFailed;
    out.insert(out.end(), jpeg.begin(), jpeg.end());
    track.offsets.push_back(at);
    track.sizes.push_back(uint32_t(jpeg.size()));
    // A run of one sample; delays below 2 are raised to 2.
    track.times.push_back({1, uint32_t(std::max(2, f.delay))});
  }
  b.close(mdat);
  ByteVec moov = mp4Movie(track);
  out.insert(out.end(), moov.begin(), moov.end());
  return {};
}

Err movieFrames(ByteVec& b, const std::vector<codec::ShownFrame>& frames) {
  std::vector<int> delays;
  for (auto& f : frames) delays.push_back(f.delay);
  const std::vector<int> showings = aviShowings(delays);
  // Each GIF frame is encoded once, and only when it is shown.
  std::vector<ByteVec> jpegs(frames.size());
  AviStream s;
  s.w = frames[0].im.w, s.h = frames[0].im.h;
  for (size_t j = 0; j < frames.size(); j++) {
    if (showings[j] == 0) continue;
    jpegs[j] = codec::encodeJpeg(frames[j].im, 94);
    if (jpegs[j].empty()) return kJpegFailed;
    s.frames += uint32_t(showings[j]);
  }
  // The headers carry the total frame count, so the showings are summed before they are built.
  ByteVec out = aviHeaders(s);
  const size_t movi = aviMovieListAt(out);
  std::vector<uint32_t> offsets, sizes;
  for (size_t j = 0; j < frames.size(); j++)
    for (int k = 0; k < showings[j]; k++) {
      if (out.size() > kAviLimit) return kVideoTooLong;
      // Index offsets count from the list's type word, 8 bytes past the start of the list.
      offsets.push_back(uint32_t(out.size() - (movi + 8)));
      sizes.push_back(uint32_t(jpegs[j].size()));
      aviFrame(out, jpegs[j]);
    }
  ChunkWriter c{out};
  // The list is closed before the index is appended so that its size leaves the index out; the
  // outer chunk at 0 is closed last and takes it in.
  c.close(movi);
  ByteVec idx = aviIndex(offsets, sizes);
  out.insert(out.end(), idx.begin(), idx.end());
  c.close(0);
  b.insert(b.end(), out.begin(), out.end());
  return {};
}

}  // namespace tarn
