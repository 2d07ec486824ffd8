/*
 * Builds the byte pieces of a Motion JPEG AVI, which a caller puts together as headers, frames,
 * then index. The RIFF and "movi" chunks are left open with size 0, since their lengths depend on
 * the frames that follow.
 */
#include "export/avi_chunks.h"

namespace tarn {

ByteVec aviHeaders(const AviStream& s) {
  ByteVec out;
  ChunkWriter c{out};
  const uint32_t W = uint32_t(s.w), H = uint32_t(s.h), S = W * H * 3;
  c.open("RIFF");
  c.tag("AVI ");
  size_t hdrl = c.list("hdrl");
  size_t avih = c.open("avih");
  // Microseconds per frame: a rate of 25 gives 40000. The rate must not be 0.
  c.u32(1000000 / s.rate);
  c.u32(W * H * 3 * s.rate);
  c.u32(0);
  c.u32(16);
  c.u32(s.frames);
  c.u32(0);
  c.u32(1);
  c.u32(S);
  c.u32(W);
  c.u32(H);
  for (int i = 0; i < 4; i++) c.u32(0);
  c.close(avih);
  size_t strl = c.list("strl");
  size_t strh = c.open("strh");
  c.tag("vids");
  c.tag("MJPG");
  c.u32(0);
  c.u32(0);
  c.u32(0);
  c.u32(1);
  c.u32(s.rate);
  c.u32(0);
  c.u32(s.frames);
  c.u32(S);
  c.u32(0xFFFFFFFF);
  c.u32(0);
  c.u32(0);
  // Two 16-bit fields in one write: the width comes first in the file, then the height.
  c.u32(W + H * 65536);
  c.close(strh);
  size_t strf = c.open("strf");
  c.u32(40);
  c.u32(W);
  c.u32(H);
  c.u32(0x00180001);
  c.tag("MJPG");
  c.u32(S);
  for (int i = 0; i < 4; i++) c.u32(0);
  c.close(strf);
  c.close(strl);
  c.close(hdrl);
  c.list("movi");
  return out;
}

// The headers end with "LIST", a size and "movi", 12 bytes in all. The result is the start of
// "LIST", the position ChunkWriter::close takes; the size field lies 4 bytes further on.
size_t aviMovieListAt(const ByteVec& headers) { return headers.size() - 12; }

void aviFrame(ByteVec& out, const ByteVec& jpeg) {
  ChunkWriter c{out};
  // The recorded size leaves out the padding: a 5-byte JPEG is stored as size 5 followed by 6
  // bytes.
  size_t at = c.open("00dc");
  out.insert(out.end(), jpeg.begin(), jpeg.end());
  c.close(at);
}

ByteVec aviIndex(const std::vector<uint32_t>& offsets, const std::vector<uint32_t>& sizes) {
  ByteVec out;
  ChunkWriter c{out};
  size_t idx = c.open("idx1");
  for (size_t i = 0; i < offsets.size(); i++) {
    c.tag("00dc");
    c.u32(16);
    c.u32(offsets[i]);
    c.u32(sizes[i]);
  }
  c.close(idx);
  return out;
}

}  // namespace tarn
