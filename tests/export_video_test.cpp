// The full-resolution process video: frame size, the streamed layout of
// both containers, the frames themselves, faults, and the command's options.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "codec/codec.h"
#include "engine/compose.h"
#include "engine_fixture.h"
#include "container_bytes.h"
#include "export/mp4_boxes.h"
#include "export/process_video.h"
#include "export/save_kinds.h"
#include "project/file_ops.h"
#include "cli_path.h"

using namespace tarn;
using namespace containertest;
namespace fs = std::filesystem;

namespace {

// Offset of the first place the four characters occur, or npos. In an MP4 the box's size field
// comes just before its tag, so callers subtract 4 to reach the start of the box.
size_t find(const ByteVec& b, const char* t) {
  for (size_t i = 0; i + 4 <= b.size(); i++)
    if (std::equal(t, t + 4, b.begin() + long(i))) return i;
  return std::string::npos;
}
// A file that can't be opened gives an empty vector.
ByteVec bytesOf(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return ByteVec(std::istreambuf_iterator<char>(f), {});
}

TEST(VideoLayout, FrameSizeIsThePagesOwnOrScaledDown) {
  // A limit of 0 means none, and a limit above the page never enlarges it. 1080x1350 within 640
  // gives 1080 * 640 / 1350 = 512 wide; 4096x16 within 16 would round to a height of 0 and is kept
  // at 1.
  struct Case {
    int64_t W, H;
    int maxSide, w, h;
  } cases[] = {{1080, 1350, 0, 1080, 1350}, {1080, 1350, 640, 512, 640}, {1080, 1350, 4000, 1080, 1350},
               {4096, 16, 16, 16, 1}, {300, 200, 300, 300, 200}};
  for (const Case& c : cases) {
    int w = 0, h = 0;
    videoFrameSize(c.W, c.H, c.maxSide, w, h);
    EXPECT_EQ(w, c.w) << c.W << "x" << c.H << " " << c.maxSide;
    EXPECT_EQ(h, c.h) << c.W << "x" << c.H << " " << c.maxSide;
  }
}

TEST(VideoLayout, StreamedDataHeaderTakesSixtyFourBitsPast4GiB) {
  // Both forms take 16 bytes, so the place of the frame data doesn't depend on its length. Here an
  // empty 8-byte "free" box fills the space and "mdat" counts its own 8-byte header: 1000 + 8.
  ByteVec small = mp4StreamedDataHeader(1000);
  ASSERT_EQ(small.size(), 16u);
  EXPECT_EQ(be32(small, 0), 8u);
  EXPECT_EQ(tag(small, 4), "free");
  EXPECT_EQ(be32(small, 8), 1008u);
  EXPECT_EQ(tag(small, 12), "mdat");
  const uint64_t big = 5ull << 30;
  ByteVec wide = mp4StreamedDataHeader(big);
  ASSERT_EQ(wide.size(), 16u);
  // A 32-bit size of 1 says that the real size follows the tag in 64 bits. That size counts the
  // whole 16-byte header.
  EXPECT_EQ(be32(wide, 0), 1u);
  EXPECT_EQ(tag(wide, 4), "mdat");
  EXPECT_EQ((uint64_t(be32(wide, 8)) << 32) | be32(wide, 12), big + 16);
}

struct VideoTest : EngineTest {
  fs::path dir = fs::temp_directory_path() / ("tarn-video-" + std::to_string(getpid()));
  void SetUp() override {
    EngineTest::SetUp();
    fs::create_directories(dir);
    engine.wig = 2;
    line(5, 5, 90, 70, 30);
    line(5, 70, 90, 5, 30);
  }
  void TearDown() override { fs::remove_all(dir); }
  // Counts leftover work files in the test's folder, known by their name prefix.
  int temporaries() {
    int n = 0;
    for (auto& e : fs::directory_iterator(dir)) n += e.path().filename().string().starts_with(".tarn-");
    return n;
  }
};

TEST_F(VideoTest, Mp4HasEveryFrameAndAHoldAndEndsOnThePage) {
  // Making the video replays the page, so the drawn frames must be the same afterwards and the
  // engine must be out of replay.
  const auto before = snapshotFrames();
  const fs::path f = dir / "v.mp4";
  ASSERT_FALSE(processVideo(f.string(), VideoSettings{10, 2, 0, false}));
  EXPECT_EQ(snapshotFrames(), before);
  EXPECT_FALSE(engine.replay);
  ByteVec b = bytesOf(f);
  EXPECT_EQ(tag(b, 4), "ftyp");
  EXPECT_EQ(tag(b, 28), "free");
  EXPECT_EQ(tag(b, 36), "mdat");
  // "mdat" starts at byte 32, after 24 bytes of "ftyp" and 8 of "free"; adding its size gives the
  // next box. "moov" comes last and must end exactly with the file.
  const size_t moov = 32 + be32(b, 32);
  ASSERT_EQ(tag(b, moov + 4), "moov");
  EXPECT_EQ(moov + be32(b, moov), b.size());
  // From the start of the box, "stsz" has its count at 16 and its sizes from 20, while "stco" has
  // its offsets from 16.
  const size_t stsz = find(b, "stsz") - 4, stco = find(b, "stco") - 4;
  const uint32_t n = be32(b, stsz + 16);
  EXPECT_EQ(n, 30u);  // 2 s at 10 a second, then a second of hold
  EXPECT_EQ(be32(b, find(b, "mvhd") + 16), 10u);  // the time scale: one unit a frame
  EXPECT_EQ(be32(b, find(b, "mvhd") + 20), 30u);
  // The first frame follows the data header directly: 32 + 8 = 40.
  EXPECT_EQ(be32(b, stco + 16), 40u);
  // Each frame has its own offset entry, so the last of 30 is entry 29 in both tables.
  const uint32_t lastAt = be32(b, stco + 16 + 4 * (n - 1)), lastSize = be32(b, stsz + 20 + 4 * (n - 1));
  auto last = codec::decode(std::span<const uint8_t>(b.data() + lastAt, lastSize));
  ASSERT_TRUE(last.has_value());
  Image page(96, 80);
  render(page, 0);
  int far = 0;
  // JPEG changes values slightly, above all along the edges of strokes, so a few large differences
  // are allowed.
  for (size_t i = 0; i < page.px.size(); i++) far += std::abs(int(page.px[i]) - last->px[i]) > 48;
  EXPECT_LT(far, 60);
  // The first frame is the empty page.
  auto first = codec::decode(std::span<const uint8_t>(b.data() + 40, be32(b, stsz + 20)));
  ASSERT_TRUE(first.has_value());
  EXPECT_LT(std::abs(int(first->get(40, 40).R) - engine.doc.Paper.R), 4);
}

TEST_F(VideoTest, AviCountsItsFramesAndIndexesThem) {
  const fs::path f = dir / "v.avi";
  ASSERT_FALSE(processVideo(f.string(), VideoSettings{12, 1, 48, true}));
  ByteVec b = bytesOf(f);
  // The RIFF size leaves out its own tag and size field, 8 bytes together.
  EXPECT_EQ(le32(b, 4), b.size() - 8);
  // Microseconds a frame, cut to a whole number: 83333.
  EXPECT_EQ(le32(b, 32), 1000000u / 12);
  EXPECT_EQ(le32(b, 48), 24u);  // 12 frames and 12 of hold
  // The 96x80 page within a longest side of 48 is halved to 48x40.
  EXPECT_EQ(le32(b, 64), 48u);
  EXPECT_EQ(le32(b, 68), 40u);
  const size_t idx = find(b, "idx1");
  ASSERT_NE(idx, std::string::npos);
  // An index entry takes 16 bytes. Its offset field counts from the "movi" tag, so the first frame
  // chunk, right after those four characters, is at 4.
  EXPECT_EQ(le32(b, idx + 4), 24u * 16);
  EXPECT_EQ(le32(b, idx + 16), 4u);
}

TEST_F(VideoTest, APageWithoutStrokesAndFailedWritesLeaveNothing) {
  const fs::path f = dir / "v.mp4";
  { std::ofstream(f) << "old"; }
  // A new page with no strokes is refused before anything is written.
  start(64, 64);
  EXPECT_EQ(processVideo(f.string(), VideoSettings{}), Err("Aún no hay trazos"));
  line(5, 5, 60, 60);
  // The sizes written last into the header fail.
  FileOps saved = fileOps();
  // Only writing at a position fails, so the frames themselves go out and the fault comes at the
  // end of the work.
  fileOps().writeAt = [](FileHandle, uint64_t, const uint8_t*, size_t) { return Err("No space left on device"); };
  EXPECT_EQ(processVideo(f.string(), VideoSettings{5, 1, 0, false}), Err("No space left on device"));
  // The file operations are shared by the whole program and must be put back before anything else
  // writes.
  fileOps() = saved;
  // The old file survives a failed export untouched.
  EXPECT_EQ(bytesOf(f), ByteVec({'o', 'l', 'd'}));
  EXPECT_EQ(temporaries(), 0);
  EXPECT_FALSE(engine.replay);
}

struct CliRun {
  int code;
  std::string err;
};

CliRun videoCli(const fs::path& dir, const std::string& args) {
  const std::string err = (dir / "err").string();
  int rc = std::system((tarnCliCommand() + " video " + args + " >/dev/null 2>" + err).c_str());
  std::ifstream in(err);
  std::string text((std::istreambuf_iterator<char>(in)), {});
  return {WEXITSTATUS(rc), text};
}

TEST_F(VideoTest, TheCommandRefusesBadOptionsWithAMessage) {
  const std::string project = (dir / "a.tarn").string();
  ASSERT_FALSE(save(project, "tarn", 0));
  const std::string out = (dir / "o.mp4").string();
  const std::pair<std::string, std::string> cases[] = {
      {"--fps 0", "--fps: un número entero de 1 a 120"},
      {"--fps -5", "--fps: un número entero de 1 a 120"},
      {"--fps abc", "--fps: un número entero de 1 a 120"},
      {"--fps 30.5", "--fps: un número entero de 1 a 120"},
      {"--fps 99999999999", "--fps: un número entero de 1 a 120"},
      {"--seconds 0", "--seconds: un número entero de 1 a 3600"},
      {"--seconds 100000", "--seconds: un número entero de 1 a 3600"},
      {"--max-side 0", "--max-side: un número entero de 16 a 16384"},
      {"--max-side -640", "--max-side: un número entero de 16 a 16384"},
      {"--max-side 1000000", "--max-side: un número entero de 16 a 16384"},
      {"--fps", "--fps: un número entero de 1 a 120"},
      {"--speed 2", "Opción desconocida: --speed"},
      {"--page 5", "Índice inválido"},
  };
  // The options go last on the line, so a bare "--fps" really has no value after it. The whole
  // error text is compared, so nothing else may be printed there.
  for (auto& [opts, msg] : cases) {
    CliRun r = videoCli(dir, project + " " + out + " " + opts);
    EXPECT_EQ(r.code, 1) << opts;
    EXPECT_EQ(r.err, msg + "\n") << opts;
  }
  CliRun ext = videoCli(dir, project + " " + (dir / "o.gif").string());
  EXPECT_EQ(ext.code, 1);
  EXPECT_EQ(ext.err, "Usa la extensión .mp4 o .avi\n");
  // None of the refused runs may have created the output.
  EXPECT_FALSE(fs::exists(out));
  // The same project and path work with valid options, so the refusals above came from the options
  // alone.
  CliRun ok = videoCli(dir, project + " " + out + " --fps 4 --seconds 1 --max-side 32 --page 0");
  EXPECT_EQ(ok.code, 0) << ok.err;
  EXPECT_TRUE(fs::exists(out));
}

}  // namespace
