// The flattened PSD writer and the layered PSD import: files from two
// independent writers, hand-made layer records for every rule, limits and
// hostile files, with the open project untouched by each refusal.
#include <algorithm>
#include <filesystem>
#include <fstream>

#include <zlib.h>

#include "codec_fixtures.h"
#include "export/image_exports.h"
#include "export/psd_import.h"
#include "export/psd_reader.h"
#include "export/psd_write.h"
#include "export_fixture.h"
#include "project/project_file.h"

using namespace tarn;
using codec_fixtures::putBE;
namespace fs = std::filesystem;

namespace {

const fs::path kFixtures = fs::path(__FILE__).parent_path() / "fixtures" / "psd";

ByteVec fileBytes(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return ByteVec(std::istreambuf_iterator<char>(f), {});
}


// One layer record of a hand-made PSD, bottom first in a list. Channels are
// written raw: red, green, blue and the transparency, one colour each.
struct Rec {
  std::string name = "capa";
  int top = 0, left = 0, bottom = 4, right = 4;
  RGBA colour{10, 20, 30, 255};
  std::string key = "norm";
  int opacity = 255, clip = 0, flags = 0;
  int section = 0;   // 1 or 2: a folder's own record, 3: the divider below it
  bool rle = false;  // PackBits rows instead of raw bytes
  int zip = 0;       // 2 or 3: zip rows, 3 with per-row deltas
  int zipRows = -1;  // rows the zip stream holds; all when negative
};

struct Doc16 {
  int w = 32, h = 24, channels = 3, depth = 8, mode = 3;
  std::vector<Rec> layers;
  bool composite = true;
  ByteVec resources = {};
};

// An image resource block: signature, id, empty name, length and data.
ByteVec resource(int id, const ByteVec& data) {
  ByteVec b = {'8', 'B', 'I', 'M'};
  putBE(b, uint64_t(id), 2);
  b.insert(b.end(), {0, 0});
  putBE(b, data.size(), 4);
  b.insert(b.end(), data.begin(), data.end());
  if (b.size() % 2) b.push_back(0);
  return b;
}

ByteVec join(ByteVec a, const ByteVec& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The version info, saying whether the composite is a real merged image.
ByteVec versionInfo(bool merged) { return resource(1057, {0, 0, 0, 1, uint8_t(merged), 0, 0, 0, 0}); }

ByteVec channel(const Rec& r, uint8_t v) {
  const int w = r.right - r.left, h = r.bottom - r.top;
  ByteVec b;
  putBE(b, r.zip ? r.zip : r.rle ? 1 : 0, 2);
  if (w <= 0 || h <= 0) return b;
  if (r.zip) {
    // With deltas, the row's first sample and then no change.
    const int rows = r.zipRows < 0 ? h : r.zipRows;
    ByteVec raw(size_t(w) * size_t(rows), r.zip == 3 ? 0 : v);
    for (int y = 0; r.zip == 3 && y < rows; y++) raw[size_t(y) * size_t(w)] = v;
    uLongf n = compressBound(uLong(raw.size()));
    ByteVec z(n);
    compress(z.data(), &n, raw.data(), uLong(raw.size()));
    b.insert(b.end(), z.begin(), z.begin() + ptrdiff_t(n));
    return b;
  }
  if (!r.rle) {
    b.insert(b.end(), size_t(w) * size_t(h), v);
    return b;
  }
  // Each row one repeat run (w <= 128).
  for (int y = 0; y < h; y++) putBE(b, 2, 2);
  for (int y = 0; y < h; y++) b.insert(b.end(), {uint8_t(1 - w), v});
  return b;
}

// The file around the layer records, through the codec fixtures' writer;
// without a composite only its compression word follows the layers.
ByteVec psdFile(const Doc16& d) {
  ByteVec records, data;
  for (const Rec& r : d.layers) {
    const uint8_t px[4] = {r.colour.R, r.colour.G, r.colour.B, r.colour.A};
    std::vector<ByteVec> chans;
    for (int c = 0; c < 4; c++) chans.push_back(channel(r, px[c]));
    putBE(records, uint64_t(uint32_t(r.top)), 4);
    putBE(records, uint64_t(uint32_t(r.left)), 4);
    putBE(records, uint64_t(uint32_t(r.bottom)), 4);
    putBE(records, uint64_t(uint32_t(r.right)), 4);
    putBE(records, 4, 2);
    for (int c = 0; c < 4; c++) {
      putBE(records, uint64_t(uint16_t(c == 3 ? -1 : c)), 2);
      putBE(records, chans[size_t(c)].size(), 4);
      data.insert(data.end(), chans[size_t(c)].begin(), chans[size_t(c)].end());
    }
    records.insert(records.end(), {'8', 'B', 'I', 'M'});
    records.insert(records.end(), r.key.begin(), r.key.end());
    records.insert(records.end(), {uint8_t(r.opacity), uint8_t(r.clip), uint8_t(r.flags), 0});
    ByteVec extra;
    putBE(extra, 0, 4);
    putBE(extra, 0, 4);
    ByteVec name = {uint8_t(r.name.size())};
    name.insert(name.end(), r.name.begin(), r.name.end());
    while (name.size() % 4) name.push_back(0);
    extra.insert(extra.end(), name.begin(), name.end());
    if (r.section) {
      extra.insert(extra.end(), {'8', 'B', 'I', 'M', 'l', 's', 'c', 't'});
      putBE(extra, 4, 4);
      putBE(extra, uint64_t(r.section), 4);
    }
    putBE(records, extra.size(), 4);
    records.insert(records.end(), extra.begin(), extra.end());
  }
  ByteVec info;
  putBE(info, uint64_t(uint16_t(d.layers.size())), 2);
  info.insert(info.end(), records.begin(), records.end());
  info.insert(info.end(), data.begin(), data.end());
  if (info.size() % 2) info.push_back(0);
  ByteVec lmi;
  putBE(lmi, info.size(), 4);
  lmi.insert(lmi.end(), info.begin(), info.end());
  putBE(lmi, 0, 4);  // global mask
  ByteVec composite(d.composite ? size_t(d.w) * size_t(d.h) * size_t(d.channels) : 0, 0x80);
  return codec_fixtures::writePsd({d.w, d.h, d.channels, d.depth, d.mode, 0, {}, d.resources, lmi, composite});
}

Rec group(const std::string& name, int section, int flags = 0) {
  Rec r;
  r.name = name;
  r.section = section;
  r.bottom = r.right = 0;
  r.flags = flags;
  return r;
}

Rec pixels(const std::string& name, RGBA c = {10, 20, 30, 255}) {
  Rec r;
  r.name = name;
  r.colour = c;
  return r;
}

}  // namespace

struct PsdImport : ExportTest {};

TEST(PsdExport, AFlattenedPageIsItsHeaderAndThreePlanes) {
  Image im(100, 50);
  for (int y = 0; y < 50; y++)
    for (int x = 0; x < 100; x++) im.set(x, y, {uint8_t(x), uint8_t(y), uint8_t(x + y), 255});
  im.set(0, 0, {11, 22, 33, 255});
  ByteVec b;
  psd(b, im);
  ASSERT_EQ(15040u, b.size());
  const ByteVec header = {'8', 'B', 'P', 'S', 0, 1, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 50, 0, 0,
                          0, 100, 0, 8, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(header, ByteVec(b.begin(), b.begin() + 40));
  EXPECT_EQ(11, b[40]);
  EXPECT_EQ(22, b[5040]);
  EXPECT_EQ(33, b[10040]);
  EXPECT_EQ(99, b[40 + 99]);          // red of (99, 0)
  EXPECT_EQ(49, b[5040 + 49 * 100]);  // green of (0, 49)
  // The program's own composite reader takes it back.
  auto back = codec::decode(b);
  ASSERT_TRUE(back);
  EXPECT_EQ(im, *back);
}

TEST_F(PsdImport, AgPsdGroupsHiddenLayersClippingAndBlendKeys) {
  auto d = parsePSD(fileBytes(kFixtures / "agpsd_groups.psd"));
  ASSERT_TRUE(d) << d.error().msg;
  EXPECT_EQ(32, d->W);
  EXPECT_EQ(24, d->H);
  EXPECT_EQ("PSD", d->Title);
  struct Want { const char* name; const char* group; bool hidden, clip; int64_t opacity, mix; };
  const Want want[] = {
      {"Fondo", "", false, false, 100, 0},  {"a1", "A", false, false, 50, 1},
      {"recorte", "A", false, true, 100, 2}, {"b1", "A/B", true, false, 100, 4},
      {"suma", "", false, false, 100, 0},   {"oculta", "", true, false, 100, 8},
  };
  ASSERT_EQ(6, d->Count);  // the empty layer and the folders are no layers
  for (size_t i = 0; i < 6; i++) {
    SCOPED_TRACE(want[i].name);
    EXPECT_EQ(want[i].name, d->Names[i]);
    EXPECT_EQ(want[i].group, d->Group[i]);
    EXPECT_EQ(want[i].hidden, d->Hidden[i]);
    EXPECT_EQ(want[i].clip, d->Clip[i]);
    EXPECT_EQ(want[i].opacity, d->Opacity[i]);
    EXPECT_EQ(want[i].mix, d->Mix[i]);
    EXPECT_EQ(int64_t(i), d->Order[i]);
  }
  // Pixels at the layer's own rectangle; one outside the page is cut.
  book.pages = Slice<Doc>({*d});
  activate(0);
  EXPECT_EQ((RGBA{200, 0, 0, 255}), surface(1, 0)->get(2, 2));
  EXPECT_EQ(0, surface(1, 0)->get(12, 2).A);
  EXPECT_EQ(128, surface(3, 0)->get(20, 10).A);
  EXPECT_EQ(255, surface(5, 0)->get(0, 18).A);
  EXPECT_EQ(0, surface(5, 0)->get(8, 18).A);
}

TEST_F(PsdImport, ImageMagickLayersAndAMergedImageAlone) {
  auto d = parsePSD(fileBytes(kFixtures / "imagemagick_layers.psd"));
  ASSERT_TRUE(d) << d.error().msg;
  ASSERT_EQ(2, d->Count);
  book.pages = Slice<Doc>({*d});
  activate(0);
  EXPECT_EQ((RGBA{255, 0, 0, 255}), surface(0, 0)->get(5, 5));
  EXPECT_EQ(0, surface(0, 0)->get(31, 31).A);
  EXPECT_EQ((RGBA{0, 0, 128, 128}), surface(1, 0)->get(10, 20));
  EXPECT_EQ(0, surface(1, 0)->get(9, 20).A);

  // ag-psd mattes a merged image with transparency with white, as
  // Photoshop does; the import takes the colours off the matte.
  auto c = parsePSD(fileBytes(kFixtures / "agpsd_composite.psd"));
  ASSERT_TRUE(c) << c.error().msg;
  EXPECT_EQ(1, c->Count);
  EXPECT_EQ("PSD", c->Names[0]);
  book.pages = Slice<Doc>({*c});
  activate(0);
  const RGBA half = surface(0, 0)->get(0, 0);
  EXPECT_EQ(128, half.A);
  EXPECT_GE(half.R, 127);
  EXPECT_LE(half.G + half.B, 2);
  EXPECT_EQ((RGBA{0, 0, 255, 255}), surface(0, 0)->get(31, 0));
}

TEST_F(PsdImport, RecordsBecomeLayersAsTheRulesSay) {
  Rec faint = pixels("tenue");
  faint.opacity = 128;
  faint.rle = true;
  faint.left = 30;  // half outside the page
  faint.right = 34;
  Rec dodge = pixels("lddg");
  dodge.key = "lddg";
  Rec hidden = pixels("hid");
  hidden.flags = 2;
  hidden.key = "idiv";
  Doc16 f;
  f.layers = {faint, group("", 3), group("", 3), dodge, group("B/", 1), hidden, group("A", 2, 2), pixels("top")};
  auto d = parsePSD(psdFile(f));
  ASSERT_TRUE(d) << d.error().msg;
  ASSERT_EQ(4, d->Count);
  EXPECT_EQ(50, d->Opacity[0]);
  EXPECT_EQ(0, d->Mix[1]);  // linear dodge has no mode here
  EXPECT_EQ("A/B", d->Group[1]);
  EXPECT_TRUE(d->Hidden[1]);   // inside a hidden group
  EXPECT_EQ("A", d->Group[2]);
  EXPECT_TRUE(d->Hidden[2]);
  EXPECT_EQ(12, d->Mix[2]);
  EXPECT_EQ("", d->Group[3]);
  EXPECT_FALSE(d->Hidden[3]);
  book.pages = Slice<Doc>({*d});
  activate(0);
  EXPECT_EQ((RGBA{10, 20, 30, 255}), surface(0, 0)->get(31, 0));
  EXPECT_EQ((RGBA{0, 0, 0, 0}), surface(0, 0)->get(29, 0));
}

TEST_F(PsdImport, LayerLimitAtTheLargestPageIsThree) {
  Doc16 f;
  f.w = f.h = 4096;
  f.composite = false;
  f.layers = {pixels("1"), pixels("2"), pixels("3")};
  auto three = parsePSD(psdFile(f));
  ASSERT_TRUE(three) << three.error().msg;
  EXPECT_EQ(3, three->Count);
  f.layers.push_back(pixels("4"));
  EXPECT_EQ(kPsdRefused, parsePSD(psdFile(f)).error().msg);
}

TEST_F(PsdImport, RefusesWhatThePartsCannotHold) {
  auto with = [](auto change) {
    Doc16 f;
    f.layers = {pixels("a")};
    change(f);
    return psdFile(f);
  };
  ByteVec negativeCount = with([](Doc16&) {});
  ByteVec channelPast = negativeCount, brokenRle = with([](Doc16& f) { f.layers[0].rle = true; });
  // The layer count sits after the header (26), two empty sections (8) and
  // the two section lengths (8).
  negativeCount[42] = 0x80;
  negativeCount[43] = 0x00;
  channelPast[42 + 2 + 16 + 2 + 2 + 3] = 0x7f;  // the first channel's length
  // The alpha rows are repeat runs of 255 (0xFD 0xFF for 4 pixels); one
  // becomes a literal longer than its row.
  const ByteVec alphaRun = {0xfd, 0xff};
  auto run = std::search(brokenRle.begin(), brokenRle.end(), alphaRun.begin(), alphaRun.end());
  ASSERT_NE(run, brokenRle.end());
  *run = 0x7f;
  const std::vector<std::pair<const char*, std::pair<ByteVec, std::string>>> cases = {
      {"16 bits", {with([](Doc16& f) { f.depth = 16; }), kPsdRefused}},
      {"CMYK", {with([](Doc16& f) { f.mode = 4; f.channels = 4; }), kPsdRefused}},
      {"grey", {with([](Doc16& f) { f.mode = 1; f.channels = 1; }), kPsdRefused}},
      {"15 pixels wide", {with([](Doc16& f) { f.w = 15; }), kPsdRefused}},
      {"4097 pixels high", {with([](Doc16& f) { f.h = 4097; f.composite = false; }), kPsdRefused}},
      {"17 channels", {with([](Doc16& f) { f.channels = 17; }), kPsdRefused}},
      {"no layer and no composite", {with([](Doc16& f) { f.layers.clear(); f.composite = false; }), kPsdRefused}},
      {"only folders", {with([](Doc16& f) { f.layers = {group("", 3), group("A", 1)}; f.composite = false; }), kPsdRefused}},
      {"negative count past the records", {negativeCount, kPsdInvalid}},
      {"channel length past the end", {channelPast, kPsdInvalid}},
      {"broken PackBits", {brokenRle, kPsdInvalid}},
      {"folder without its divider", {with([](Doc16& f) { f.layers.push_back(group("A", 1)); }), kPsdInvalid}},
      {"divider without its folder", {with([](Doc16& f) { f.layers.push_back(group("", 3)); }), kPsdInvalid}},
      {"not a PSD", {ByteVec(100, 'x'), kPsdInvalid}},
  };
  for (const auto& [name, c] : cases) {
    auto d = parsePSD(c.first);
    ASSERT_FALSE(d) << "accepted: " << name;
    EXPECT_EQ(c.second, d.error().msg) << name;
  }
}

// Cut at every byte, a file is refused until its layers are whole; after
// them only the composite is missing, which the layers do not need.
TEST_F(PsdImport, FilesEndingInEverySectionAreRefused) {
  for (const fs::path& p : {kFixtures / "agpsd_groups.psd", kFixtures / "imagemagick_layers.psd"}) {
    const ByteVec whole = fileBytes(p);
    // Past the header, the colour data and the resources, the layer section.
    size_t at = 26;
    for (int s = 0; s < 3; s++) at += 4 + (size_t(whole[at]) << 24 | size_t(whole[at + 1]) << 16 | size_t(whole[at + 2]) << 8 | whole[at + 3]);
    ASSERT_LT(at, whole.size());
    for (size_t n = 0; n < at; n++) EXPECT_FALSE(parsePSD(std::span<const uint8_t>(whole.data(), n))) << p.filename() << " cut at " << n;
    for (size_t n = at; n < whole.size(); n++) EXPECT_TRUE(parsePSD(std::span<const uint8_t>(whole.data(), n))) << n;
  }
}

TEST_F(PsdImport, ARefusedFileLeavesTheProjectAsItWasAndAnAcceptedOneReplacesIt) {
  put(box(0, 0, 10, 10, {1, 2, 3, 255}), 1);
  engine.dirty = false;
  book.bookName = "Viaje";
  Snapshot before;
  const std::string path = scratch.file("refused.psd");
  Doc16 bad;
  bad.depth = 16;
  ASSERT_FALSE(atomicWrite(path, psdFile(bad)));
  EXPECT_EQ(kPsdRefused, importPSD(path).msg);
  before.expectSame();
  EXPECT_FALSE(importPSD(scratch.file("missing.psd")).msg.empty());
  before.expectSame();

  ASSERT_FALSE(atomicWrite(path, fileBytes(kFixtures / "imagemagick_layers.psd")));
  ASSERT_FALSE(importPSD(path));
  EXPECT_EQ(64, engine.doc.W);
  EXPECT_EQ("PSD", book.bookName);
  EXPECT_EQ(1u, book.pages.size());
  EXPECT_TRUE(engine.dirty);
}

// Only groups, with a real merged image: one layer "PSD" from the composite.
// Without real merged data (the version info says so) the composite is
// blank, and a file without pixel layers is refused instead.
TEST_F(PsdImport, GroupsAloneTakeTheMergedImageUnlessItIsNoRealOne) {
  Doc16 f;
  f.layers = {group("", 3), group("", 3), group("B", 1), group("A", 2, 2)};
  for (const ByteVec& resources : {ByteVec(), versionInfo(true), join(resource(1005, ByteVec(16, 1)), versionInfo(true))}) {
    f.resources = resources;
    auto d = parsePSD(psdFile(f));
    ASSERT_TRUE(d) << d.error().msg;
    ASSERT_EQ(1, d->Count);
    EXPECT_EQ("PSD", d->Names[0]);
    EXPECT_EQ("", d->Group[0]);
    EXPECT_FALSE(d->Hidden[0]);
    book.pages = Slice<Doc>({*d});
    activate(0);
    EXPECT_EQ((RGBA{128, 128, 128, 255}), surface(0, 0)->get(31, 23));
  }
  for (const auto& layers : {std::vector<Rec>{}, f.layers}) {
    f.layers = layers;
    f.resources = join(resource(1005, ByteVec(16, 1)), versionInfo(false));
    EXPECT_EQ(kPsdRefused, parsePSD(psdFile(f)).error().msg);
  }
  // Pixel layers are taken whatever the composite is.
  f.layers = {pixels("a")};
  auto d = parsePSD(psdFile(f));
  ASSERT_TRUE(d) << d.error().msg;
  EXPECT_EQ("a", d->Names[0]);
}

// Zip channels, plain and with deltas: only the rows down to the page's last
// one are inflated, so a stream that stops there is whole enough, and the
// columns outside the page are stepped over.
TEST_F(PsdImport, ZipChannelsAreInflatedDownToThePageOnly) {
  for (int zip : {2, 3}) {
    SCOPED_TRACE(zip);
    Rec tall = pixels("alta", {10, 200, 30, 255});
    tall.zip = zip;
    tall.top = -5, tall.left = -3, tall.right = 30, tall.bottom = 4000000;
    tall.zipRows = 5 + 24;  // nothing below the page's last row
    Rec inside = pixels("dentro", {1, 2, 3, 255});
    inside.zip = zip;
    inside.top = 2, inside.left = 28, inside.bottom = 6, inside.right = 40;
    Doc16 f;
    f.layers = {tall, inside};
    auto d = parsePSD(psdFile(f));
    ASSERT_TRUE(d) << d.error().msg;
    ASSERT_EQ(2, d->Count);
    book.pages = Slice<Doc>({*d});
    activate(0);
    EXPECT_EQ((RGBA{10, 200, 30, 255}), surface(0, 0)->get(0, 0));
    EXPECT_EQ((RGBA{10, 200, 30, 255}), surface(0, 0)->get(29, 23));
    EXPECT_EQ(0, surface(0, 0)->get(30, 23).A);
    EXPECT_EQ((RGBA{1, 2, 3, 255}), surface(1, 0)->get(31, 5));
    EXPECT_EQ(0, surface(1, 0)->get(27, 5).A);
    EXPECT_EQ(0, surface(1, 0)->get(31, 6).A);
    // A stream that ends before the page's last row is broken.
    f.layers[0].zipRows = 5 + 23;
    EXPECT_EQ(kPsdInvalid, parsePSD(psdFile(f)).error().msg);
  }
}
