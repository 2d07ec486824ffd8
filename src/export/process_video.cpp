/*
 * Replays the page's strokes once from start to end and streams the rendered frames to a file as
 * MP4 or AVI. processVideo opens the stream, lets one of the two writers put down a header, feeds
 * it one JPEG per video frame, and has it append the index and patch the sizes that were unknown
 * at the start. The file is then committed, or abandoned if any step failed.
 */
#include "export/process_video.h"

#include <algorithm>

#include "codec/codec.h"
#include "engine/compose.h"
#include "engine/engine_state.h"
#include "engine/process_replay.h"
#include "engine/raster.h"
#include "export/avi_chunks.h"
#include "export/mp4_boxes.h"
#include "export/process_movies.h"
#include "project/stream_write.h"

namespace tarn {

namespace {

constexpr uint64_t kAviMax = 0xFFFFFFFFull;  // RIFF sizes are 32-bit
constexpr uint64_t kMp4DataAt = 40;          // after ftyp and the streamed data header

ByteVec littleEndian32(uint32_t v) { return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}; }

// The containers as streamed: the header, one sample after another, then
// the index, with the sizes written last into the header.
struct Mp4Stream {
  StreamFile& f;
  Mp4Track track;
  Err begin() {
    ByteVec head = mp4FileType(), data = mp4StreamedDataHeader(0);
    head.insert(head.end(), data.begin(), data.end());
    return append(f, head);
  }
  Err frame(const ByteVec& jpeg) {
    track.offsets.push_back(f.size);
    track.sizes.push_back(uint32_t(jpeg.size()));
    return append(f, jpeg);
  }
  Err end(uint32_t frames) {
    track.times = {{frames, 1}};
    // Measured before the movie box is appended, because the payload covers the samples alone. The
    // 16-byte data header written by begin sits at 40 - 16 = 24 and is overwritten in place.
    const uint64_t payload = f.size - kMp4DataAt;
    if (Err e = append(f, mp4Movie(track))) return e;
    return patch(f, kMp4DataAt - 16, mp4StreamedDataHeader(payload));
  }
};

struct AviStreamWriter {
  StreamFile& f;
  size_t movi = 0;
  std::vector<uint32_t> offsets, sizes;
  Err begin(const AviStream& s) {
    ByteVec head = aviHeaders(s);
    movi = aviMovieListAt(head);
    return append(f, head);
  }
  Err frame(const ByteVec& jpeg) {
    // Reserves room for everything still to come: 8 bytes of chunk header, 16 index bytes for each
    // frame including this one, and 9 for the index's own header and a padding byte. A frame that
    // passes therefore leaves space for end to finish the file.
    if (f.size + jpeg.size() + 8 + 16 * (offsets.size() + 1) + 9 > kAviMax) return kVideoTooLong;
    offsets.push_back(uint32_t(f.size - (movi + 8)));
    sizes.push_back(uint32_t(jpeg.size()));
    ByteVec chunk;
    aviFrame(chunk, jpeg);
    return append(f, chunk);
  }
  Err end() {
    // Taken before the index grows the file. Both patched sizes leave out the 8 bytes of tag and
    // size that precede what they measure.
    const uint64_t moviSize = f.size - movi - 8;
    if (Err e = append(f, aviIndex(offsets, sizes))) return e;
    if (Err e = patch(f, movi + 4, littleEndian32(uint32_t(moviSize)))) return e;
    return patch(f, 4, littleEndian32(uint32_t(f.size - 8)));
  }
};

}  // namespace

// Never enlarges. A 4096 x 3 page with maxSide 1024 has z = 0.25 and gives 1024 x 1: the height
// 0.75 truncates to 0 and is raised to 1.
void videoFrameSize(int64_t W, int64_t H, int maxSide, int& w, int& h) {
  const double z = maxSide > 0 ? std::min(1.0, double(maxSide) / double(std::max(W, H))) : 1.0;
  w = std::max(1, int(double(W) * z));
  h = std::max(1, int(double(H) * z));
}

Err processVideo(const std::string& path, const VideoSettings& s) {
  Doc& d = engine.doc;
  if (d.Strokes.empty()) return "Aún no hay trazos";
  int w = 0, h = 0;
  videoFrameSize(d.W, d.H, s.maxSide, w, h);
  const int64_t frames = int64_t(s.fps) * s.seconds, hold = s.fps;
  const int quality = s.avi ? 94 : 95;

  StreamFile f;
  if (Err e = beginStream(f, path)) return e;
  Mp4Stream mp4{f, {}};
  mp4.track.w = w, mp4.track.h = h, mp4.track.timescale = uint32_t(s.fps);
  AviStreamWriter avi{f};
  // The AVI header states the frame count up front, so the loop below must deliver exactly frames
  // + hold frames.
  Err e = s.avi ? avi.begin({w, h, uint32_t(frames + hold), uint32_t(s.fps)}) : mp4.begin();

  finishReplay();
  beginReplay();
  const int64_t n = replayUnits(d);
  Image page(int(d.W), int(d.H));
  Image scaled(w, h);
  const bool scale = w != d.W || h != d.H;
  ByteVec jpeg;
  // -1 matches no unit count, so the first frame is rendered even when it stands at 0 units.
  int64_t shown = -1;
  for (int64_t k = 0; !e && k < frames + hold; k++) {
    // Spreads the n units so that the last moving frame lands on n: with n = 10 and 5 frames, the
    // units are 0, 2, 5, 7, 10. Frames that fall on the same count, and the whole hold, reuse the
    // last JPEG.
    const int64_t units = k < frames ? (frames > 1 ? n * k / (frames - 1) : n) : n;
    if (units != shown) {
      advance(units - std::max<int64_t>(shown, 0));
      shown = units;
      render(page, 0);
      if (scale) scaleInto(scaled, page, {0, 0, w, h});
      jpeg = codec::encodeJpeg(scale ? scaled : page, quality);
      if (jpeg.empty()) e = kJpegFailed;
    }
    if (!e) e = s.avi ? avi.frame(jpeg) : mp4.frame(jpeg);
  }
  // Runs after a failure too, so the replay is closed before any return.
  finishReplay();
  if (!e) e = s.avi ? avi.end() : mp4.end(uint32_t(frames + hold));
  if (e) {
    abandonStream(f);
    return e;
  }
  return commitStream(f);
}

}  // namespace tarn
