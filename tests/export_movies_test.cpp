// The MP4 and AVI of the drawing process: box and chunk layouts on small
// cases, the AVI's frame timing, and whole files made from a page.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "codec/gif_anim.h"
#include "engine_fixture.h"
#include "container_bytes.h"
#include "export/avi_chunks.h"
#include "export/mp4_boxes.h"
#include "export/process_movies.h"

using namespace tarn;
using namespace containertest;

namespace {


// Every box of an MP4 by path ("moov/trak/tkhd"): its offset and size.
void walk(const ByteVec& b, size_t from, size_t to, const std::string& path, std::map<std::string, std::pair<size_t, uint32_t>>& out) {
  // Boxes whose children start right after the 8-byte header of size and type.
  static const std::set<std::string> parents = {"moov", "trak", "mdia", "minf", "dinf", "stbl"};
  for (size_t at = from; at + 8 <= to;) {
    uint32_t n = be32(b, at);
    const std::string type = tag(b, at + 4), p = path + type;
    out[p] = {at, n};
    if (parents.count(type)) walk(b, at + 8, at + n, p + "/", out);
    // These two hold a version, flags and an entry count before their children, which therefore
    // start 16 bytes in.
    if (type == "dref" || type == "stsd") walk(b, at + 16, at + n, p + "/", out);
    // A size below 8 cannot cover the box's own header, and a size of 0 would keep the loop in
    // place for good.
    if (n < 8) break;
    at += n;
  }
}

// Times are pairs of frame count and duration in hundredths of a second. The first frame starts at
// 32, after the 24-byte file type box and the 8-byte mdat header, and the second at 32 + 1000.
Mp4Track twoFrames(int w, int h) {
  Mp4Track t;
  t.w = w, t.h = h;
  t.times = {{1, 120}, {1, 5}};
  t.sizes = {1000, 501};
  t.offsets = {32, 1032};
  return t;
}

TEST(Mp4Layout, EveryBoxHasItsSizeForTwoFrames) {
  ByteVec f = mp4FileType();
  ASSERT_EQ(f.size(), 24u);
  EXPECT_EQ(tag(f, 4), "ftyp");
  // The length is given because the text holds zero bytes, at which a plain literal would end.
  EXPECT_EQ(std::string(f.begin() + 8, f.end()), std::string("isom\0\0\x02\0isommp41", 16));
  ByteVec m = mp4Movie(twoFrames(640, 360));
  std::map<std::string, std::pair<size_t, uint32_t>> boxes;
  walk(m, 0, m.size(), "", boxes);
  // Each parent is 8 bytes plus its children: stbl is 8 + 102 + 32 + 28 + 28 + 24 = 222. A changed
  // leaf therefore changes every size above it.
  const std::map<std::string, uint32_t> sizes = {
      {"moov", 585}, {"moov/mvhd", 108}, {"moov/trak", 469}, {"moov/trak/tkhd", 92}, {"moov/trak/mdia", 369},
      {"moov/trak/mdia/mdhd", 32}, {"moov/trak/mdia/hdlr", 43}, {"moov/trak/mdia/minf", 286},
      {"moov/trak/mdia/minf/vmhd", 20}, {"moov/trak/mdia/minf/dinf", 36}, {"moov/trak/mdia/minf/dinf/dref", 28},
      {"moov/trak/mdia/minf/dinf/dref/url ", 12}, {"moov/trak/mdia/minf/stbl", 222},
      {"moov/trak/mdia/minf/stbl/stsd", 102}, {"moov/trak/mdia/minf/stbl/stsd/jpeg", 86},
      {"moov/trak/mdia/minf/stbl/stts", 32}, {"moov/trak/mdia/minf/stbl/stsc", 28},
      {"moov/trak/mdia/minf/stbl/stsz", 28}, {"moov/trak/mdia/minf/stbl/stco", 24},
  };
  for (auto& [p, n] : sizes) EXPECT_EQ(boxes[p].second, n) << p;
  EXPECT_EQ(m.size(), 585u);
  EXPECT_EQ(be32(m, boxes["moov/mvhd"].first + 24), 125u);  // duration 1.25 s at 100 a second
  const size_t tkhd = boxes["moov/trak/tkhd"].first;
  // Width and height are 16.16 fixed point, hence the factor 65536.
  EXPECT_EQ(be32(m, tkhd + 84), 640u * 65536);
  EXPECT_EQ(be32(m, tkhd + 88), 360u * 65536);
  // In the sample entry both are 16-bit fields side by side, read here as one number with the
  // width in the upper half.
  EXPECT_EQ(be32(m, boxes["moov/trak/mdia/minf/stbl/stsd/jpeg"].first + 32), 640u * 65536 + 360);
  const size_t stco = boxes["moov/trak/mdia/minf/stbl/stco"].first;
  EXPECT_EQ(be32(m, stco + 16), 32u);
  EXPECT_EQ(be32(m, stco + 20), 1032u);
}

TEST(Mp4Layout, OffsetsPast4GiBTakeSixtyFourBitChunkOffsets) {
  Mp4Track t = twoFrames(64, 64);
  t.offsets[1] = 0x100000010ull;
  ByteVec m = mp4Movie(t);
  std::map<std::string, std::pair<size_t, uint32_t>> boxes;
  walk(m, 0, m.size(), "", boxes);
  auto co = boxes["moov/trak/mdia/minf/stbl/co64"];
  // One large offset moves the whole table to 8-byte entries: 16 + 2 * 8 = 32.
  ASSERT_EQ(co.second, 32u);
  // The second entry starts at 16 + 8, with its upper half 1 and its lower half 16.
  EXPECT_EQ(be32(m, co.first + 24), 1u);
  EXPECT_EQ(be32(m, co.first + 28), 16u);
}

TEST(AviTiming, GifDelaysBecomeShowingsOnThe40MsGrid) {
  // The end time of each frame is rounded to the grid as (t + 2) / 4, and a frame gets what was
  // not shown yet. For 5, 5, 5, 5 the ends 5, 10, 15, 20 give 1, 3, 4, 5, so the showings are 1,
  // 2, 1, 1.
  const std::pair<std::vector<int>, std::vector<int>> cases[] = {
      {{12, 12, 120}, {3, 3, 30}},
      {{5, 5, 5, 5}, {1, 2, 1, 1}},
      {{0, 0, 0}, {1, 0, 0}},   // the first frame always shows once
      {{1, 1, 200}, {1, 0, 50}},
  };
  for (auto& [delays, shows] : cases) EXPECT_EQ(aviShowings(delays), shows);
}

TEST(AviLayout, HeadersHaveTheirSizesForAnyFrameSize) {
  for (auto [w, h] : {std::pair{640, 360}, std::pair{17, 3}}) {
    AviStream s{w, h, 36, 25};
    ByteVec b = aviHeaders(s);
    EXPECT_EQ(tag(b, 0), "RIFF");
    EXPECT_EQ(tag(b, 8), "AVI ");
    EXPECT_EQ(tag(b, 12), "LIST");
    // The list type takes 4 bytes, the avih chunk 8 + 56, and the strl list 8 + 116.
    EXPECT_EQ(le32(b, 16), 192u);
    EXPECT_EQ(tag(b, 20), "hdrl");
    EXPECT_EQ(tag(b, 24), "avih");
    EXPECT_EQ(le32(b, 28), 56u);
    EXPECT_EQ(le32(b, 32), 40000u);
    // Three bytes a pixel at 25 frames a second.
    EXPECT_EQ(le32(b, 36), uint32_t(w * h * 75));
    // This flag says that the file has an index.
    EXPECT_EQ(le32(b, 44), 16u);
    EXPECT_EQ(le32(b, 48), 36u);
    EXPECT_EQ(tag(b, 88), "LIST");
    EXPECT_EQ(le32(b, 92), 116u);
    EXPECT_EQ(tag(b, 96), "strl");
    EXPECT_EQ(tag(b, 100), "strh");
    EXPECT_EQ(tag(b, 108), "vids");
    EXPECT_EQ(tag(b, 112), "MJPG");
    EXPECT_EQ(le32(b, 100 + 8 + 52), uint32_t(w + h * 65536));
    EXPECT_EQ(tag(b, 164), "strf");
    // The RIFF header, the hdrl list with its own header, and the 12 bytes that open the movi
    // list.
    EXPECT_EQ(b.size(), 12u + 8 + 192 + 12);
    EXPECT_EQ(tag(b, aviMovieListAt(b)), "LIST");
  }
}

TEST(AviLayout, IndexOffsetsCountPaddingOfOddFrames) {
  ByteVec movi;
  aviFrame(movi, ByteVec(5, 1));
  aviFrame(movi, ByteVec(6, 2));
  EXPECT_EQ(movi.size(), 8u + 6 + 8 + 6);  // the odd frame padded
  // Offsets count from the "movi" tag, so the first chunk is at 4. The second is at 4 + 8 + 5 + 1
  // = 18, while the recorded length stays 5, without the padding byte.
  ByteVec idx = aviIndex({4, 4 + 8 + 5 + 1}, {5, 6});
  EXPECT_EQ(tag(idx, 0), "idx1");
  EXPECT_EQ(le32(idx, 4), 32u);
  EXPECT_EQ(le32(idx, 8 + 8), 4u);
  EXPECT_EQ(le32(idx, 8 + 12), 5u);
  EXPECT_EQ(le32(idx, 24 + 8), 18u);
}

struct MoviesTest : EngineTest {};

TEST_F(MoviesTest, Mp4OfAPageHoldsTheProcessFramesBackToBack) {
  line(5, 5, 90, 70, 9);
  ByteVec out;
  ASSERT_FALSE(mp4(out, ProcessOptions{}, OverlayText{}));
  std::map<std::string, std::pair<size_t, uint32_t>> boxes;
  walk(out, 0, out.size(), "", boxes);
  // The movie has one frame more than the stroke has points.
  const uint32_t N = uint32_t(engine.doc.Strokes[0].Points.size() + 1);
  EXPECT_EQ(boxes["ftyp"].first, 0u);
  EXPECT_EQ(boxes["mdat"].first, 24u);
  // Each frame adds 8 bytes of timing, 4 of size and 4 of offset; two frames give the 585 of the
  // layout test.
  EXPECT_EQ(boxes["moov"].second, 553 + 16 * N);
  const size_t stsz = boxes["moov/trak/mdia/minf/stbl/stsz"].first, stco = boxes["moov/trak/mdia/minf/stbl/stco"].first;
  uint32_t off = 32, total = 0;
  for (uint32_t i = 0; i < N; i++) {
    EXPECT_EQ(be32(out, stco + 16 + 4 * i), off);
    EXPECT_EQ(out[off], 0xFF);
    EXPECT_EQ(out[off + 1], 0xD8);  // a JPEG starts there
    // Stepping by the recorded size and meeting the next recorded offset proves that there are no
    // gaps.
    off += be32(out, stsz + 20 + 4 * i);
    total += be32(out, stsz + 20 + 4 * i);
  }
  EXPECT_EQ(boxes["mdat"].second, 8 + total);
  const size_t stts = boxes["moov/trak/mdia/minf/stbl/stts"].first;
  EXPECT_EQ(be32(out, stts + 20), 12u);
  // The finished drawing is held for 1.2 seconds.
  EXPECT_EQ(be32(out, stts + 16 + 8 * (N - 1) + 4), 120u);
}

TEST_F(MoviesTest, APageWithoutStrokesWritesNothing) {
  ByteVec out;
  // Both movie kinds must refuse before they write a byte, since the same buffer is checked at the
  // end.
  EXPECT_EQ(mp4(out, ProcessOptions{}, OverlayText{}), Err("Aún no hay trazos"));
  EXPECT_EQ(movie(out, ProcessOptions{}, OverlayText{}), Err("Aún no hay trazos"));
  EXPECT_TRUE(out.empty());
}

TEST_F(MoviesTest, AviRepeatsFramesOnItsGridAndIndexesEveryOne) {
  draw({{40, 40, 1}});  // two GIF frames: 12 and 120 hundredths
  ByteVec out;
  ASSERT_FALSE(movie(out, ProcessOptions{}, OverlayText{}));
  EXPECT_EQ(le32(out, 4), out.size() - 8);
  EXPECT_EQ(le32(out, 48), 33u);  // (12 + 2) / 4 = 3, then (132 + 2) / 4 = 33
  const size_t movi = 12 + 8 + 192;
  EXPECT_EQ(tag(out, movi + 8), "movi");
  // The index follows the movi list, after one padding byte if the list has an odd length.
  const size_t idx = movi + 8 + le32(out, movi + 4) + (le32(out, movi + 4) % 2);
  ASSERT_EQ(tag(out, idx), "idx1");
  EXPECT_EQ(le32(out, idx + 4), 33u * 16);
  uint32_t expect = 4;
  for (uint32_t i = 0; i < 33; i++) {
    const size_t e = idx + 8 + 16 * i;
    EXPECT_EQ(le32(out, e + 8), expect);
    const uint32_t len = le32(out, e + 12);
    EXPECT_EQ(le32(out, movi + 8 + expect + 4), len);
    // The expected offset moves on for every showing, so a repeated frame is stored again and not
    // just pointed at twice.
    expect += 8 + len + len % 2;
  }
}

}  // namespace
