// Every process and animation export of tarn-cli read by independent tools:
// ffprobe and ffmpeg for the videos, PIL and ImageMagick for the GIFs.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include "engine_fixture.h"
#include "export/save_kinds.h"
#include "cli_path.h"

using namespace tarn;
namespace fs = std::filesystem;

namespace {

// Standard output of a shell command, and whether it exited with 0.
std::pair<bool, std::string> run(const std::string& cmd) {
  // Only standard output is captured, so callers that want error text add 2>&1 to the command
  // themselves.
  std::string out;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return {false, ""};
  char buf[4096];
  // Reads to the end of the pipe before pclose, so the command can finish writing and its wait
  // status is the real one. The status is 0 only for a normal exit with code 0.
  for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  return {pclose(p) == 0, out};
}

// Judges by the exit status alone; the output is thrown away.
bool have(const std::string& tool) { return run("command -v " + tool + " >/dev/null 2>&1").first; }

// The system Python, which has PIL from the Debian package.
std::string python() { return fs::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3"; }

struct ExportToolsTest : EngineTest {
  fs::path dir = fs::temp_directory_path() / ("tarn-export-tools-" + std::to_string(getpid()));
  std::string project;
  void SetUp() override {
    EngineTest::SetUp();
    fs::create_directories(dir);
    engine.wig = 4;
    line(5, 5, 90, 70, 30);
    line(5, 70, 90, 5, 30);
    engine.doc.Delay = 7;
    project = (dir / "a.tarn").string();
    ASSERT_FALSE(save(project, "tarn", 0));
  }
  void TearDown() override { fs::remove_all(dir); }
  std::string exported(const std::string& kind, const std::string& ext) {
    std::string out = (dir / (kind + "." + ext)).string();
    auto [ok, text] = run(tarnCliCommand() + " export " + project + " " + kind + " " + out + " 2>&1");
    EXPECT_TRUE(ok) << kind << ": " << text;
    return out;
  }
};

// Frame count, loop, then per frame "delay/disposal/transparency".
constexpr const char* kPil =
    "import sys\nfrom PIL import Image\nim = Image.open(sys.argv[1])\nout = [str(im.n_frames), str(im.info.get('loop'))]\n"
    "for i in range(im.n_frames):\n  im.seek(i)\n"
    "  out.append('%s/%s/%s' % (im.info.get('duration'), im.disposal_method, im.info.get('transparency')))\n"
    "print(' '.join(out))\n";

// The script sits between double quotes in the shell command, so it must hold no double quote,
// dollar sign or backquote. With empty output find_last_not_of gives npos, npos + 1 wraps to 0,
// and the result is an empty string.
std::string pil(const std::string& file) {
  auto [ok, text] = run(python() + " -c \"" + std::string(kPil) + "\" " + file);
  EXPECT_TRUE(ok) << text;
  return text.substr(0, text.find_last_not_of('\n') + 1);
}

TEST_F(ExportToolsTest, AnimatedGifsReadByPilAndImageMagick) {
  if (!have(python() + " -c 'import PIL'") || !have("identify")) GTEST_SKIP() << "PIL or ImageMagick missing";
  std::string gif = exported("gif", "gif"), clear = exported("clearGIF", "gif");
  // Four frames, loop 0 (forever), then 70 ms each with no disposal and no transparent colour.
  EXPECT_EQ(pil(gif), "4 0 70/0/None 70/0/None 70/0/None 70/0/None");
  // PIL keeps the transparency of the first frame in its info.
  std::string c = pil(clear);
  // Disposal 2 clears a frame before the next one, so strokes don't pile up through the
  // transparent parts. The 14 characters compared stop just after the second frame's delay.
  EXPECT_EQ(c.substr(0, 14), "4 0 70/2/0 70/") << c;
  auto [ok, im] = run("identify -format '%w %h %T %D|' " + clear);
  ASSERT_TRUE(ok);
  // The format ends each frame with a bar, so four equal pieces also prove the frame count.
  EXPECT_EQ(im, "96 80 7 Background|96 80 7 Background|96 80 7 Background|96 80 7 Background|");
  // The quotes keep the shell from reading [0], the first frame, as a file pattern.
  auto [ok2, alpha] = run("convert '" + clear + "[0]' -format '%[opaque]' info:");
  EXPECT_EQ(alpha, "false");  // the paper is left out
}

TEST_F(ExportToolsTest, ProcessGifReadByPilAndImageMagick) {
  if (!have(python() + " -c 'import PIL'") || !have("identify")) GTEST_SKIP() << "PIL or ImageMagick missing";
  std::string gif = exported("process", "gif");
  std::string p = pil(gif);
  std::istringstream in(p);
  int n = 0, loop = -1;
  in >> n >> loop;
  // 60 frames of the replay and one last frame that is held.
  EXPECT_EQ(n, 61);
  EXPECT_EQ(loop, 0);
  // The last replay frame lasts 120 ms and the held one 1200 ms, whatever the page's own delay of
  // 70 ms.
  EXPECT_NE(p.find(" 120/0/None 1200/0/None"), std::string::npos) << p;
  // identify prints one line a frame, so the line count is a second opinion on PIL's 61.
  auto [ok, frames] = run("identify " + gif + " | wc -l");
  EXPECT_EQ(std::atoi(frames.c_str()), 61);
}

TEST_F(ExportToolsTest, VideosDecodeEveryFrameAtTheirRateAndLength) {
  if (!have("ffprobe") || !have("ffmpeg")) GTEST_SKIP() << "ffmpeg missing";
  // The MP4 gives its held frame a longer duration and needs 61 samples; the AVI has one fixed
  // rate and must repeat frames instead, 60 * 3 + 30 = 210.
  struct Case {
    std::string kind;
    std::string probe;  // codec, size, duration, frames
  } cases[] = {
      // 60 frames of 12 hundredths and 1.2 s of hold: 8.4 s.
      {"mp4", "mjpeg,96,80,8.400000,61"},
      // On the 40 ms grid: 3 showings each, then 30: 210 frames at 25 a second.
      {"avi", "mjpeg,96,80,8.400000,210"},
  };
  for (const Case& c : cases) {
    std::string f = exported(c.kind, c.kind);
    // Decodes everything and discards the pictures. At this log level any text at all is a
    // decoding error, so it must stay empty even when ffmpeg exits with 0.
    auto [dec, err] = run("ffmpeg -v error -i " + f + " -f null - 2>&1");
    EXPECT_TRUE(dec && err.empty()) << c.kind << ": " << err;
    // -count_frames decodes the stream and counts what comes out, rather than trusting the number
    // in the container. ffprobe prints fields in its own order, not the order asked for, so
    // duration comes before the frame count.
    auto [ok, probe] = run("ffprobe -v error -count_frames -select_streams v:0 -show_entries "
                           "stream=codec_name,width,height,nb_read_frames,duration -of csv=p=0 " + f);
    ASSERT_TRUE(ok) << probe;
    EXPECT_EQ(probe.substr(0, probe.find('\n')), c.probe) << c.kind;
    auto [ok2, rate] = run("ffprobe -v error -select_streams v:0 -show_entries stream=r_frame_rate -of csv=p=0 " + f);
    // Only the AVI has frames of equal length; the MP4's held frame makes its rate no useful
    // check.
    if (c.kind == "avi") EXPECT_EQ(rate, "25/1\n");
  }
}

TEST_F(ExportToolsTest, FullResolutionVideosDecodeEveryFrameAtTheirRate) {
  if (!have("ffprobe") || !have("ffmpeg")) GTEST_SKIP() << "ffmpeg missing";
  for (const char* ext : {"mp4", "avi"}) {
    std::string f = (dir / (std::string("full.") + ext)).string();
    auto [made, text] = run(tarnCliCommand() + " video " + project + " " + f + " --fps 10 --seconds 2 2>&1");
    ASSERT_TRUE(made) << text;
    auto [dec, err] = run("ffmpeg -v error -i " + f + " -f null - 2>&1");
    EXPECT_TRUE(dec && err.empty()) << ext << ": " << err;
    auto [ok, probe] = run("ffprobe -v error -count_frames -select_streams v:0 -show_entries "
                           "stream=codec_name,width,height,r_frame_rate,duration,nb_read_frames -of csv=p=0 " + f);
    ASSERT_TRUE(ok) << probe;
    // 20 frames over the replay and 10 of hold, at the page's own size.
    EXPECT_EQ(probe.substr(0, probe.find('\n')), "mjpeg,96,80,10/1,3.000000,30") << ext;
  }
}

}  // namespace
