/*
 * Builds in memory the bytes that surround the JPEG samples of a video file. The functions write
 * through a BoxWriter, whose close measures from the box's start to the end of the buffer, so a
 * box must be closed right after its last child. mp4Movie needs final sample sizes and absolute
 * offsets. The streamed data header takes 16 bytes in both forms, so sample positions do not
 * depend on the payload's length.
 */
#include "export/mp4_boxes.h"

namespace tarn {

namespace {

// The identity matrix: the first two columns are 16.16 fixed point, the last is 2.30, so
// 0x40000000 is 1.0 there.
void unity(BoxWriter& b) {
  const uint32_t m[9] = {0x00010000, 0, 0, 0, 0x00010000, 0, 0, 0, 0x40000000};
  for (uint32_t v : m) b.u32(v);
}

// Version and flags 0, creation and modification times 0, the time scale and the duration.
void clock(BoxWriter& b, uint32_t timescale, uint32_t duration) {
  b.u32(0), b.u32(0), b.u32(0);
  b.u32(timescale);
  b.u32(duration);
}

// Sums the runs in time scale units: (3, 20) and (1, 110) give 170.
uint64_t duration(const Mp4Track& t) {
  uint64_t d = 0;
  for (auto& [count, delta] : t.times) d += uint64_t(count) * delta;
  return d;
}

void sampleEntry(BoxWriter& b, const Mp4Track& t) {
  size_t stsd = b.open("stsd");
  b.u32(0);
  b.u32(1);
  size_t jpeg = b.open("jpeg");
  b.u32(0);
  b.u32(1);  // six reserved bytes and data reference index 1
  b.zeros(16);
  // Width in the high half, height in the low: 640 x 360 is 0x02800168.
  b.u32(uint32_t(t.w) << 16 | uint32_t(t.h & 0xFFFF));
  b.u32(0x00480000);
  b.u32(0x00480000);
  b.u32(0);
  b.u16(1);
  b.zeros(32);
  b.u32(0x0018FFFF);
  b.close(jpeg);
  b.close(stsd);
}

void sampleTables(BoxWriter& b, const Mp4Track& t) {
  size_t stbl = b.open("stbl");
  sampleEntry(b, t);
  size_t stts = b.open("stts");
  b.u32(0);
  b.u32(uint32_t(t.times.size()));
  for (auto& [count, delta] : t.times) b.u32(count), b.u32(delta);
  b.close(stts);
  size_t stsc = b.open("stsc");
  b.u32(0);
  // One run covers the file: from chunk 1 on, each chunk holds one sample of description 1. That
  // is why the sample offsets can serve as chunk offsets below.
  b.u32(1);
  b.u32(1);
  b.u32(1);
  b.u32(1);
  b.close(stsc);
  size_t stsz = b.open("stsz");
  b.u32(0);
  // A zero common size means that a size per sample follows.
  b.u32(0);
  b.u32(uint32_t(t.sizes.size()));
  for (uint32_t s : t.sizes) b.u32(s);
  b.close(stsz);
  // A single offset beyond 32 bits switches the whole table, since its entries share one width.
  bool wide = false;
  for (uint64_t o : t.offsets) wide = wide || o > 0xFFFFFFFFu;
  size_t stco = b.open(wide ? "co64" : "stco");
  b.u32(0);
  b.u32(uint32_t(t.offsets.size()));
  for (uint64_t o : t.offsets) wide ? b.u64(o) : b.u32(uint32_t(o));
  b.close(stco);
  b.close(stbl);
}

}  // namespace

ByteVec mp4FileType() {
  ByteVec out;
  BoxWriter b{out};
  size_t ftyp = b.open("ftyp");
  b.tag("isom");
  b.u32(512);
  b.tag("isom");
  b.tag("mp41");
  b.close(ftyp);
  return out;
}

ByteVec mp4StreamedDataHeader(uint64_t payload) {
  ByteVec out;
  BoxWriter b{out};
  // The 8 is the "mdat" header, so 4294967287 is the longest payload for the short form.
  if (payload + 8 <= 0xFFFFFFFFu) {
    b.u32(8);
    b.tag("free");
    b.u32(uint32_t(payload + 8));
    b.tag("mdat");
  } else {
    // A size of 1 says that the real size follows the type as 64 bits.
    b.u32(1);
    b.tag("mdat");
    b.u64(payload + 16);
  }
  return out;
}

ByteVec mp4Movie(const Mp4Track& t) {
  ByteVec out;
  BoxWriter b{out};
  const uint32_t D = uint32_t(duration(t));
  size_t moov = b.open("moov");

  size_t mvhd = b.open("mvhd");
  clock(b, t.timescale, D);
  b.u32(0x00010000);
  b.u32(0x01000000);
  b.u32(0), b.u32(0);
  unity(b);
  b.zeros(24);
  b.u32(2);
  b.close(mvhd);

  size_t trak = b.open("trak");
  size_t tkhd = b.open("tkhd");
  b.u32(7);
  b.u32(0), b.u32(0);
  b.u32(1);
  b.u32(0);
  b.u32(D);
  b.u32(0), b.u32(0);
  b.u32(0);
  b.u32(0);
  unity(b);
  b.u32(uint32_t(t.w) << 16);
  b.u32(uint32_t(t.h) << 16);
  b.close(tkhd);

  size_t mdia = b.open("mdia");
  size_t mdhd = b.open("mdhd");
  clock(b, t.timescale, D);
  b.u32(0x55C40000);
  b.close(mdhd);
  size_t hdlr = b.open("hdlr");
  b.u32(0), b.u32(0);
  b.tag("vide");
  b.zeros(12);
  static const char kName[] = "Tarn Paint";
  out.insert(out.end(), kName, kName + sizeof kName);  // with its zero byte
  b.close(hdlr);

  size_t minf = b.open("minf");
  size_t vmhd = b.open("vmhd");
  b.u32(1);
  b.u32(0), b.u32(0);
  b.close(vmhd);
  size_t dinf = b.open("dinf");
  size_t dref = b.open("dref");
  b.u32(0);
  b.u32(1);
  size_t url = b.open("url ");
  // Flag 1 means the samples are in this same file, so no address string follows.
  b.u32(1);
  b.close(url);
  b.close(dref);
  b.close(dinf);
  sampleTables(b, t);
  b.close(minf);
  b.close(mdia);
  b.close(trak);
  b.close(moov);
  return out;
}

}  // namespace tarn
