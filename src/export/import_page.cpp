/*
 * Builds a one-page document from an imported picture file and makes it the open project. A parser
 * such as parseORA fills its page through importPage and addRasterLayer without touching shared
 * state. importFile calls replaceProject only after both reading and parsing have succeeded.
 */
#include "export/import_page.h"

#include "engine/engine_state.h"
#include "engine/history_state.h"
#include "project/pages.h"
#include "project/project_file.h"
#include "tools/layers.h"

namespace tarn {

Doc importPage(int64_t w, int64_t h, const std::string& title) {
  Doc d;
  d.W = w;
  d.H = h;
  d.Date = today();
  d.Paper = RGBA{255, 255, 255, 255};
  d.Title = title;
  d.BaseOpacity = 100;
  d.Delay = 14;  // a new page's animation speed; a page without one does not validate
  for (int i = 0; i < kSlots; i++) {
    // Stack position i shows slot i, so a parser sets a layer's height by the slot it picks.
    d.Order[size_t(i)] = i;
    d.Opacity[size_t(i)] = 100;
  }
  return d;
}

bool addRasterLayer(Doc& d, const Image& im, int64_t l, size_t& total) {
  Stroke s = rasterStroke(im, l);
  total += s.Raster.size();
  // A sum of exactly the limit still passes. A refused layer is already counted in total but not
  // added to d.
  if (total > kImportRasterLimit) return false;
  d.Strokes.push_back(std::move(s));
  return true;
}

void replaceProject(Doc d, const std::string& bookName) {
  // A rehearsal's saved page belongs to the project being replaced.
  hist.trial = false;
  hist.trialState = State{};
  book.notebook = false;
  book.jacket = Bytes();
  book.back = Bytes();
  book.binding = 0;
  book.bookName = bookName;
  book.pages = Slice<Doc>({std::move(d)});
  book.page = 0;
  activate(0);
  engine.dirty = true;
}

Err importFile(const std::string& path, size_t limit, const char* refusal,
               Result<Doc> (*parse)(std::span<const uint8_t>), const std::string& bookName) {
  bool tooLong = false;
  auto file = readFile(path, limit, &tooLong);
  if (!file) return file.error();
  // An over-long file arrives as a successful read with the flag set, hence the separate test.
  if (tooLong) return refusal;
  auto d = parse(*file);
  if (!d) return d.error();
  *file = ByteVec();
  replaceProject(std::move(*d), bookName);
  return {};
}

}  // namespace tarn
