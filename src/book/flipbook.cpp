#include "book/flipbook.h"

#include <algorithm>

#include "codec/gif_writer.h"
#include "engine/compose.h"
#include "engine/dither.h"
#include "engine/raster.h"
#include "project/page_walk.h"
#include "project/pages.h"

namespace tarn {

Err flip(ByteVec& out) {
  syncPage();
  if (book.pages.size() < 2) return "Crea otra hoja para animar";
  if (book.pages.size() > kFlipMaxPages) return "Máximo 120 hojas en un GIF";
  const Doc& first = engine.doc;
  const double z = std::min(1.0, double(kFlipMaxSide) / double(std::max(first.W, first.H)));
  const int fw = std::max(1, int(double(first.W) * z)), fh = std::max(1, int(double(first.H) * z));

  codec::GifWriter gif;
  PageWalk walk;
  Err err = gif.begin(fw, fh, plan9Palette());
  Image frame(fw, fh);
  for (size_t i = 0; !err && i < book.pages.size(); i++) {
    activate(int64_t(i));
    Image page(int(engine.doc.W), int(engine.doc.H));
    render(page, 0);
    scaleInto(frame, page, IRect{0, 0, fw, fh});
    std::vector<uint8_t> indices = ditherPlan9(frame);
    err = gif.frame({indices, int(engine.doc.Delay), 0, -1});
  }
  if (err) return err;
  auto file = gif.finish();
  if (!file) return file.error();
  out.insert(out.end(), file->begin(), file->end());
  return {};
}

}  // namespace tarn
