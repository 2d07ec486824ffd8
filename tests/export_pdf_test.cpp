// The PDF of the book: its exact text around the pictures, the pages in
// book order with their own sizes, the state put back, and what qpdf,
// pdfinfo and pdftoppm make of it.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>

#include "export/pdf_book.h"
#include "export_fixture.h"
#include "project/project_file.h"

using namespace tarn;

namespace {

// A page of w x h whose only layer holds one colour.
Doc colourPage(int w, int h, RGBA c) {
  start(w, h);
  Image im(w, h);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) im.set(x, y, c);
  engine.doc.Strokes.push_back(rasterStroke(im, 0));
  return engine.doc;
}

std::string text(const ByteVec& b) { return std::string(b.begin(), b.end()); }

bool have(const char* tool) { return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0; }

std::string run(const std::string& cmd) {
  std::string out;
  if (FILE* p = popen(cmd.c_str(), "r")) {
    char buf[512];
    while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    pclose(p);
  }
  return out;
}

}  // namespace

struct PdfBook : ExportTest {
  // A book of three pages: 64 x 48 red, 30 x 20 green, 40 x 60 blue.
  void book3() {
    std::vector<Doc> pages = {colourPage(64, 48, {200, 0, 0, 255}), colourPage(30, 20, {0, 200, 0, 255}),
                              colourPage(40, 60, {0, 0, 200, 255})};
    book.pages = Slice<Doc>(std::move(pages));
    book.notebook = true;
    activate(1);
  }
  ByteVec written() {
    ByteVec b;
    EXPECT_FALSE(pdfBook(b));
    return b;
  }
};

TEST_F(PdfBook, OnePageIsFiveObjectsAndAnExactCrossReference) {
  put(box(0, 0, 20, 20, {0, 0, 255, 255}), 1);
  const std::string s = text(written());
  const size_t jpeg = s.find("stream\n") + 7, jpegEnd = s.find("\nendstream", jpeg);
  const std::string expected =
      "%PDF-1.4\n1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n2 0 obj\n<< /Type /Pages /Count 1 /Kids [3 0 R ] "
      ">>\nendobj\n3 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 64 48] /Resources << /XObject << /I 4 0 R "
      ">> >> /Contents 5 0 R >>\nendobj\n4 0 obj\n<< /Type /XObject /Subtype /Image /Width 64 /Height 48 /ColorSpace "
      "/DeviceRGB /BitsPerComponent 8 /Filter /DCTDecode /Length " +
      std::to_string(jpegEnd - jpeg) + " >>\nstream\n";
  EXPECT_EQ(expected, s.substr(0, jpeg));
  const std::string tail = s.substr(jpegEnd);
  EXPECT_EQ(0u, tail.find("\nendstream\nendobj\n5 0 obj\n<< /Length 27 >>\nstream\nq 64 0 0 48 0 0 cm /I Do Q\n"
                          "endstream\nendobj\nxref\n0 6\n0000000000 65535 f \n"));
  // Every offset points at its object's first line; startxref at "xref".
  std::smatch m;
  const std::string xref = s.substr(s.find("xref\n"));
  std::regex entry("(\\d{10}) 00000 n \n");
  int n = 1;
  for (auto it = std::sregex_iterator(xref.begin(), xref.end(), entry); it != std::sregex_iterator(); ++it, ++n)
    EXPECT_EQ(0u, s.compare(std::stoul((*it)[1]), 8, std::to_string(n) + " 0 obj\n")) << n;
  EXPECT_EQ(6, n);
  EXPECT_TRUE(s.ends_with("trailer\n<< /Size 6 /Root 1 0 R >>\nstartxref\n" + std::to_string(s.find("xref\n")) +
                          "\n%%EOF\n"));
  // The picture is the page at one point per pixel, as a JPEG of it.
  Image shown = page(), pic = decoded(ByteVec(s.begin() + ptrdiff_t(jpeg), s.begin() + ptrdiff_t(jpegEnd)));
  ASSERT_EQ(64, pic.w);
  ASSERT_EQ(48, pic.h);
  EXPECT_NEAR(shown.get(10, 10).B, pic.get(10, 10).B, 6);
  EXPECT_NEAR(shown.get(40, 40).R, pic.get(40, 40).R, 6);
}

TEST_F(PdfBook, PagesInBookOrderWithTheirOwnSizes) {
  book3();
  const std::string s = text(written());
  EXPECT_NE(std::string::npos, s.find("/Count 3 /Kids [3 0 R 6 0 R 9 0 R ] >>"));
  const size_t a = s.find("/MediaBox [0 0 64 48]"), b = s.find("/MediaBox [0 0 30 20]"), c = s.find("/MediaBox [0 0 40 60]");
  EXPECT_LT(a, b);
  EXPECT_LT(b, c);
  EXPECT_NE(std::string::npos, c);
  EXPECT_NE(std::string::npos, s.find("11 0 obj\n<< /Length 27 >>\nstream\nq 40 0 0 60 0 0 cm /I Do Q\n"));
  EXPECT_EQ(std::string::npos, s.find("12 0 obj"));
  EXPECT_NE(std::string::npos, s.find("xref\n0 12\n"));
  EXPECT_NE(std::string::npos, s.find("<< /Size 12 /Root 1 0 R >>"));
}

TEST_F(PdfBook, TheCurrentPageItsLayersAndHistoryComeBack) {
  book3();
  put(box(0, 0, 10, 10, {9, 9, 9, 255}), 0);
  checkpoint();
  put(box(10, 10, 20, 20, {9, 9, 9, 255}), 0);
  engine.frame = 2;
  engine.colors[0] = {1, 2, 3, 255};
  const Image before = page();
  const auto frames = engine.layers;
  const size_t steps = hist.history.size();
  ByteVec b;
  ASSERT_FALSE(pdfBook(b));
  EXPECT_EQ(1, book.page);
  EXPECT_EQ(30, engine.doc.W);
  EXPECT_TRUE(engine.doc == book.pages[1]);
  EXPECT_EQ(steps, hist.history.size());
  EXPECT_EQ(2, engine.frame);
  EXPECT_TRUE(frames == engine.layers);
  EXPECT_EQ(before, page());
  EXPECT_EQ((RGBA{1, 2, 3, 255}), engine.colors[0]);  // the page's own palette, stored by the sync
  // The history still undoes the last change of this page.
  tarn::undo();
  EXPECT_EQ((RGBA{9, 9, 9, 255}), page().get(5, 5));
  EXPECT_NE((RGBA{9, 9, 9, 255}), page().get(15, 15));
}

TEST_F(PdfBook, IndependentReadersSeeEveryPage) {
  if (!have("qpdf") || !have("pdfinfo") || !have("pdftoppm")) GTEST_SKIP() << "qpdf and poppler-utils are not installed";
  book3();
  const std::string path = scratch.file("book.pdf");
  ASSERT_FALSE(atomicWrite(path, written()));
  EXPECT_NE(std::string::npos, run("qpdf --check " + path + " 2>&1").find("No syntax or stream encoding errors"));
  const std::string info = run("pdfinfo " + path + " 2>&1");
  EXPECT_NE(std::string::npos, info.find("Pages:           3")) << info;
  EXPECT_NE(std::string::npos, run("pdfinfo -f 1 -l 3 " + path).find("Page    2 size:  30 x 20 pts"));
  // Page 3 drawn at 72 dpi is the blue page, pixel for point.
  const std::string ppm = scratch.file("page");
  ASSERT_EQ(0, std::system(("pdftoppm -r 72 -f 3 -l 3 -png " + path + " " + ppm).c_str()));
  std::ifstream f(ppm + "-3.png", std::ios::binary);
  Image im = decoded(ByteVec(std::istreambuf_iterator<char>(f), {}));
  ASSERT_EQ(40, im.w);
  ASSERT_EQ(60, im.h);
  EXPECT_NEAR(200, im.get(20, 30).B, 8);
  EXPECT_NEAR(0, im.get(20, 30).R, 8);
}
