// The picture file managers show for a project: read from the file's bytes
// (the page thumbnail without its letterbox, or the book's cover), damaged
// files refused with a message and never more, and tarn-cli's command that
// the thumbnailer entry runs.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "codec/codec.h"
#include "engine/compose.h"
#include "engine_fixture.h"
#include "project/base64.h"
#include "project/file_thumbnail.h"
#include "project/project_file.h"
#include "project_fixture.h"

using namespace tarn;
namespace fs = std::filesystem;

namespace {

constexpr RGBA kFace{210, 214, 223, 255};

std::string text(const ByteVec& b) { return std::string(b.begin(), b.end()); }
ByteVec bytes(const std::string& s) { return ByteVec(s.begin(), s.end()); }

std::string b64(std::span<const uint8_t> b) {
  std::string s(base64Length(b.size()), '\0');
  base64Encode(b, reinterpret_cast<uint8_t*>(s.data()));
  return s;
}

// The drawing of a 96 x 80 page, saved as the program saves it.
ByteVec drawnProject() {
  EngineTest::line(5, 5, 90, 70);
  EngineTest::line(5, 70, 90, 5);
  return encodeBook();
}

// The stored thumbnail of the file's first page, decoded.
Image storedThumb(const ByteVec& file) {
  auto b = parseBook(file);
  const Doc& d = b->Pages.empty() ? b->page : b->Pages[0];
  return *codec::decode(d.Thumb.span());
}

// text with the first occurrence of from replaced.
std::string replaced(std::string s, const std::string& from, const std::string& to) {
  size_t at = s.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  return at == std::string::npos ? s : s.replace(at, from.size(), to);
}

}  // namespace

struct FileThumbnail : EngineTest {};

TEST_F(FileThumbnail, APageThumbnailWithoutItsLetterbox) {
  const ByteVec file = drawnProject();
  const Image stored = storedThumb(file);
  ASSERT_EQ(stored.w, 352);
  ASSERT_EQ(stored.get(0, 0), kFace);  // the band above the 96 x 80 page
  auto im = fileThumbnail(file);
  ASSERT_TRUE(im) << im.error().msg;
  ASSERT_EQ(im->w, 352);
  ASSERT_EQ(im->h, 80 * 352 / 96);
  const int top = (352 - im->h) / 2;
  for (int y = 0; y < im->h; y++)
    for (int x = 0; x < im->w; x++) ASSERT_EQ(im->get(x, y), stored.get(x, top + y)) << x << "," << y;
  // Paper, not the interface's face, at the edges.
  EXPECT_EQ(im->get(0, 0), stored.get(0, top));
  EXPECT_NE(im->get(0, 0), kFace);
  EXPECT_NE(im->get(0, im->h - 1), kFace);
}

TEST_F(FileThumbnail, TheCoverOfABookOrItsFirstPage) {
  Book b;
  b.Notebook = true;
  b.Pages = Slice<Doc>({projtest::page(64, 48), projtest::page(200, 100)});
  b.Pages.mut(0).Thumb = projtest::png(352, 352);
  b.Pages.mut(1).Thumb = projtest::png(300, 300);
  b.page.Thumb = projtest::png(100, 100);  // the embedded page of a book holds nothing
  auto first = fileThumbnail(encodeBookRecord(b));
  ASSERT_TRUE(first) << first.error().msg;
  EXPECT_EQ(first->w, 352);
  EXPECT_EQ(first->h, 264);
  b.Jacket = projtest::png(420, 528);
  auto cover = fileThumbnail(encodeBookRecord(b));
  ASSERT_TRUE(cover);
  EXPECT_EQ(cover->w, 420);  // the cover as it is
  EXPECT_EQ(cover->h, 528);
  // A single page: the top-level page.
  Doc d = projtest::page(48, 96);
  d.Thumb = projtest::png(352, 352);
  auto single = fileThumbnail(encodeDoc(d));
  ASSERT_TRUE(single);
  EXPECT_EQ(single->w, 176);
  EXPECT_EQ(single->h, 352);
  // No picture kept: an empty image (tarn-cli renders instead).
  auto none = fileThumbnail(encodeDoc(projtest::page()));
  ASSERT_TRUE(none);
  EXPECT_EQ(none->w, 0);
}

TEST_F(FileThumbnail, KeysInAnyLetterCaseAsTheReaderTakesThem) {
  const std::string thumb = b64(projtest::png(352, 352).span());
  auto im = fileThumbnail(bytes(R"({"w":96,"h":80,"thumb":")" + thumb + R"(","Strokes":null})"));
  ASSERT_TRUE(im) << im.error().msg;
  EXPECT_EQ(im->h, 293);
  im = fileThumbnail(bytes(R"({"pages":[{"THUMB":")" + thumb + R"(","W":16,"H":4096}],"Unknown":[1,2]})"));
  ASSERT_TRUE(im) << im.error().msg;
  EXPECT_EQ(im->w, 1);
  EXPECT_EQ(im->h, 352);
}

TEST_F(FileThumbnail, DamagedFilesGiveAMessageAndNoPicture) {
  const std::string good = text(drawnProject());
  const std::string thumb = b64(parseBook(bytes(good))->page.Thumb.span());
  ASSERT_FALSE(thumb.empty());
  ByteVec png = *parseBook(bytes(good))->page.Thumb.ref;
  ByteVec truncatedPng(png.begin(), png.begin() + png.size() / 2);
  ByteVec flipped = png;
  for (size_t i = 40; i < flipped.size(); i += 97) flipped[i] ^= 0x5a;
  Image huge(3000, 1);
  const std::string big = b64(codec::encodePng(huge));
  const std::string jpeg = b64(codec::encodeJpeg(Image(352, 352), 80));
  struct Case {
    const char* name;
    std::string file;
    const char* message;
  } cases[] = {
      {"empty", "", "Archivo ilegible"},
      {"not JSON", "{not json", "Archivo ilegible"},
      {"cut short", good.substr(0, good.size() / 2), "Archivo ilegible"},
      {"an array", "[1,2,3]", "Archivo ilegible"},
      {"thumbnail a number", replaced(good, "\"Thumb\":\"" + thumb + "\"", "\"Thumb\":7"), "Archivo ilegible"},
      {"thumbnail not base64", replaced(good, thumb, "!!!!"), "Archivo ilegible"},
      {"thumbnail not a picture", replaced(good, thumb, b64(bytes("hello, world"))), "Imagen demasiado grande o dañada"},
      {"thumbnail cut short", replaced(good, thumb, b64(truncatedPng)), "Imagen demasiado grande o dañada"},
      {"thumbnail scrambled", replaced(good, thumb, b64(flipped)), "Imagen demasiado grande o dañada"},
      {"thumbnail too large", replaced(good, thumb, big), "Imagen demasiado grande o dañada"},
      {"thumbnail not a PNG", replaced(good, thumb, jpeg), "Imagen demasiado grande o dañada"},
      {"page too narrow", replaced(good, "\"W\":96", "\"W\":15"), "Proyecto inválido"},
      {"page without a size", replaced(replaced(good, "\"W\":96", "\"X\":96"), "\"H\":80", "\"Y\":80"), "Proyecto inválido"},
      {"width a text", replaced(good, "\"W\":96", "\"W\":\"96\""), "Archivo ilegible"},
      {"pages not a list", R"({"Pages":{"W":96},"W":96,"H":80})", "Archivo ilegible"},
      {"a page that is a number", R"({"Pages":[5],"W":96,"H":80})", "Archivo ilegible"},
      {"cover a number", R"({"Jacket":1,"W":96,"H":80})", "Archivo ilegible"},
      {"cover damaged", R"({"Jacket":"AAAA","W":96,"H":80})", "Imagen demasiado grande o dañada"},
      // What is not read must still be well formed, to the end of the file.
      {"something after the object", good.substr(0, good.size() - 1) + " 7\n", "Archivo ilegible"},
      {"a second object", good + good, "Archivo ilegible"},
      {"a skipped list left open", replaced(good, "\"Strokes\":[", "\"Strokes\":[[1,"), "Archivo ilegible"},
      {"a skipped text not UTF-8", replaced(good, "\"Title\":\"\"", "\"Title\":\"\xff\xfe\""), "Archivo ilegible"},
  };
  for (const Case& c : cases) {
    auto im = fileThumbnail(bytes(c.file));
    ASSERT_FALSE(im) << c.name;
    EXPECT_EQ(im.error().msg, c.message) << c.name;
  }
  // Lists nested deeper than the reader takes, where nothing is read: gone
  // through without recursion, to the page's (absent) picture.
  const std::string deep = R"({"W":96,"H":80,"X":)" + std::string(100000, '[') + std::string(100000, ']') + "}";
  auto none = fileThumbnail(bytes(deep));
  ASSERT_TRUE(none);
  EXPECT_EQ(none->w, 0);
  EXPECT_FALSE(fileThumbnail(bytes(deep.substr(0, deep.size() - 1))));
  // Every length the file could be cut to, in steps: never more than a message.
  for (size_t n = 0; n < good.size(); n += 61) EXPECT_FALSE(fileThumbnail(bytes(good.substr(0, n)))) << n;
}

// Keys as the reader takes them: escaped, repeated (the last one counts),
// and the page list over the embedded page.
TEST_F(FileThumbnail, KeysAsTheReaderReadsThem) {
  const std::string small = b64(projtest::png(352, 352).span()), tall = b64(projtest::png(100, 100).span());
  auto im = fileThumbnail(bytes(R"({"W":96,"H":80,"Th\u0075mb":")" + small + R"("})"));
  ASSERT_TRUE(im) << im.error().msg;
  EXPECT_EQ(im->w, 352);
  im = fileThumbnail(bytes(R"({"W":96,"H":80,"Thumb":")" + small + R"(","Thumb":")" + tall + R"(","W":50,"W":48})"));
  ASSERT_TRUE(im) << im.error().msg;
  EXPECT_EQ(im->w, 60);  // 100 square, the page 48 x 80
  EXPECT_EQ(im->h, 100);
  im = fileThumbnail(bytes(R"({"Thumb":")" + tall + R"(","Pages":[{"W":16,"H":16,"Thumb":")" + small +
                           R"("},{"W":20,"H":20,"Thumb":null}],"Pages":null,"W":96,"H":80})"));
  ASSERT_TRUE(im) << im.error().msg;
  EXPECT_EQ(im->w, 100);  // "Pages":null last: the embedded page
  // A file the project reader opens gives no unreadable-file refusal here.
  for (const ByteVec& f : {drawnProject(), encodeDoc(projtest::page())}) {
    ASSERT_TRUE(parseBook(f));
    auto t = fileThumbnail(f);
    EXPECT_TRUE(t) << t.error().msg;
  }
}

TEST(FileThumbnailFit, AveragesDownAndNeverEnlarges) {
  Image stripes(4, 2);
  for (int x = 0; x < 4; x++)
    for (int y = 0; y < 2; y++) stripes.set(x, y, x % 2 ? RGBA{255, 255, 255, 255} : RGBA{0, 0, 0, 255});
  Image half = fitThumbnail(stripes, 2);
  ASSERT_EQ(half.w, 2);
  ASSERT_EQ(half.h, 1);
  EXPECT_EQ(half.get(0, 0), (RGBA{128, 128, 128, 255}));
  EXPECT_EQ(half.get(1, 0), (RGBA{128, 128, 128, 255}));
  EXPECT_TRUE(fitThumbnail(stripes, 4) == stripes);
  EXPECT_TRUE(fitThumbnail(stripes, 500) == stripes);
  Image wide(352, 293);
  Image fit = fitThumbnail(wide, 128);
  EXPECT_EQ(fit.w, 128);
  EXPECT_EQ(fit.h, 106);
  Image sliver = fitThumbnail(Image(1, 352), 128);
  EXPECT_EQ(sliver.w, 1);
  EXPECT_EQ(sliver.h, 128);
}

// ---- tarn-cli thumbnail ----

namespace {

std::string scratch() { return fs::temp_directory_path() / ("tarn-thumb-test-" + std::to_string(getpid())); }

int cli(const std::string& args) {
  const char* exe = std::getenv("TARN_CLI");
  std::string cmd = std::string(exe ? exe : "tarn-cli") + " " + args + " >/dev/null 2>" + scratch() + "/err";
  return WEXITSTATUS(std::system(cmd.c_str()));
}

ByteVec fileBytes(const std::string& p) {
  std::ifstream f(p, std::ios::binary);
  return ByteVec(std::istreambuf_iterator<char>(f), {});
}

void write(const std::string& p, const ByteVec& b) {
  std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

}  // namespace

struct FileThumbnailCli : EngineTest {
  std::string dir = scratch();
  void SetUp() override {
    EngineTest::SetUp();
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  std::string path(const char* name) { return dir + "/" + name; }
};

TEST_F(FileThumbnailCli, TheStoredPictureScaledOrARender) {
  const ByteVec file = drawnProject();
  write(path("a.tarn"), file);
  ASSERT_EQ(cli("thumbnail " + path("a.tarn") + " " + path("a.png") + " 128"), 0);
  auto out = codec::decode(fileBytes(path("a.png")));
  ASSERT_TRUE(out);
  EXPECT_TRUE(*out == fitThumbnail(*fileThumbnail(file), 128));
  EXPECT_EQ(out->w, 128);
  EXPECT_EQ(out->h, 106);

  // No thumbnail kept (a page written by another program): the page rendered.
  Doc d = engine.doc;
  d.Thumb = Bytes();
  write(path("b.tarn"), encodeDoc(d));
  ASSERT_EQ(cli("thumbnail " + path("b.tarn") + " " + path("b.png") + " 64"), 0);
  Image page(96, 80);
  render(page, 0);
  auto rendered = codec::decode(fileBytes(path("b.png")));
  ASSERT_TRUE(rendered);
  EXPECT_TRUE(*rendered == fitThumbnail(page, 64));
  EXPECT_EQ(rendered->w, 64);

  // A damaged thumbnail in a page that opens: a render too.
  d.Thumb = Bytes(bytes("not a picture"));
  write(path("c.tarn"), encodeDoc(d));
  ASSERT_EQ(cli("thumbnail " + path("c.tarn") + " " + path("c.png") + " 64"), 0);
  EXPECT_TRUE(*codec::decode(fileBytes(path("c.png"))) == fitThumbnail(page, 64));
}

TEST_F(FileThumbnailCli, DamagedFilesAndBadSizesWriteNothing) {
  std::string good = text(drawnProject());
  write(path("cut.tarn"), bytes(good.substr(0, good.size() / 3)));
  EXPECT_EQ(cli("thumbnail " + path("cut.tarn") + " " + path("o.png") + " 128"), 1);
  EXPECT_EQ(text(fileBytes(dir + "/err")), "Archivo ilegible\n");
  EXPECT_EQ(cli("thumbnail " + path("missing.tarn") + " " + path("o.png") + " 128"), 1);
  write(path("a.tarn"), bytes(good));
  for (const char* size : {"0", "-5", "12px", "", "99999"})
    EXPECT_EQ(cli("thumbnail " + path("a.tarn") + " " + path("o.png") + " '" + size + "'"), 2) << size;
  EXPECT_EQ(cli("thumbnail " + path("a.tarn") + " " + path("o.png")), 2);
  EXPECT_FALSE(fs::exists(path("o.png")));
}
