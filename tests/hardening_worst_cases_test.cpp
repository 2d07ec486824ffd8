// Generated worst cases for each reader, each run in a forked child under a
// memory ceiling (the growth of its address space) and a time limit: deep
// group nesting, entries shared by every layer, rectangles far larger than
// the page, the largest image files, and allocations that fail on the way.
// Each must end with the program's message or a result, within its limits.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <functional>
#include <map>
#include <string>

#include "book/flipbook.h"
#include "codec/codec.h"
#include "codec_fixtures.h"
#include "engine/engine_state.h"
#include "engine/workers.h"
#include "export/openraster.h"
#include "export/psd_import.h"
#include "export/psd_reader.h"
#include "export/zip_archive.h"
#include "hardening_fixture.h"
#include "project/brush_file.h"
#include "project/pages.h"
#include "project/project_file.h"
#include "project_fixture.h"
#include "tools/image_import.h"
#include "ui_app_fixture.h"

using namespace tarn;
using namespace hardening;
using codec_fixtures::putBE;

namespace {

// ---- PSD files by hand ----

// A layer record: a folder's own record (section 1), the divider below a
// folder's children (3), or a layer whose four channels all hold `data`
// (compression word first).
struct PsdRec {
  int64_t top = 0, left = 0, bottom = 0, right = 0;
  std::string name;
  int section = 0;
  const ByteVec* data = nullptr;
};

ByteVec psdOf(int w, int h, const std::vector<PsdRec>& recs) {
  ByteVec records, channels;
  for (const PsdRec& r : recs) {
    for (int64_t v : {r.top, r.left, r.bottom, r.right}) putBE(records, uint64_t(uint32_t(int32_t(v))), 4);
    const int n = r.data ? 4 : 0;
    putBE(records, uint64_t(n), 2);
    for (int c = 0; c < n; c++) {
      putBE(records, uint64_t(uint16_t(c == 3 ? -1 : c)), 2);
      putBE(records, r.data->size(), 4);
      channels.insert(channels.end(), r.data->begin(), r.data->end());
    }
    records.insert(records.end(), {'8', 'B', 'I', 'M', 'n', 'o', 'r', 'm', 255, 0, 0, 0});
    ByteVec extra(8, 0);  // no mask, no blending ranges
    extra.push_back(uint8_t(r.name.size()));
    extra.insert(extra.end(), r.name.begin(), r.name.end());
    while (extra.size() % 4) extra.push_back(0);
    if (r.section) {
      extra.insert(extra.end(), {'8', 'B', 'I', 'M', 'l', 's', 'c', 't'});
      putBE(extra, 4, 4);
      putBE(extra, uint64_t(r.section), 4);
    }
    putBE(records, extra.size(), 4);
    records.insert(records.end(), extra.begin(), extra.end());
  }
  ByteVec info;
  putBE(info, recs.size(), 2);
  info.insert(info.end(), records.begin(), records.end());
  info.insert(info.end(), channels.begin(), channels.end());
  if (info.size() % 2) info.push_back(0);
  ByteVec lmi;
  putBE(lmi, info.size(), 4);
  lmi.insert(lmi.end(), info.begin(), info.end());
  putBE(lmi, 0, 4);
  // No composite: only its compression word.
  return codec_fixtures::writePsd({w, h, 3, 8, 3, 0, {}, {}, lmi, {}});
}

// A zip channel of `bytes` zero samples.
ByteVec zipZeros(size_t bytes) {
  z_stream z{};
  deflateInit(&z, 9);
  ByteVec zeros(1 << 20, 0), packed = {0, 2};
  size_t left = bytes;
  std::vector<uint8_t> buf(1 << 16);
  int rc = Z_OK;
  while (rc != Z_STREAM_END) {
    const size_t n = std::min(left, zeros.size());
    z.next_in = zeros.data();
    z.avail_in = uInt(n);
    left -= n;
    do {
      z.next_out = buf.data();
      z.avail_out = uInt(buf.size());
      rc = deflate(&z, left == 0 ? Z_FINISH : Z_NO_FLUSH);
      packed.insert(packed.end(), buf.data(), z.next_out);
    } while (z.avail_out == 0 || (left == 0 && rc != Z_STREAM_END));
  }
  deflateEnd(&z);
  return packed;
}

// Groups nested `depth` deep, each named with 255 bytes, around one pixel
// layer of 4 x 4 at the bottom of the innermost.
ByteVec nestedGroups(int depth) {
  static const ByteVec raw = [] {
    ByteVec b = {0, 0};
    b.resize(2 + 16, 200);
    return b;
  }();
  PsdRec divider;
  divider.section = 3;
  std::vector<PsdRec> recs(size_t(depth), divider);
  recs.push_back({0, 0, 4, 4, "capa", 0, &raw});
  for (int i = 0; i < depth; i++) recs.push_back({0, 0, 0, 0, std::string(255, char('a' + i % 26)), 1, nullptr});
  return psdOf(64, 64, recs);
}

// `layers` layers of `side` x `side` from the page's top left, their zip
// channels holding every row.
ByteVec wideZipLayers(int page, int layers, int side) {
  static std::map<int, ByteVec> streams;
  ByteVec& z = streams[side];
  if (z.empty()) z = zipZeros(size_t(side) * size_t(side));
  std::vector<PsdRec> recs;
  for (int i = 0; i < layers; i++) recs.push_back({0, 0, side, side, "capa", 0, &z});
  return psdOf(page, page, recs);
}

// Three layers of the whole 4096 x 4096 page: 64 MiB of pixels each.
ByteVec largestPage() {
  static const ByteVec z = zipZeros(size_t(4096) * 4096);
  return psdOf(4096, 4096, {{0, 0, 4096, 4096, "1", 0, &z}, {0, 0, 4096, 4096, "2", 0, &z}, {0, 0, 4096, 4096, "3", 0, &z}});
}

// ---- OpenRaster files ----

// The largest picture the decoders take (30,000,000 pixels), as a PNG of a
// few hundred KB.
const ByteVec& hugePng() {
  static const ByteVec png = codec::encodePng(Image(10000, 3000));
  return png;
}

ByteVec oraOf(int page, int layers, int entries) {
  std::string xml = "<?xml version='1.0' encoding='UTF-8'?><image w='" + std::to_string(page) + "' h='" +
                    std::to_string(page) + "'><stack>";
  for (int i = 0; i < layers; i++) xml += "<layer name='c' src='data/" + std::to_string(i % entries) + ".png'/>";
  xml += "</stack></image>";
  std::vector<ZipEntry> zip = {{"mimetype", ByteVec{'i', 'm', 'a', 'g', 'e', '/', 'o', 'p', 'e', 'n', 'r', 'a', 's', 't', 'e', 'r'}, true},
                               {"stack.xml", ByteVec(xml.begin(), xml.end())}};
  for (int e = 0; e < entries; e++) zip.push_back({"data/" + std::to_string(e) + ".png", hugePng()});
  return *writeZip(zip);
}

// ---- the cases ----

struct Case {
  const char* name;
  int64_t ceiling;   // bytes of address space beyond the start
  int seconds;
  std::function<bool()> run;  // true when the reader ended as it should
  bool outOfMemory = false;   // the case is memory running out under the ceiling
};

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's own memory leaves no ceiling to enforce, and its checks
// slow the work: the time limits are the optimised build's, stretched.
constexpr bool kCeilings = false;
constexpr int kSlower = 20;
#else
constexpr bool kCeilings = true;
constexpr int kSlower = 1;
#endif

void runCases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.outOfMemory && !kCeilings) continue;
    Bounded b = underLimits(c.ceiling, c.seconds * kSlower, [&] {
      setWorkerCount(2);
      return c.run();
    });
    std::printf("%s: %s in %.0f ms, %.0f MiB (ceiling %lld MiB, %d s)\n", c.name, b.finished ? "done" : "FAILED", b.ms,
                double(b.growth) / kMiB, (long long)(c.ceiling / kMiB), c.seconds);
    EXPECT_TRUE(b.finished) << "ended otherwise, out of memory or time: "
                            << (WIFSIGNALED(b.status) ? "signal " + std::to_string(WTERMSIG(b.status))
                                                      : "exit " + std::to_string(WEXITSTATUS(b.status)));
  }
}

bool refusedWith(const Result<Doc>& d, const char* message) {
  if (d) return false;
  if (d.error().msg != message) std::printf("  refused with \"%s\"\n", d.error().msg.c_str());
  return d.error().msg == message;
}

}  // namespace

TEST(HardeningWorstCases, PsdFiles) {
  const ByteVec deep = nestedGroups(16383), largest = largestPage();
  const ByteVec wide = wideZipLayers(400, 48, 8192), wider = wideZipLayers(400, 256, 8192);
  runCases({
      // 32767 records, the most a file counts; 4.2 MB of group path.
      {"psd 16383 nested groups", 256 * kMiB, 10, [&] {
         auto d = parsePSD(deep);
         // The innermost group comes last in the path.
         return d && d->Count == 1 && d->Group[0].size() == 16383 * 256 - 1 &&
                d->Group[0].ends_with("/" + std::string(255, 'a'));
       }},
      // Memory runs out inside the import (each page-sized layer is 64 MiB).
      {"psd out of memory in the import", 48 * kMiB, 10, [&] { return refusedWith(parsePSD(largest), kPsdInvalid); }, true},
      {"psd out of memory in the nesting", 8 * kMiB, 10, [&] {
         auto d = parsePSD(deep);
         return d || refusedWith(d, kPsdInvalid);
       }, true},
      // Rectangles of 8192 x 8192 over a 400 x 400 page: only the rows down
      // to the page's last are inflated, 48 layers of them within the budget.
      {"psd 48 zip layers of 8192 x 8192", 512 * kMiB, 10, [&] {
         auto d = parsePSD(wide);
         return d && d->Count == 48;
       }},
      // 256 of them pass the budget and are refused before any inflating.
      {"psd 256 zip layers of 8192 x 8192", 512 * kMiB, 3, [&] { return refusedWith(parsePSD(wider), kPsdRefused); }},
  });
}

TEST(HardeningWorstCases, OpenRasterFiles) {
  const ByteVec shared = oraOf(400, 256, 1), distinct = oraOf(400, 8, 8);
  runCases({
      // 256 layers naming one 30-megapixel picture: decoded once.
      {"ora 256 layers sharing one entry", 768 * kMiB, 10, [&] {
         auto d = parseORA(shared);
         return d && d->Count == 256;
       }},
      // Eight such pictures pass the pixels decoded per import.
      {"ora 8 entries of 30 megapixels", 768 * kMiB, 10, [&] { return refusedWith(parseORA(distinct), kOraRefused); }},
  });
}

TEST(HardeningWorstCases, BrushFiles) {
  std::string nested(kMaxBrushRead / 2, '[');
  nested += std::string(kMaxBrushRead / 2, ']');
  std::string tip = R"({"Width":5,"Flow":2,"Spacing":1,"Flat":1,"Mid":4,"Tip":")" + std::string(kMaxBrushRead - 80, 'A') + "\"}";
  runCases({
      {"brush nested 512 Ki deep", 256 * kMiB, 3, [&] { return parseBrush(projtest::span(nested)).error().msg == kBadBrush; }},
      {"brush with a 1 MiB tip", 256 * kMiB, 3, [&] { return parseBrush(projtest::span(tip)).error().msg == kBadBrush; }},
  });
}

struct HardeningWorstCasesApp : UiAppTest {};

// Image files over 96 MiB within the pixel limits are pictures like any
// other: a 32-bit BMP and an RGBA TIFF of 10000 x 3000 (120 MB each).
TEST_F(HardeningWorstCasesApp, ImageFilesLargerThanProjects) {
  projtest::TempDir dir;
  Image im(10000, 3000);
  for (size_t i = 0; i < im.px.size(); i += 4) im.px[i + 3] = uint8_t(i / 4 % 251), im.px[i] = im.px[i + 3] / 2;
  const std::string bmp = dir.file("big.bmp"), tif = dir.file("big.tif");
  ASSERT_FALSE(atomicWrite(bmp, codec::encodeBmp(im)));
  ASSERT_FALSE(atomicWrite(tif, codec::encodeTiff(im)));
  im = Image();
  ASSERT_GT(readFile(bmp, kMaxImageRead)->size(), kMaxProjectRead);
  start(1080, 1350);
  runCases({
      {"bmp of 120 MB as a layer", 768 * kMiB, 10, [&] {
         const int64_t before = engine.doc.Count;
         return !photoLayer(bmp) && engine.doc.Count == before + 1;
       }},
      {"tiff of 120 MB as the base image", 768 * kMiB, 10, [&] { return !load(tif, true) && !engine.doc.Base.empty(); }},
  });
  // Past the largest picture a file is refused unread.
  ByteVec past(kMaxImageRead + 1, 0);
  past[0] = 'B', past[1] = 'M';
  ASSERT_FALSE(atomicWrite(bmp, past));
  EXPECT_EQ(photoLayer(bmp).msg, codec::kTooLarge);
}

// The flipbook's threads end and the export reports the failure when memory
// runs out while the pages are rendered.
TEST_F(HardeningWorstCasesApp, FlipbookOutOfMemory) {
  start(4096, 4096);
  syncPage();
  // Pages of three sizes: no rendered page can be reused for the next, so
  // memory runs out on the way whichever thread is ahead.
  Doc lower = engine.doc, lowest = engine.doc;
  lower.H = 4095, lowest.H = 4094;
  book.pages = Slice<Doc>({engine.doc, lower, lowest});
  book.page = 0;
  runCases({
      {"flipbook of 4096 x 4096 pages", 160 * kMiB, 10, [&] {
         ByteVec out;
         Err e = flip(out);
         if (e.msg != kFlipNoMemory) std::printf("  flip: \"%s\", %zu bytes\n", e.msg.c_str(), out.size());
         return e.msg == kFlipNoMemory && out.empty();
       }, true},
  });
}
