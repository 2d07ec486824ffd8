// tarn-cli end to end: a project drawn here is read back by the command.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include "codec/codec.h"
#include "engine/compose.h"
#include "engine_fixture.h"
#include "export/save_kinds.h"
#include "project/project_file.h"
#include "cli_path.h"

using namespace tarn;
namespace fs = std::filesystem;

namespace {
// Runs the command-line program as a child process and compares its exit code, printed text and
// files with what the engine linked into the test gives. Tests draw with line(), store the drawing
// with save() and pass names built by path() to cli(). SetUp() must have made the folder before
// cli() runs, because the shell redirects output into it. In these tests exit code 0 is success, 1
// an unreadable file and 2 an unsupported kind of file.
struct CliRun { int code; std::string out, err; };

// One folder per test process: ctest runs the tests of this file at once.
std::string scratch() { return fs::temp_directory_path() / ("tarn-cli-test-" + std::to_string(getpid())); }

CliRun cli(const std::string& args) {
  std::string dir = scratch();
  std::string cmd = tarnCliCommand() + " " + args + " >" + dir + "/out 2>" + dir + "/err";
  int rc = std::system(cmd.c_str());
  auto slurp = [](const std::string& p) { std::ifstream f(p); std::stringstream s; s << f.rdbuf(); return s.str(); };
  return {WEXITSTATUS(rc), slurp(dir + "/out"), slurp(dir + "/err")};
}

ByteVec bytesOf(const std::string& p) {
  std::ifstream f(p, std::ios::binary);
  return ByteVec(std::istreambuf_iterator<char>(f), {});
}
}  // namespace

struct CliTest : EngineTest {
  std::string dir = scratch();
  void SetUp() override {
    EngineTest::SetUp();
    // Process numbers are reused, so a folder left by an interrupted run may still be there.
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  std::string path(const char* name) { return dir + "/" + name; }
};

TEST_F(CliTest, InfoRenderAndExport) {
  // Makes the drawing vary from frame to frame, so the frame number given to the command matters.
  engine.wig = 4;
  line(5, 5, 90, 70);
  line(5, 70, 90, 5);
  ASSERT_FALSE(save(path("a.tarn"), "tarn", 0));
  CliRun info = cli("info " + path("a.tarn"));
  ASSERT_EQ(info.code, 0) << info.err;
  EXPECT_NE(info.out.find("\"pages\":1,\"index\":0,\"notebook\":false,\"name\":\"Mi cuaderno\""), std::string::npos)
      << info.out;
  EXPECT_NE(info.out.find("\"W\":96,\"H\":80,\"count\":3,\"strokes\":2,\"undo\":2"), std::string::npos) << info.out;

  // Frame 2 of the wobbling drawing, rendered here and by the command.
  Image here(96, 80);
  render(here, 2);
  ASSERT_EQ(cli("render " + path("a.tarn") + " " + path("f2.png") + " --frame 2").code, 0);
  auto back = codec::decode(bytesOf(path("f2.png")));
  ASSERT_TRUE(back);
  EXPECT_TRUE(*back == here);

  ASSERT_EQ(cli("export " + path("a.tarn") + " png " + path("e.png") + " --frame 2").code, 0);
  // Export and render must agree byte for byte, while decoding writes a new file that is compared
  // by pixels.
  EXPECT_TRUE(bytesOf(path("e.png")) == bytesOf(path("f2.png")));
  ASSERT_EQ(cli("decode " + path("e.png") + " " + path("d.png")).code, 0);
  EXPECT_TRUE(*codec::decode(bytesOf(path("d.png"))) == here);
}

TEST_F(CliTest, FailuresPrintTheMessage) {
  std::ofstream(path("bad.tarn")) << "{not json";
  CliRun r = cli("info " + path("bad.tarn"));
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err, "Archivo ilegible\n");
  // A valid PNG signature followed by no valid chunk, so the failure comes from the contents.
  std::ofstream(path("bad.png")) << "\x89PNG\r\n\x1a\n garbage";
  r = cli("decode " + path("bad.png") + " " + path("o.png"));
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err, "Imagen demasiado grande o dañada\n");
  EXPECT_FALSE(fs::exists(path("o.png")));
}

TEST_F(CliTest, ImportOpensLayeredFilesAsTheProgramDoes) {
  line(5, 5, 90, 70);
  ASSERT_FALSE(save(path("a.ora"), "ora", 0));
  ASSERT_FALSE(save(path("a.psd"), "psd", 0));
  // Both rounds write out.tarn, so the second import also has to replace an existing project.
  for (const char* in : {"a.ora", "a.psd"}) {
    SCOPED_TRACE(in);
    CliRun r = cli("import " + path(in) + " " + path("out.tarn"));
    ASSERT_EQ(r.code, 0) << r.err;
    CliRun info = cli("info " + path("out.tarn"));
    EXPECT_NE(info.out.find("\"W\":96,\"H\":80"), std::string::npos) << info.out;
  }
  std::ofstream(path("bad.psd")) << "8BPS";
  CliRun bad = cli("import " + path("bad.psd") + " " + path("x.tarn"));
  EXPECT_EQ(bad.code, 1);
  EXPECT_EQ(bad.err, "PSD inválido\n");
  EXPECT_FALSE(fs::exists(path("x.tarn")));
  // The test never writes a.png, so code 2 instead of 1 shows that the kind is refused before the
  // file is read.
  EXPECT_EQ(cli("import " + path("a.png") + " " + path("x.tarn")).code, 2);  // neither kind
}
