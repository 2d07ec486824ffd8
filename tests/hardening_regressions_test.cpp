// Inputs that once broke a reader, kept as files in tests/regress/<reader>/
// (decode, project, clipboard, brush, ora, psd, thumb) once their fault was mended:
// each must now be read or refused as the reader promises, within the
// decoders' memory bound.
#include <gtest/gtest.h>

#include <filesystem>

#include "../fuzz/reader_checks.h"
#include "hardening_fixture.h"
#include "project_fixture.h"

using namespace tarn;
using namespace hardening;
namespace fs = std::filesystem;

namespace {

const fs::path kRegress = fs::path(__FILE__).parent_path() / "regress";

struct Reader {
  const char* dir;
  const char* (*broken)(checks::In);
};

const Reader kReaders[] = {
    {"decode", checks::decodeBroken},
    {"project", checks::projectBroken},
    {"clipboard", checks::clipboardBroken},
    {"brush", checks::brushBroken},
    {"ora", checks::oraBroken},
    {"psd", checks::psdBroken},
    {"thumb", checks::thumbBroken},
};

}  // namespace

TEST(HardeningRegressions, EveryKeptInputIsReadOrRefusedWithinBounds) {
  int inputs = 0;
  for (const Reader& r : kReaders) {
    if (!fs::exists(kRegress / r.dir)) continue;
    for (auto& e : fs::directory_iterator(kRegress / r.dir)) {
      SCOPED_TRACE(e.path().string());
      std::string bytes = projtest::readText(e.path().string());
      const char* broken = r.broken(projtest::span(bytes));
      EXPECT_EQ(broken, nullptr) << broken;
#if !defined(__SANITIZE_ADDRESS__)  // the sanitizer reserves memory of its own
      int64_t growth = peakGrowth([&] { (void)r.broken(projtest::span(bytes)); });
      ASSERT_GE(growth, 0);  // no crash in the child either
      EXPECT_LE(growth, kLargestPicture + kDecodeWorking + kTables);
#endif
      inputs++;
    }
  }
  EXPECT_GT(inputs, 0) << "no inputs under " << kRegress;
}

// Brush files found outside CI: each reads as a brush that encodes to a file
// reading back as the same brush, and encoding that again changes nothing.
TEST(HardeningRegressions, FoundBrushesReadEncodeAndReadBackTheSame) {
  for (const char* name : {"brush-roundtrip.tbrush", "brush-roundtrip-min.tbrush"}) {
    SCOPED_TRACE(name);
    std::string bytes = projtest::readText((kRegress / "brush" / name).string());
    auto first = parseBrush(projtest::span(bytes));
    ASSERT_TRUE(first) << first.error().msg;
    const ByteVec encoded = encodeBrush(*first);
    auto again = parseBrush(encoded);
    ASSERT_TRUE(again) << again.error().msg;
    EXPECT_TRUE(*again == *first);
    EXPECT_EQ(encodeBrush(*again), encoded);
    // An empty tip is the same brush as no tip at all.
    EXPECT_TRUE(first->Tip.isNull()) << first->Tip.size();
  }
}
