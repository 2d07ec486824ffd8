/*
 * Writes the PDF straight into b while rendering the book page by page. Object numbers are fixed
 * in advance, so the page tree can name pages not yet written: 1 is the catalog, 2 the tree, and
 * page i owns 3i+3 (page), 3i+4 (picture) and 3i+5 (content). Each object's start is taken from
 * b.size() for the cross-reference table, which is why b has to start empty.
 */
#include "export/pdf_book.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "codec/codec.h"
#include "engine/compose.h"
#include "engine/engine_state.h"
#include "engine/history_state.h"
#include "project/page_walk.h"
#include "project/pages.h"

namespace tarn {

namespace {

void text(ByteVec& b, const char* fmt, ...) {
  char buf[256];
  va_list ap;
  va_start(ap, fmt);
  int n = std::vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  // vsnprintf returns the length it wanted, or a negative value on error; the clamp copies only
  // characters that are in buf.
  b.insert(b.end(), buf, buf + std::clamp(n, 0, int(sizeof buf) - 1));
}

}  // namespace

Err pdfBook(ByteVec& b) {
  syncPage();
  PageWalk walk;
  const size_t P = book.pages.size();
  std::vector<size_t> offsets;
  auto object = [&](size_t n) {
    offsets.push_back(b.size());
    text(b, "%zu 0 obj\n", n);
  };
  text(b, "%%PDF-1.4\n");
  object(1);
  text(b, "<< /Type /Catalog /Pages 2 0 R >>\nendobj\n");
  object(2);
  text(b, "<< /Type /Pages /Count %zu /Kids [", P);
  for (size_t i = 0; i < P; i++) text(b, "%zu 0 R ", 3 * i + 3);
  text(b, "] >>\nendobj\n");
  for (size_t i = 0; i < P; i++) {
    activate(int64_t(i));
    const int W = int(engine.doc.W), H = int(engine.doc.H);
    ByteVec jpeg;
    {
      // The block releases the full-size pixels before the JPEG is appended.
      Image im(W, H);
      render(im, 0);
      jpeg = codec::encodeJpeg(im, 96);
    }
    if (jpeg.empty()) return kJpegFailed;
    object(3 * i + 3);
    text(b,
         "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 %d %d] /Resources << /XObject << /I %zu 0 R >> >> "
         "/Contents %zu 0 R >>\nendobj\n",
         W, H, 3 * i + 4, 3 * i + 5);
    object(3 * i + 4);
    text(b,
         "<< /Type /XObject /Subtype /Image /Width %d /Height %d /ColorSpace /DeviceRGB /BitsPerComponent 8 "
         "/Filter /DCTDecode /Length %zu >>\nstream\n",
         W, H, jpeg.size());
    b.insert(b.end(), jpeg.begin(), jpeg.end());
    text(b, "\nendstream\nendobj\n");
    char content[64];
    // An image fills a unit square, so the matrix stretches it to W x H points.
    int len = std::snprintf(content, sizeof content, "q %d 0 0 %d 0 0 cm /I Do Q\n", W, H);
    object(3 * i + 5);
    text(b, "<< /Length %d >>\nstream\n%sendstream\nendobj\n", len, content);
  }
  const size_t xref = b.size();
  // Entry 0, two shared objects and three per page: two pages give 9 entries.
  text(b, "xref\n0 %zu\n0000000000 65535 f \n", 3 * P + 3);
  // Objects were opened in ascending number, so the offsets are already in table order. The format
  // demands exactly 20 bytes an entry, including the space before the line feed.
  for (size_t o : offsets) text(b, "%010zu 00000 n \n", o);
  text(b, "trailer\n<< /Size %zu /Root 1 0 R >>\nstartxref\n%zu\n%%%%EOF\n", 3 * P + 3, xref);
  return {};
}

}  // namespace tarn
