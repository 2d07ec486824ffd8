// Page and book cards, the binding designs and the full-window backdrop
// shared by the book browser and the shelf.
#include "ui/book_cards.h"

#include <algorithm>
#include <map>
#include <tuple>

#include "book/thumb_cache.h"
#include "engine/raster.h"
#include "project/pages.h"
#include "ui/assets.h"
#include "ui/kit.h"
#include "ui/locale.h"
#include "ui/screen.h"

namespace tarn {

namespace {

constexpr RGBA kShadow{10, 21, 54, 255};
constexpr RGBA kEdgeGrey{178, 182, 195, 255};
constexpr RGBA kCardPaper{250, 246, 233, 255};
constexpr RGBA kBindingEdge{199, 195, 185, 255};
constexpr RGBA kBindingLine{222, 218, 205, 255};
constexpr RGBA kBackdrop{25, 40, 84, 255};
constexpr RGBA kDots{60, 78, 131, 255};
// The 810 x 1010 pixels of the embedded art that serve as a default cover; the art must measure at
// least 835 x 1018 to hold them.
constexpr IRect kArtRegion{25, 8, 835, 1018};

// Card pictures scaled to their card size, kept while the browser turns
// pages: the same picture at the same size is scaled once. The key holds
// the source buffer (or none for the cover art) so it cannot be reused.
struct Scaled {
  Bytes source;
  std::shared_ptr<const Image> image;
  bool opaque = false;  // every pixel has alpha 255: laid over by plain copies
};
using ScaleKey = std::tuple<const void*, int, int, int, int, int, int>;
// Reaching this many entries empties the whole map instead of evicting the oldest one.
constexpr size_t kScaledLimit = 48;

std::map<ScaleKey, Scaled>& scaledCache() {
  static std::map<ScaleKey, Scaled> c;
  return c;
}

// Cuts part out of src and scales it to w x h, or finds the earlier result. The reference points
// into the map, so it ends with the next clear; callers draw it before asking for another picture.
const Scaled& scaledPicture(const Bytes& data, const Image& src, IRect part, int w, int h) {
  auto& c = scaledCache();
  // With no buffer to identify the picture, the address of src stands in, which works only for an
  // image that stays in place unchanged, as the static cover art does.
  ScaleKey key{data.empty() ? static_cast<const void*>(&src) : data.ref.get(), part.x0, part.y0, part.x1, part.y1, w, h};
  if (auto it = c.find(key); it != c.end()) return it->second;
  // Cutting before scaling keeps the filter from mixing in pixels outside part, such as a
  // thumbnail's letterbox.
  Image cut(part.dx(), part.dy());
  copyOnto(cut, src, -part.x0, -part.y0);
  auto out = std::make_shared<Image>(w, h);
  scaleInto(*out, cut, IRect{0, 0, w, h});
  bool opaque = true;
  for (size_t i = 3; i < out->px.size() && opaque; i += 4) opaque = out->px[i] == 255;
  // Cleared before the insertion, so the entry being returned survives.
  if (c.size() >= kScaledLimit) c.clear();
  return c[key] = Scaled{data, out, opaque};
}

void layOver(const Scaled& s, int x, int y) {
  if (!s.opaque) return overScreen(*s.image, x, y);
  const Image& im = *s.image;
  Image& scr = kit.screen;
  const int x0 = std::max(x, 0), x1 = std::min(x + im.w, scr.w);
  if (x0 >= x1) return;
  // Source offsets skip what lies off the screen: at x = -10 each row starts from source column
  // 10.
  for (int yy = std::max(y, 0); yy < std::min(y + im.h, scr.h); yy++)
    std::copy_n(im.at(x0 - x, yy - y), size_t(x1 - x0) * 4, scr.at(x0, yy));
}

// The dotted field of the backdrop, drawn once per window size.
const Image& dottedField(int sw, int sh) {
  static Image field;
  if (field.w != sw || field.h != sh) {
    field = Image(sw, sh);
    fill(field, kBackdrop);
    // Dots sit 8 apart and every second row is shifted by 4: y = 56 starts at x = 0, y = 64 at x =
    // 4. The range stays clear of the top and bottom bars.
    for (int y = 56; y < sh - 38; y += 8)
      for (int x = (y - 56) / 8 % 2 ? 4 : 0; x < sw; x += 8) field.set(x, y, kDots);
  }
  return field;
}

// The part of a square thumbnail that holds the page, without the
// letterbox page thumbnails are stored with.
IRect pictureArea(const Image& im, const Doc& d) {
  // A picture that is not square, or a record without a size, is taken whole. Otherwise a 4 : 5
  // page in a 100 pixel square gives w = 80, h = 100 and the area {10, 0, 90, 100}.
  if (im.w != im.h || d.W <= 0 || d.H <= 0) return {0, 0, im.w, im.h};
  const int64_t s = im.w, m = std::max(d.W, d.H);
  const int w = int(std::max<int64_t>(1, d.W * s / m)), h = int(std::max<int64_t>(1, d.H * s / m));
  const int x = (im.w - w) / 2, y = (im.h - h) / 2;
  return {x, y, x + w, y + h};
}

}  // namespace

void overScreen(const Image& im, int x, int y) {
  Image& s = kit.screen;
  const int x0 = std::max(x, 0), y0 = std::max(y, 0);
  const int x1 = std::min(x + im.w, s.w), y1 = std::min(y + im.h, s.h);
  if (x0 >= x1 || y0 >= y1) return;
  for (int yy = y0; yy < y1; yy++) {
    const uint8_t* p = im.at(x0 - x, yy - y);
    uint8_t* q = s.at(x0, yy);
    for (int xx = x0; xx < x1; xx++, p += 4, q += 4) {
      const uint32_t a = p[3];
      if (a == 255) {
        std::copy(p, p + 4, q);
      } else if (a != 0) {
        // The source is premultiplied, so it is added as it is and only the screen is weighted;
        // 127 rounds the division. With p = 100, a = 128 and q = 200: 100 + (200 * 127 + 127) /
        // 255 = 200.
        for (int k = 0; k < 4; k++) q[k] = uint8_t(p[k] + (q[k] * (255 - a) + 127) / 255);
      }
    }
  }
}

void bookBackdrop(std::string_view s, std::string_view sub) {
  const int sw = kit.sw, sh = kit.sh;
  const Image& field = dottedField(sw, sh);
  // Only the pixel buffer is assigned, not the dimensions, so both images must have the same size.
  if (kit.screen.w == sw && kit.screen.h == sh) kit.screen.px = field.px;
  rect(0, 0, sw, 51, face);
  grad(0, 0, sw, tr("Tarn Paint   /   ") + tr(s));
  rect(0, 50, sw, 1, white);
  btn(6, 24, 104, "Volver    Esc", false, [] { kit.popup.clear(); });
  label(123, 28, sub, navy, fonts.normal);
  rect(0, sh - 39, sw, 39, face);
  rect(0, sh - 39, sw, 1, white);
}

void centered(int y, std::string_view s) { centeredHeadline(y, tr(s)); }

void centeredHeadline(int y, std::string_view t) {
  initFonts();
  Face& f = faceFor(t, fonts.headline);
  drawText(kit.screen, f, (kit.sw - textWidth(f, t)) / 2, y + 19, t, white);
}

void centeredText(int y, std::string_view s, RGBA c) {
  Face& f = faceFor(s, fonts.normal);
  drawText(kit.screen, f, (kit.sw - textWidth(f, s)) / 2, y + 11, s, c);
}

void centeredIn(int x, int w, int y, std::string_view s, RGBA c) {
  Face& f = faceFor(s, fonts.normal);
  drawText(kit.screen, f, x + (w - textWidth(f, s)) / 2, y + 11, s, c);
}

void card(IRect r, const Bytes& data, bool isBook, const Doc& d) {
  const int x = r.x0, y = r.y0, w = r.dx(), h = r.dy(), R = r.x1;
  // Only what stays visible of the shadow, the page edges and the frame is
  // filled: each lies under the next one but for its right and bottom rim.
  const int rimX = std::max(x + 7, x + w + 1);
  // The shadow is the card's rectangle moved by (7, 9). From a width of 6 up, rimX is x + w + 1
  // and this strip is 6 wide; the max keeps it from starting left of the shadow on narrower cards.
  rect(rimX, y + 9, x + 7 + w - rimX, h, kShadow);
  const int rimY = std::max(y + 9, y + h + 1);
  rect(x + 7, rimY, rimX - x - 7, y + 9 + h - rimY, kShadow);
  const size_t pages = book.pages.size();
  // A thicker book shows more edges: 10 pages give 10 / 4 + 3 = 5, 31 give 10, and from 32 on it
  // stays at 11.
  const int edges = pages < 32 ? int(pages / 4 + 3) : 11;
  for (int k = edges; k >= 1; k--) {
    const RGBA c = k % 2 ? kEdgeGrey : white;
    rect(x + k + w - 1, y + k, 1, h, c);
    rect(x + k, y + k + h - 1, w - 1, 1, c);
  }
  // Drawn after the page edges because it covers the edge for k = 1, which falls on column x + w
  // and row y + h.
  rect(x - 1, y - 1, w + 2, 1, dark);
  rect(x - 1, y + h, w + 2, 1, dark);
  rect(x - 1, y, 1, h, dark);
  rect(x + w, y, 1, h, dark);
  const Scaled* shown = nullptr;
  if (auto im = thumbImage(data)) {
    shown = &scaledPicture(data, *im, pictureArea(*im, d), w, h);
  } else if (isBook) {
    const Image& art = coverArt();
    if (art.w >= kArtRegion.x1 && art.h >= kArtRegion.y1) shown = &scaledPicture({}, art, kArtRegion, w, h);
  }
  // Paper is needed only where it can show: with no picture, or under one with transparent pixels.
  if (!shown || !shown->opaque) rect(x, y, w, h, kCardPaper);
  if (shown) layOver(*shown, x, y);
  if (isBook) {
    rect(x, y, 9, h, navy);
    rect(x + 10, y, 1, h, lilac);
    rect(R - 15, y, 5, h, navy);
    rect(R - 16, y, 1, h, shade);
  } else {
    rect(x, y, 2, h, kBindingEdge);
    rect(x + 2, y, 1, h, kBindingLine);
  }
}

void picture(const Bytes& data, IRect r) {
  // Unlike card(), this stretches the whole thumbnail, letterbox included, to r.
  if (auto im = thumbImage(data)) layOver(scaledPicture(data, *im, {0, 0, im->w, im->h}, r.dx(), r.dy()), r.x0, r.y0);
}

void bindingArt(IRect r) {
  const int x = r.x0, y = r.y0, h = r.dy(), R = r.x1;
  // The value indexes kBindings; any value outside 0 to 3 draws nothing.
  switch (book.binding) {
    case 0:
      for (int j = 9; j < h - 6; j += 13) {
        rect(x + 6, y + j, 1, 8, shade);
        rect(x + 7, y + j + 1, 1, 6, white);
      }
      break;
    case 1:
      for (int j = 10; j < h - 6; j += 16) {
        rect(x + 6, y + j - 1, 6, 6, dark);
        rect(x - 7, y + j, 17, 4, shade);
        rect(x - 6, y + j, 15, 1, white);
      }
      break;
    case 2:
      for (int t : {h / 4, 3 * h / 4}) {
        rect(x + 4, y + t, 5, 23, dark);
        rect(x + 5, y + t + 1, 3, 21, white);
        rect(x + 6, y + t + 1, 2, 21, shade);
      }
      break;
    case 3:
      rect(x - 5, y - 2, 11, h + 5, navy);
      rect(x + 6, y, 2, h, yellow);
      rect(R - 12, y, 3, h, navy);
      break;
    default:
      break;
  }
}

// Also releases the source buffers the entries hold, and ends every Scaled reference handed out
// before.
void resetCardCache() {
  scaledCache().clear();
  resetThumbCache();
}

}  // namespace tarn
