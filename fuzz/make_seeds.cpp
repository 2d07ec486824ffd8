// Writes the seed corpus of the fuzz targets: small valid files of every
// kind each reader takes, from the program's own encoders (PNG, JPEG, the
// project writer) and, for the formats the program only reads, from the
// test fixtures' writers over the system libraries.
// The layered imports start from the program's own OpenRaster and PSD
// writers and the committed PSD fixtures of independent writers.
//   fuzz-seeds DIR   writes DIR/decode/*, DIR/project/*, DIR/thumb/*, DIR/clipboard/*,
//                    DIR/brush/*, DIR/ora/*, DIR/psd/*
#include <filesystem>
#include <fstream>

#include "codec_fixtures.h"
#include "project_fixture.h"
#include "engine/compose.h"
#include "engine/engine_state.h"
#include "engine/raster.h"
#include "engine/replay.h"
#include "engine/stationery.h"
#include "export/image_exports.h"
#include "export/zip_archive.h"
#include "project/brush_file.h"
#include "project/pages.h"
#include "project/project_file.h"
#include "tools/layers.h"
#include "ui/clipboard.h"

using namespace tarn;
using namespace codec_fixtures;
namespace fs = std::filesystem;

namespace {

// Set once by main from the command line, before the first seed is written; put builds its paths
// from it.
fs::path root;

// Creates the target's folder on demand and replaces a file of the same name, so a second run
// refreshes the corpus. Names must therefore differ within one target, or the later seed
// overwrites the earlier.
void put(const char* target, const std::string& name, const ByteVec& b) {
  fs::create_directories(root / target);
  std::ofstream(root / target / name, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

ByteVec bytesOf(const std::string& s) { return ByteVec(s.begin(), s.end()); }

// 9 x 7 is not a multiple of the 8 x 8 JPEG block, so the right and bottom blocks are only partly
// picture. Sample values wrap at 256: index 8 in row 1 gives 232 + 41 = 273, stored as 17.
ByteVec jpegOf(J_COLOR_SPACE space, int components, bool progressive) {
  return writeJpeg({.w = 9, .h = 7, .space = space, .components = components, .quality = 90, .progressive = progressive},
                   [](size_t i, int y) { return uint8_t(i * 29 + size_t(y) * 41); });
}

void imageSeeds() {
  // The program's encoders get the premultiplied im, while the fixture writers get the straight
  // pixels in px or opaque.
  auto px = samplePixels(7, 5, true), opaque = samplePixels(7, 5, false);
  Image im = premultiplied(7, 5, px);
  const RGBA K{0, 0, 0, 255}, R{255, 0, 0, 255}, G{0, 255, 0, 255};
  put("decode", "rgba.png", codec::encodePng(im));
  put("decode", "rgba-standard.png", codec::encodePng(im, codec::PngLevel::standard));
  put("decode", "rgb.png", codec::encodePngRgb(im));
  Mask m(6, 4);
  for (size_t i = 0; i < m.a.size(); i++) m.a[i] = uint8_t(i * 11);
  put("decode", "mask.png", codec::encodeMaskPng(m));
  // Two 4-bit indices to a byte, high half first: the rows read 0 1 1 0 and 1 1 0 0. The
  // transparency list has one entry, so only index 0 is affected and index 1 stays opaque.
  put("decode", "palette-trns.png",
      writePng({4, 2, PNG_COLOR_TYPE_PALETTE, 4, false, {{1, 2, 3}, {4, 5, 6}}, {0}, -1, {0x01, 0x10, 0x11, 0x00}}));
  put("decode", "interlaced.png", writePng({7, 5, PNG_COLOR_TYPE_RGBA, 8, true, {}, {}, -1, straightBytes(px)}));
  put("decode", "grey16-text.png",
      writePng({2, 2, PNG_COLOR_TYPE_GRAY, 16, false, {}, {}, 7, {0, 7, 1, 0, 2, 0, 255, 255}, true}));
  // Nine 1-bit pixels need two bytes a row, and only the top bit of the second counts: 0xa5 0x80
  // reads 1 0 1 0 0 1 0 1 1.
  put("decode", "grey1.png", writePng({9, 2, PNG_COLOR_TYPE_GRAY, 1, false, {}, {}, -1, {0xa5, 0x80, 0x5a, 0x00}}));

  put("decode", "baseline.jpg", codec::encodeJpeg(im, 80));
  put("decode", "grey.jpg", jpegOf(JCS_GRAYSCALE, 1, false));
  put("decode", "cmyk.jpg", jpegOf(JCS_CMYK, 4, false));
  put("decode", "progressive.jpg", jpegOf(JCS_RGB, 3, true));

  // The 4 x 3 frame sits at (1, 1) on a 6 x 5 canvas, so there is a border that no frame pixel
  // covers.
  put("decode", "frame.gif", writeGif(6, 5, {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}},
                                      {{1, 1, 4, 3, false, 1, {0, 1, 2, 3, 3, 2, 1, 0, 1, 1, 1, 1}}}));
  // Nine rows give each of the four interlace passes something to do: rows 0 and 8, then 4, then 2
  // and 6, then the odd ones.
  put("decode", "interlaced.gif",
      writeGif(3, 9, {{0, 0, 0}, {9, 9, 9}}, {{0, 0, 3, 9, true, -1, std::vector<uint8_t>(27, 1)}}));

  ByteVec rgb, pal8, bgra, rgb16;
  for (int y = 4; y >= 0; y--) {  // BMP rows bottom first, padded
    for (int x = 0; x < 7; x++) {
      RGBA c = opaque[size_t(y) * 7 + size_t(x)], a = px[size_t(y) * 7 + size_t(x)];
      rgb.insert(rgb.end(), {c.B, c.G, c.R});
      bgra.insert(bgra.end(), {a.B, a.G, a.R, a.A});
      pal8.push_back(uint8_t((x + y) % 3));
      rgb16.insert(rgb16.end(), {uint8_t(x * 30), uint8_t(y * 20)});
    }
    // BMP rows end on a 4-byte boundary: 21 bytes become 24, 7 become 8 and 14 become 16. Testing
    // the whole vector's size works because every earlier row is already padded. The 32-bit rows
    // are 28 bytes and need nothing.
    for (ByteVec* v : {&rgb, &pal8, &rgb16})
      while (v->size() % 4) v->push_back(0);
  }
  put("decode", "24.bmp", writeBmp({40, 7, 5, 24, 0, {}, {}, rgb}));
  // A negative height means the top row comes first. The bottom-first rows are reused as they are,
  // so this picture is upside down compared with the others.
  put("decode", "8-topdown-v5.bmp", writeBmp({124, 7, -5, 8, 0, {}, {K, R, G}, pal8}));
  put("decode", "32-bitfields.bmp", writeBmp({56, 7, 5, 32, 3, {0xff0000, 0xff00, 0xff, 0xff000000}, {}, bgra}));
  put("decode", "16-555.bmp", writeBmp({40, 7, 5, 16, 0, {}, {}, rgb16}));
  put("decode", "core-8.bmp", writeBmp({12, 7, 5, 8, 0, {}, {K, R, G}, pal8}));
  // Row 0 is a run of three 1s and a literal 2 1 2 with a pad byte. After the line end, a jump of
  // (2, 1) lands on row 2, column 2, for two pixels. The last row's run of 8 is longer than the
  // width of 6, which makes the reader meet an overlong run.
  put("decode", "rle8.bmp",
      writeBmp({40, 6, 4, 8, 1, {}, {K, R, G}, {3, 1, 0, 3, 2, 1, 2, 0, 0, 0, 0, 2, 2, 1, 2, 1, 0, 0, 8, 2, 0, 1}}));
  // The first run alternates 1 2 1 2 1 and leaves the sixth pixel unset. The second row is five
  // literal pixels, 2 1 0 2 1, padded to four bytes, then a single 2.
  put("decode", "rle4.bmp", writeBmp({40, 6, 2, 4, 2, {}, {K, R, G}, {5, 0x12, 0, 0, 0, 5, 0x21, 0x02, 0x10, 0, 1, 0x20, 0, 1}}));

  put("decode", "rgba.tif", writeTiff({7, 5, 4, 8, PHOTOMETRIC_RGB, COMPRESSION_NONE, EXTRASAMPLE_UNASSALPHA, false, {}, straightBytes(px)}));
  put("decode", "lzw-be.tif",
      writeTiff({7, 5, 4, 8, PHOTOMETRIC_RGB, COMPRESSION_LZW, EXTRASAMPLE_UNASSALPHA, false, {}, straightBytes(px), true}));
  put("decode", "planar.tif", writeTiff({7, 5, 4, 8, PHOTOMETRIC_RGB, COMPRESSION_NONE, EXTRASAMPLE_ASSOCALPHA, true, {}, straightBytes(px)}));
  // A TIFF colour map holds all reds, then all greens, then all blues, 16 of each for 4-bit
  // indices. Values wrap at 65536, so entry 17 is 68000 - 65536 = 2464.
  std::vector<uint16_t> map(3 * 16);
  for (size_t i = 0; i < map.size(); i++) map[i] = uint16_t(i * 4000);
  put("decode", "palette4.tif", writeTiff({4, 2, 1, 4, PHOTOMETRIC_PALETTE, COMPRESSION_PACKBITS, -1, false, map, {0x01, 0x23, 0x45, 0x67}}));
  put("decode", "grey.tif", writeTiff({3, 2, 1, 8, PHOTOMETRIC_MINISBLACK, COMPRESSION_DEFLATE, -1, false, {}, {0, 50, 100, 150, 200, 250}}));

  // Directories by hand that end the file, classic and BigTIFF, so that
  // mutations reach the header reader's bounds.
  ByteVec classic = {'I', 'I', 42, 0, 8, 0, 0, 0, 2, 0};
  // The BigTIFF twin in big-endian order: offsets are 8 bytes wide, the directory is at 16 and its
  // entry count is 2.
  ByteVec big = {'M', 'M', 0, 43, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 16, 0, 0, 0, 0, 0, 0, 0, 2};
  // Width and height, both 6, are the only entries. Classic entries take 12 bytes and BigTIFF ones
  // 20, so the files end at 34 and 64 bytes, right after the last entry, with no next-directory
  // offset.
  for (uint32_t tag : {256u, 257u}) {
    putLE(classic, tag, 2), putLE(classic, 3, 2), putLE(classic, 1, 4), putLE(classic, 6, 4);
    putBE(big, tag, 2), putBE(big, 16, 2), putBE(big, 1, 8), putBE(big, 6, 8);
  }
  put("decode", "directory-at-the-end.tif", classic);
  put("decode", "bigtiff-directory.tif", big);

  put("decode", "lossless.webp", writeWebpLossless(7, 5, px));
  ByteVec sb = straightBytes(px);
  uint8_t* lossy = nullptr;
  // The stride is 7 pixels of 4 bytes. The library allocates the output, so it is copied into a
  // ByteVec before WebPFree releases it.
  size_t n = WebPEncodeRGBA(sb.data(), 7, 5, 28, 75, &lossy);
  put("decode", "lossy-alpha.webp", ByteVec(lossy, lossy + n));
  WebPFree(lossy);

  put("decode", "raw.psd", writePsd({7, 5, 4, 8, 3, 0, {}, ByteVec(6, 1), ByteVec(3, 2), psdPlanes(px, 4)}));
  // Six row lengths come first (4, 5, 2, 4, 4, 3), two rows for each of three channels. Each row
  // unpacks to 4 samples: 0xfe 10 0 20 is three 10s and a literal 20, and the last row starts with
  // 0x80, which PackBits skips.
  put("decode", "packbits.psd", writePsd({4, 2, 3, 8, 3, 1, {}, {}, {}, {0, 4, 0, 5, 0, 2, 0, 4, 0, 4, 0, 3, 0xfe, 10, 0, 20, 3, 1, 2,
                                                                         3, 4, 0xfd, 7, 0xff, 0, 0xff, 9, 0, 5, 0xfe, 6, 0x80, 0xfd, 8}}));
  put("decode", "grey16.psd", writePsd({2, 2, 1, 16, 1, 0, {}, {}, {}, {1, 0, 2, 0, 3, 0, 4, 0}}));
}

// A page of w x h with one stroke of each kind whose images are real PNGs.
Doc richPage(int w, int h) {
  Doc d = projtest::page(w, h);
  Image layer(w, h);
  layer.set(1, 1, {200, 0, 0, 255});
  Bytes raster(codec::encodePng(layer));
  Mask m(w, h);
  m.at(2, 2) = 255;
  Bytes mask(codec::encodeMaskPng(m));
  d.Mask[1] = mask;
  d.Place[2] = {3, -2, 120};
  d.Mix[1] = 4;
  d.Opacity[0] = 60;
  d.Base = Bytes(codec::encodeJpeg(layer, 70));

  // The last point follows the page width, but (10, 12) is fixed, so a page must be larger than
  // that to hold the whole stroke.
  Stroke pen = projtest::penStroke(0, {{1.5, 2, 0.5}, {10, 12, 1}, {w - 1.0, 3, 0.25}});
  pen.Nib = projtest::goodNib();
  pen.Restrict = mask;
  pen.Wiggle = 2;
  Stroke fill;
  fill.Runs = Slice<tarn::Run>({{0, 0, w}, {3, h - 1, 4}});
  fill.Ink = {9, 9, 9, 128};
  fill.Layer = 1;
  fill.Size = 4;
  Stroke image;
  image.Raster = raster;
  image.Layer = 2;
  image.Size = 1;
  Stroke frames;
  frames.Raster = raster;
  // The empty middle entry covers a variant without an image between two that have one.
  frames.Variants = Slice<Bytes>({raster, Bytes(), raster});
  frames.Layer = 0;
  frames.Size = 1;
  Stroke text;
  text.Caption = "Hola";
  text.Pt = 12;
  text.Raster = raster;
  text.Layer = 1;
  text.Size = 1;
  d.Strokes = Slice<Stroke>({pen, fill, image, frames, text});
  return d;
}

void projectSeeds() {
  Doc rich = richPage(16, 16);
  put("project", "page.tarn", encodeDoc(rich));
  Book b;
  // The rich page comes second and Index 1 selects it, the highest index a two-page book allows.
  b.Pages = Slice<Doc>({projtest::page(16, 16), rich});
  b.Index = 1;
  b.Notebook = true;
  b.Name = "Cuaderno";
  b.Back = projtest::png(4, 4);
  b.Binding = 2;
  put("project", "book.tarn", encodeBookRecord(b));
  // Short hand-written forms: missing keys are zero, keys match in any case.
  put("project", "minimal.tarn", bytesOf(R"({"W":16,"H":16,"Delay":2,"Count":1})" "\n"));
  put("project", "legacy-lower.tarn",
      bytesOf(R"({"w":20,"h":18,"delay":14,"count":0,"strokes":[{"layer":1,"size":3,"points":[{"x":1,"y":2,"v":0.5}]}]})"));
  // This one mixes a page with an explicit null Base and one with no Base key at all, and Order
  // lists four entries although Count is 2.
  put("project", "book-short.tarn",
      bytesOf(R"({"Pages":[{"W":16,"H":16,"Delay":5,"Count":2,"Order":[1,0,7,7],"Strokes":[{"Layer":1,"Size":1,)"
              R"("Runs":[{"X":0,"Y":3,"End":9}]}]},{"W":32,"H":16,"Delay":5,"Count":1,"Base":null}],"Index":1,"Name":"x"})"));
}

// Project files as file managers read them for their picture: a page with
// its letterboxed thumbnail, a book with a cover, keys in lower case.
void thumbSeeds() {
  Image square(352, 352);
  fill(square, RGBA{210, 214, 223, 255});
  for (int y = 60; y < 292; y++)
    for (int x = 0; x < 352; x++) square.set(x, y, x < 176 ? RGBA{238, 233, 221, 255} : RGBA{40, 90, 160, 255});
  Doc d = projtest::page(120, 80);
  d.Thumb = Bytes(codec::encodePng(square));
  put("thumb", "page.tarn", encodeDoc(d));
  Book b;
  b.Pages = Slice<Doc>({d, projtest::page(16, 16)});
  b.Notebook = true;
  b.Jacket = projtest::png(42, 53);
  put("thumb", "book-cover.tarn", encodeBookRecord(b));
  b.Jacket = Bytes();
  put("thumb", "book.tarn", encodeBookRecord(b));
  put("thumb", "lower.tarn",
      bytesOf(R"({"w":16,"h":32,"thumb":"iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR4nGNgYGD4DwABBAEAwS2OUAAAAABJRU5ErkJggg=="})"));
}

// Clipboard bitmaps: the program's own CF_DIBV5, and the plain DIB forms
// other programs put there (a BMP file without its 14-byte file header).
void clipboardSeeds() {
  Image im = premultiplied(7, 5, samplePixels(7, 5, true));
  put("clipboard", "own.dibv5", buildDibV5(im));
  ByteVec rgb, bgra;
  for (int y = 4; y >= 0; y--) {
    for (int x = 0; x < 7; x++) {
      RGBA c = samplePixels(7, 5, false)[size_t(y) * 7 + size_t(x)];
      rgb.insert(rgb.end(), {c.B, c.G, c.R});
      // The fourth byte is unused in a plain 32-bit DIB and stays 0 here. A reader that took it
      // for alpha would see a fully transparent picture.
      bgra.insert(bgra.end(), {c.B, c.G, c.R, 0});
    }
    while (rgb.size() % 4) rgb.push_back(0);
  }
  // Dropping the file header also drops its offset to the pixels, so a reader has to work that out
  // from the info header, masks and palette.
  auto dibOf = [](const ByteVec& bmp) { return ByteVec(bmp.begin() + 14, bmp.end()); };
  put("clipboard", "24.dib", dibOf(writeBmp({40, 7, 5, 24, 0, {}, {}, rgb})));
  put("clipboard", "32.dib", dibOf(writeBmp({40, 7, 5, 32, 0, {}, {}, bgra})));
  // With a 40-byte header and compression 3, the three colour masks follow the header instead of
  // lying inside it.
  put("clipboard", "32-topdown-masks.dib", dibOf(writeBmp({40, 7, -5, 32, 3, {0xff0000, 0xff00, 0xff}, {}, bgra})));
}

// A 24 x 16 page of two small layers, one clipped, half transparent and
// multiplied, exported by the program's own writers.
void layeredSeeds() {
  resetEngine();
  resetBook();
  start(24, 16);
  Image a(24, 16), b(24, 16);
  // The layers overlap in columns 8 to 14 and rows 6 to 11, so clipping, mode and opacity all show
  // in the result. In b, the blue of 90 stays below the alpha of 128, as premultiplied colour
  // must.
  for (int y = 2; y < 12; y++)
    for (int x = 3; x < 15; x++) a.set(x, y, {200, 30, 30, 255});
  for (int y = 6; y < 16; y++)
    for (int x = 8; x < 24; x++) b.set(x, y, {0, 0, 90, 128});
  engine.doc.Strokes.push_back(rasterStroke(a, 0));
  engine.doc.Strokes.push_back(rasterStroke(b, 1));
  engine.doc.Clip[1] = true;
  engine.doc.Mix[1] = 1;
  engine.doc.Opacity[1] = 40;
  // The ampersand and angle brackets need escaping in OpenRaster's stack.xml.
  engine.doc.Names[1] = "Tinta & <sombra>";
  // Adding strokes to the document only records them; the replay draws them onto the layers before
  // the export.
  replayAll();
  for (const char* kind : {"ora", "psd"}) {
    ByteVec out;
    // A true result from other means no file is written for that kind.
    if (!other(out, kind, 0)) put(kind, std::string("own.") + kind, out);
  }
  // Hand-made stacks: offsets, opacities, modes, hidden layers and the
  // shapes the import refuses, so that mutations start past the archive's
  // checksums.
  const ByteVec pic = codec::encodePng(a);
  // Adjacent literals join, so the first element holds two layers and the array has three
  // elements, not four.
  const std::string layers[] = {
      "<layer src=\"p.png\" x=\"5\" y=\"-3\" opacity=\"0.375\" composite-op=\"svg:multiply\" name=\"a\"/>"
      "<layer src=\"p.png\" visibility=\"hidden\" composite-op=\"svg:color-burn\"/>",
      "<layer src=\"p.png\"/><stack><layer src=\"p.png\"/></stack>",
      "<layer src=\"p.png\" opacity=\"1.5\" composite-op=\"svg:hue\"/>",
  };
  int n = 0;
  for (const std::string& l : layers) {
    const std::string xml = "<image w=\"24\" h=\"16\"><stack>" + l + "</stack></image>";
    // OpenRaster wants mimetype as the archive's first entry, so keep this order.
    auto ora = writeZip(std::vector<ZipEntry>{{"mimetype", bytesOf("image/openraster"), true},
                                              {"stack.xml", bytesOf(xml), true},
                                              {"p.png", pic, true}});
    if (ora) put("ora", "stack" + std::to_string(++n) + ".ora", *ora);
  }
  // Found relative to this source file, so the source tree must be present when the tool runs.
  const fs::path fixtures = fs::path(__FILE__).parent_path().parent_path() / "tests" / "fixtures" / "psd";
  for (const char* name : {"agpsd_groups.psd", "agpsd_composite.psd", "imagemagick_layers.psd"}) {
    std::ifstream f(fixtures / name, std::ios::binary);
    put("psd", name, ByteVec(std::istreambuf_iterator<char>(f), {}));
  }
}

}  // namespace

void brushSeeds() {
  for (int style : {0, 7, 13}) put("brush", "stock" + std::to_string(style) + ".tbrush", encodeBrush(stockNib(style)));
  Nib tipped = stockNib(4);
  ByteVec tip(4096);
  // The factor 7 is odd, so every 256 bytes in a row hold each value once.
  for (size_t i = 0; i < tip.size(); i++) tip[i] = uint8_t(i * 7);
  tipped.Tip = Bytes(std::move(tip));
  // The name mixes one-, two- and three-byte UTF-8 characters, so mutations can cut one in half.
  tipped.Name = "Lápiz ñ 日本";
  put("brush", "tip.tbrush", encodeBrush(tipped));
}

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: fuzz-seeds DIR\n");
    return 2;
  }
  root = argv[1];
  imageSeeds();
  projectSeeds();
  thumbSeeds();
  clipboardSeeds();
  brushSeeds();
  layeredSeeds();
  return 0;
}
