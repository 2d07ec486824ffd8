// The OpenRaster export (entry order, stack.xml, clipped layers, merged
// image, thumbnail) and the import with every limit and refusal.
#include <pugixml.hpp>

#include <cstdio>

#include "export/image_exports.h"
#include "export/openraster.h"
#include "export_fixture.h"
#include "project/project_file.h"

using namespace tarn;

namespace {

// Colours are premultiplied: kBlue is pure blue at alpha 150.
constexpr RGBA kRed{200, 0, 0, 255}, kBlue{0, 0, 150, 150};

ByteVec pngOf(const Image& im) { return codec::encodePng(im, codec::PngLevel::fast); }

// A hand-made OpenRaster file: mimetype, stack.xml and the named pictures.
ByteVec oraFile(const std::string& xml, std::vector<ZipEntry> pictures = {}) {
  // The import tests open files made with this mimetype, which is not the one the export writes,
  // so the reader does not insist on the text.
  std::vector<ZipEntry> e = {{"mimetype", ByteVec{'i', 'm', 'a', 'g', 'e', '/', 'o', 'r', 'a'}, true},
                             {"stack.xml", ByteVec(xml.begin(), xml.end())}};
  for (auto& p : pictures) e.push_back(std::move(p));
  return *writeZip(e);
}

// The layer text goes in as it is, without escaping, so that tests can pass broken or nested XML.
std::string stack(int w, int h, const std::string& layers) {
  return "<image w=\"" + std::to_string(w) + "\" h=\"" + std::to_string(h) + "\"><stack>" + layers + "</stack></image>";
}

// Every layer names the same picture, so a test can have many layers with a single entry.
std::string layer(const std::string& attrs) { return "<layer src=\"a.png\" " + attrs + "/>"; }

}  // namespace

struct OraExport : ExportTest {
  // Three layers in slots 0, 1, 2 stacked in slot order.
  void SetUp() override {
    ExportTest::SetUp();
    put(box(0, 0, 10, 10, kRed), 0);
    put(box(5, 5, 30, 30, kBlue), 1);
    put(box(20, 0, 64, 48, {0, 90, 0, 255}), 2);
  }
  ByteVec written(int f = 0) {
    ByteVec b;
    EXPECT_FALSE(other(b, "ora", f));
    return b;
  }
  pugi::xml_document stackOf(const ByteVec& ora) {
    ByteVec x = entryMap(ora)["stack.xml"];
    // load_buffer makes its own copy of the text, so the document may outlive x.
    pugi::xml_document doc;
    EXPECT_TRUE(doc.load_buffer(x.data(), x.size()));
    return doc;
  }
};

TEST_F(OraExport, EntriesComeInTheFileOrderWithTheMimetypeFirstAndStored) {
  auto order = [&] {
    std::vector<std::string> names;
    for (auto& [n, data] : entries(written())) names.push_back(n);
    return names;
  };
  // Layers are listed from the top slot down, with the paper last, as a reader stacks them.
  EXPECT_EQ(order(), (std::vector<std::string>{"mimetype", "mergedimage.png", "data/l2.png", "data/l1.png",
                                               "data/l0.png", "data/l257.png", "stack.xml",
                                               "Thumbnails/thumbnail.png"}));
  // A base picture adds data/l256.png between the lowest layer and the paper and moves the later
  // entries down by one.
  setbase(box(0, 0, 64, 48, {10, 10, 10, 255}));
  EXPECT_EQ(order()[5], "data/l256.png");
  EXPECT_EQ(order()[6], "data/l257.png");

  // The first local header: the name "mimetype", method 0 (stored), and its
  // 16 bytes right after the name, as readers sniff them.
  ByteVec b = written();
  // The header takes 30 bytes, the name 8 and the content 16, which makes 54.
  ASSERT_GE(b.size(), 54u);
  EXPECT_EQ(0, b[8] | b[9] << 8);
  EXPECT_EQ("mimetype", std::string(b.begin() + 30, b.begin() + 38));
  // Bytes 28 and 29 give the length of an extra field that may stand between the name and the
  // content.
  EXPECT_EQ("image/openraster", std::string(b.begin() + 38 + (b[28] | b[29] << 8), b.begin() + 54 + (b[28] | b[29] << 8)));
}

TEST_F(OraExport, StackListsNamesOpacityVisibilityAndModes) {
  Doc& d = engine.doc;
  d.Names[1] = "Tom & \"Jerry\"\t<1>";
  // Opacity is kept in percent and written as a fraction with two decimals, here 0.37.
  d.Opacity[1] = 37;
  d.Hidden[2] = true;
  d.Mix[0] = 11;
  ByteVec x = entryMap(written())["stack.xml"];
  std::string text(x.begin(), x.end());
  // Position 0 means that nothing comes before the image element, not even an XML declaration. The
  // top layer is listed first, and a hidden one is still written.
  EXPECT_EQ(0u, text.find("<image version=\"0.0.3\" w=\"64\" h=\"48\"><stack><layer name=\"Tinta\" src=\"data/l2.png\" "
                          "opacity=\"1.00\" visibility=\"hidden\" x=\"0\" y=\"0\" composite-op=\"svg:src-over\"/>"));
  // The tab has to be written as a character reference, because XML readers turn a raw one inside
  // an attribute into a space.
  EXPECT_NE(std::string::npos, text.find("<layer name=\"Tom &amp; &#34;Jerry&#34;&#9;&lt;1&gt;\" src=\"data/l1.png\" "
                                         "opacity=\"0.37\" visibility=\"visible\""));
  EXPECT_NE(std::string::npos, text.find("src=\"data/l0.png\" opacity=\"1.00\" visibility=\"visible\" x=\"0\" y=\"0\" "
                                         "composite-op=\"svg:color-dodge\"/>"));
  EXPECT_TRUE(text.ends_with("<layer name=\"Papel\" src=\"data/l257.png\" opacity=\"1.00\" visibility=\"visible\" x=\"0\" "
                             "y=\"0\" composite-op=\"svg:src-over\"/></stack></image>"));
  // A strict reader takes the escaped name back.
  pugi::xml_document doc = stackOf(written());
  EXPECT_STREQ("Tom & \"Jerry\"\t<1>", doc.child("image").child("stack").child("layer").next_sibling().attribute("name").value());
}

TEST_F(OraExport, InvalidTextInANameBecomesReplacementCharacters) {
  // XML 1.0 does not allow the first byte, and the second is not valid UTF-8. The literal is split
  // because a hex escape would swallow the letter b after it.
  engine.doc.Names[2] = std::string("a\x01" "b\xff" "c");
  ByteVec x = entryMap(written())["stack.xml"];
  EXPECT_NE(std::string::npos, std::string(x.begin(), x.end()).find("name=\"a\uFFFDb\uFFFDc\""));
}

TEST_F(OraExport, PicturesAreTheLayersMergedImageAndPaper) {
  Doc& d = engine.doc;
  d.Fx = 3;  // print effects stay out of the merged image
  auto e = entryMap(written());
  EXPECT_EQ(*surface(0, 0), decoded(e["data/l0.png"]));
  EXPECT_EQ(*surface(2, 0), decoded(e["data/l2.png"]));
  // The archive was written with the effect on, so the page is compared only after switching it
  // off.
  d.Fx = 0;
  EXPECT_EQ(page(), decoded(e["mergedimage.png"]));
  // With no layers counted, page() shows the paper alone, which is what the last picture must
  // hold.
  d.Count = 0;
  EXPECT_EQ(page(), decoded(e["data/l257.png"]));
  d.Count = 3;
  // The thumbnail is the merged image, at most 256 pixels a side.
  EXPECT_EQ(page(), decoded(e["Thumbnails/thumbnail.png"]));
  start(600, 300);
  // The longer side shrinks to 256 and the other follows: 300 * 256 / 600 = 128. The 64 x 48 page
  // above was not enlarged.
  Image thumb = decoded(entryMap(written())["Thumbnails/thumbnail.png"]);
  EXPECT_EQ(256, thumb.w);
  EXPECT_EQ(128, thumb.h);
}

TEST_F(OraExport, ClippedLayerIsCutByTheChainBelowAndEmptyWhenItIsHidden) {
  Doc& d = engine.doc;
  d.Clip[2] = true;  // slot 2 clipped to slot 1 (and through it, nothing else)
  // The opacity of the layer below matters too: it is passed to cut() and weakens what the clipped
  // layer keeps.
  d.Opacity[1] = 50;
  auto e = entryMap(written());
  EXPECT_EQ(*cut(surface(2, 0), surface(1, 0), 50), decoded(e["data/l2.png"]));
  Image clipped = decoded(e["data/l2.png"]);
  EXPECT_EQ(0, clipped.get(40, 40).A);  // outside slot 1's box
  // This point lies in both boxes, so the cut must leave something there.
  EXPECT_NE(0, clipped.get(25, 25).A);
  // Hiding the layer below leaves the clipped one nothing to show on, but its picture keeps the
  // page size.
  d.Hidden[1] = true;
  EXPECT_EQ(Image(64, 48), decoded(entryMap(written())["data/l2.png"]));
  // An empty slot is written as an empty page-sized picture.
  d.Clip[2] = false;
  d.Hidden[1] = false;
  // Slot 3 is now counted, although nothing was ever drawn in it.
  d.Count = 4;
  EXPECT_EQ(Image(64, 48), decoded(entryMap(written())["data/l3.png"]));
}

TEST_F(OraExport, ImportOfAnExportShowsTheSamePage) {
  Doc& d = engine.doc;
  d.Opacity[1] = 37;
  d.Mix[1] = 2;
  d.Hidden[0] = true;
  d.Names[2] = "Línea & co";
  const Image before = page();
  auto doc = parseORA(written());
  ASSERT_TRUE(doc) << doc.error().msg;
  // The paper comes back as an ordinary layer in slot 0, which moves each exported layer up by
  // one: the opacity and mode set on slot 1 are found in slot 2.
  EXPECT_EQ(4, doc->Count);  // three layers and the paper
  EXPECT_EQ("OpenRaster", doc->Title);
  EXPECT_EQ(37, doc->Opacity[2]);
  EXPECT_EQ(2, doc->Mix[2]);
  EXPECT_TRUE(doc->Hidden[1]);
  EXPECT_EQ("Línea & co", doc->Names[3]);
  EXPECT_EQ("Papel", doc->Names[0]);
  // The parsed page has to be put into the book and activated before page() can show it.
  book.pages = Slice<Doc>({*doc});
  activate(0);
  EXPECT_EQ(before, page());
}

struct OraImport : ExportTest {};

TEST_F(OraImport, OpacityRoundsHalvesAwayAndOffsetsCutAtThePageEdge) {
  Image wide(200, 10);
  for (int y = 0; y < 10; y++)
    for (int x = 0; x < 200; x++) wide.set(x, y, {0, 0, 255, 255});
  // The first layer listed is the top one and gets slot 1, the second gets slot 0. The first
  // picture runs past the right edge of the page and starts 5 rows above it.
  auto doc = parseORA(oraFile(stack(120, 40, layer("opacity=\"0.375\" x=\"100\" y=\"-5\"") +
                                                 "<layer src=\"a.png\" opacity=\"0.374\" composite-op=\"svg:multiply\" "
                                                 "visibility=\"hidden\" name=\"b\"/>"),
                              {{"a.png", pngOf(wide)}}));
  ASSERT_TRUE(doc) << doc.error().msg;
  // 37.5 percent rounds to 38, and 37.4 to 37.
  EXPECT_EQ(38, doc->Opacity[1]);
  EXPECT_EQ(37, doc->Opacity[0]);
  EXPECT_EQ(1, doc->Mix[0]);
  EXPECT_TRUE(doc->Hidden[0]);
  EXPECT_FALSE(doc->Hidden[1]);
  EXPECT_EQ("b", doc->Names[0]);
  // Strokes follow the order of the file, unlike the slots, so the top layer's picture is in
  // stroke 0.
  const Bytes& r = doc->Strokes[0].Raster;
  Image top = decoded(ByteVec(r.span().begin(), r.span().end()));
  EXPECT_EQ(0, top.get(99, 0).A);
  EXPECT_EQ(255, top.get(100, 0).A);
  // Page row 4 shows picture row 9, because the picture starts at -5.
  EXPECT_EQ(255, top.get(119, 4).A);
  EXPECT_EQ(0, top.get(119, 5).A);  // the picture's last rows
}

TEST_F(OraImport, LayerLimitFollowsThePageSize) {
  auto many = [&](int n) {
    std::string layers;
    for (int i = 0; i < n; i++) layers += layer("");
    return oraFile(stack(2048, 2048, layers), {{"a.png", pngOf(Image(16, 16))}});
  };
  // The pixel budget gives 48 * 1024 * 1024 / (2048 * 2048) = 12 layers. Only the page size counts
  // here; the picture itself is just 16 x 16.
  EXPECT_TRUE(parseORA(many(12)));
  EXPECT_EQ(kOraRefused, parseORA(many(13)).error().msg);
}

TEST_F(OraImport, RefusesWhatTheProgramCannotHold) {
  const ByteVec pic = pngOf(Image(16, 16));
  struct Case { const char* name; ByteVec file; std::string want; };
  std::string deep = "<image w=\"32\" h=\"32\"><stack>" + layer("") + "<stack>" + layer("") + "</stack></stack></image>";
  // The message tells where reading stopped: kOraRefused for a stack.xml that cannot be taken,
  // kZipUnreadable for a broken archive or an absent entry, and the codec's own message for a
  // picture that does not decode.
  const std::vector<Case> cases = {
      {"too wide", oraFile(stack(2049, 100, layer("")), {{"a.png", pic}}), kOraRefused},
      {"too small", oraFile(stack(15, 100, layer("")), {{"a.png", pic}}), kOraRefused},
      {"size not a number", oraFile("<image w=\"3x\" h=\"32\"><stack>" + layer("") + "</stack></image>", {{"a.png", pic}}),
       kOraRefused},
      {"nested stack", oraFile(deep, {{"a.png", pic}}), kOraRefused},
      {"no layer", oraFile(stack(32, 32, "")), kOraRefused},
      {"unknown mode", oraFile(stack(32, 32, layer("composite-op=\"svg:hue\"")), {{"a.png", pic}}), kOraRefused},
      {"mode without prefix", oraFile(stack(32, 32, layer("composite-op=\"multiply\"")), {{"a.png", pic}}), kOraRefused},
      {"opacity above 1", oraFile(stack(32, 32, layer("opacity=\"1.5\"")), {{"a.png", pic}}), kOraRefused},
      {"opacity below 0", oraFile(stack(32, 32, layer("opacity=\"-0.1\"")), {{"a.png", pic}}), kOraRefused},
      {"opacity not a number", oraFile(stack(32, 32, layer("opacity=\"nan\"")), {{"a.png", pic}}), kOraRefused},
      {"broken XML", oraFile("<image w=\"32\" h=\"32\"><stack>"), kOraRefused},
      {"no stack.xml", *writeZip(std::vector<ZipEntry>{{"mimetype", {'x'}, true}}), kZipUnreadable},
      {"missing picture", oraFile(stack(32, 32, layer(""))), kZipUnreadable},
      {"picture that is no image", oraFile(stack(32, 32, layer("")), {{"a.png", ByteVec(100, 7)}}), codec::kTooLarge},
      {"not an archive", ByteVec(300, 'x'), kZipUnreadable},
  };
  for (const Case& c : cases) {
    auto doc = parseORA(c.file);
    // This must stop the test, since error() may only be read when there is no value.
    ASSERT_FALSE(doc) << c.name;
    EXPECT_EQ(c.want, doc.error().msg) << c.name;
  }
}

// A few hundred kilobytes that would expand far beyond what is read: the
// entry is cut at its limit, so the XML never ends and is refused.
TEST_F(OraImport, AnEntryIsReadOnlyUpToItsLimit) {
  std::string xml = "<image w=\"32\" h=\"32\"><stack>" + layer("");
  // The padding is spaces, which XML allows here, so only the lost closing tags can cause the
  // refusal.
  xml.resize(kOraEntryLimit + 1024, ' ');
  xml += "</stack></image>";
  ByteVec bomb = oraFile(xml, {{"a.png", pngOf(Image(16, 16))}});
  // The file itself stays under 1 MiB, so its size on disk gives no hint of what it expands to.
  EXPECT_LT(bomb.size(), 1u << 20);
  EXPECT_EQ(kOraRefused, parseORA(bomb).error().msg);
  // The same with the end inside the limit opens.
  xml.resize(kOraEntryLimit - 1024 - 16);
  // The closing tags are 16 characters long, which puts the end 1024 bytes below the limit.
  xml += "</stack></image>";
  EXPECT_TRUE(parseORA(oraFile(xml, {{"a.png", pngOf(Image(16, 16))}})));
  // A picture entry that expands past the limit is cut and fails to decode.
  ByteVec huge(kOraEntryLimit + 4096, 0);
  // The first 8 bytes are the PNG signature, so the entry starts like a picture and goes on with
  // zeros.
  std::copy_n(pngOf(Image(16, 16)).begin(), 8, huge.begin());
  EXPECT_EQ(codec::kTooLarge, parseORA(oraFile(stack(32, 32, layer("")), {{"a.png", huge}})).error().msg);
}

TEST_F(OraImport, RasterDataOverItsTotalIsRefused) {
  // Noise does not compress: twelve 2048 x 1024 layers of it pass 65 MiB of
  // PNG data.
  Image noise(2048, 1024);
  uint32_t s = 1;
  for (size_t i = 0; i < noise.px.size(); i += 4) {
    // Full alpha makes any colour a valid premultiplied one.
    noise.px[i + 3] = 255;
    // The multiplication wraps at 32 bits, and the top byte is taken because the low bits of such
    // a generator repeat quickly.
    for (int c = 0; c < 3; c++) noise.px[i + size_t(c)] = uint8_t((s = s * 1664525 + 1013904223) >> 24);
  }
  std::string twelve;
  // A page of this size may have 24 layers, so the refusal comes from the amount of data and not
  // from the count. All twelve share one entry, so the total is added up per layer.
  for (int i = 0; i < 12; i++) twelve += layer("");
  auto doc = parseORA(oraFile(stack(2048, 1024, twelve), {{"a.png", pngOf(noise)}}));
  ASSERT_FALSE(doc);
  EXPECT_EQ(kOraRefused, doc.error().msg);
}

TEST_F(OraImport, ARefusedFileLeavesTheProjectAsItWasAndAnAcceptedOneReplacesIt) {
  put(box(0, 0, 10, 10, kRed), 1);
  // Starting from a clean flag lets the snapshot notice a refused import that marks the project as
  // changed.
  engine.dirty = false;
  book.bookName = "Viaje";
  book.notebook = true;
  Snapshot before;
  std::string path = scratch.file("refused.ora");
  ASSERT_FALSE(atomicWrite(path, oraFile(stack(4000, 32, layer("")))));
  EXPECT_EQ(kOraRefused, readORA(path).msg);
  before.expectSame();
  // A file that cannot be read also has to give a message, and the project must again stay as it
  // was.
  EXPECT_FALSE(readORA(scratch.file("missing.ora")).msg.empty());
  before.expectSame();

  // The same path now holds a valid file, which replaces the whole project: one page of the new
  // size, the notebook flag off, a default name, and the changed flag set.
  ASSERT_FALSE(atomicWrite(path, oraFile(stack(40, 30, layer("")), {{"a.png", pngOf(box(0, 0, 40, 30, kRed))}})));
  ASSERT_FALSE(readORA(path));
  EXPECT_EQ(40, engine.doc.W);
  EXPECT_EQ(1u, book.pages.size());
  EXPECT_FALSE(book.notebook);
  EXPECT_EQ("Mi cuaderno", book.bookName);
  EXPECT_TRUE(engine.dirty);
  EXPECT_EQ(kRed, page().get(20, 20));
}
