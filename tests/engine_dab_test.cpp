/*
 * Checks the noise functions and the drawing of single dabs by dot: size, hard edges, alpha lock,
 * erasers, symmetry, textures and nibs. classic builds a stroke with fixed ink and seed, nibStroke
 * adds a nib to it, and each test changes the fields it needs before calling dot on a small image.
 * Most expectations are exact pixels worked out from the coverage formula; the last test compares
 * whole images with referenceDab, a plain version of that formula.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/dab.h"
#include "engine/noise.h"

using namespace tarn;

TEST(EngineNoise, KnownValues) {
  EXPECT_EQ(noise(0), -1.0);
  EXPECT_EQ(noise(1), 0.63897705078125);
  EXPECT_EQ(noise(2), -0.82855224609375);
  // Only the low 32 bits of the argument count, so adding 2^32 changes nothing and -1 equals
  // 0xFFFFFFFF.
  EXPECT_EQ(noise(1 + (int64_t(1) << 32)), noise(1));
  EXPECT_EQ(noise(-1), noise(0xFFFFFFFFll));
  for (int64_t k : {0, 7, 1000, -55}) {
    EXPECT_EQ(wave(k, 3.0), noise(k + 3));
    // Between whole positions wave blends the two nearest noise values; halfway, that is their
    // mean.
    EXPECT_DOUBLE_EQ(wave(k, 4.5), (noise(k + 4) + noise(k + 5)) / 2);
  }
}

namespace {
Stroke classic(int brush, int size, int mode = 0) {
  Stroke s;
  s.Brush = brush;
  s.Size = size;
  s.Mode = mode;
  s.Ink = {200, 40, 10, 255};
  s.Seed = 7;
  return s;
}
int covered(const Image& im) {
  int n = 0;
  // Starts at byte 3 and steps by 4, so it reads only alpha and counts the pixels that are not
  // fully clear.
  for (int i = 3; i < int(im.px.size()); i += 4) n += im.px[i] != 0;
  return n;
}
}  // namespace

TEST(EngineDab, TinyDabCoversItsPixel) {
  Image im(20, 20);
  // With v = 0 the smallest radius, 0.52, still applies, so the centre pixel gets full coverage.
  dot(im, classic(0, 1), 10.5, 10.5, 0);
  EXPECT_EQ(im.get(10, 10), (RGBA{200, 40, 10, 255}));
  // Radius 0.52 only grazes the four neighbours: f = 0.02, trunc(255 f) = 5.
  EXPECT_EQ(im.get(11, 10).A, 5);
  EXPECT_EQ(im.get(11, 11).A, 0);
  // The centre and its four direct neighbours; the diagonal ones are out of reach.
  EXPECT_EQ(covered(im), 5);
}

TEST(EngineDab, HardTwoPixelBlocksAreAligned) {
  for (double x : {5.0, 5.9, 6.3, 7.7}) {
    Image im(20, 20);
    dot(im, classic(0, 3, 1), x, 9.2, 1);
    for (int y = 0; y < 20; y++)
      for (int xx = 0; xx < 20; xx++) {
        // ^ 1 swaps 6 and 7, so each pixel is compared with the one diagonally opposite in its 2 x
        // 2 block, with blocks starting at even coordinates.
        RGBA p = im.get(xx, y), q = im.get(xx ^ 1, y ^ 1);
        EXPECT_EQ(p, q) << "block split at " << xx << "," << y;
        EXPECT_TRUE(p.A == 0 || p.A == 255);
      }
    EXPECT_GT(covered(im), 0);
  }
}

TEST(EngineDab, AlphaLockRecoloursOnlyCoveredPixels) {
  Image im(20, 20);
  for (int x = 0; x < 10; x++)
    for (int y = 0; y < 20; y++) im.set(x, y, {10, 10, 10, 255});
  // The dab has radius 6 and its centre on the border between the painted and the clear half, so
  // it reaches both.
  Stroke s = classic(0, 12);
  s.Lock = true;
  dot(im, s, 10, 10, 1);
  for (int y = 0; y < 20; y++)
    for (int x = 0; x < 20; x++) {
      RGBA p = im.get(x, y);
      if (x >= 10) EXPECT_EQ(p, RGBA{}) << x << "," << y;
      else EXPECT_EQ(p.A, 255);
    }
  EXPECT_EQ(im.get(8, 10), (RGBA{200, 40, 10, 255}));
}

TEST(EngineDab, Erasers) {
  Image im(40, 40);
  for (size_t i = 0; i < im.px.size(); i++) im.px[i] = 255;
  Stroke s = classic(6, 10);
  s.Erase = true;
  dot(im, s, 10, 10, 1);
  EXPECT_EQ(im.get(10, 10), RGBA{});
  // The dry eraser keeps 192/255 of a pixel and skips about 16 % of them.
  Image dry(200, 200);
  for (size_t i = 0; i < dry.px.size(); i++) dry.px[i] = 255;
  s.Brush = 16;
  s.Size = 80;
  int kept = 0, hit = 0;
  dot(dry, s, 100, 100, 1);
  // The corners of this window are about 35 from the centre, well inside the radius of 40. Every
  // pixel therefore has full coverage and is either skipped, staying at 255, or reduced to 255 -
  // 255 / 4 = 192.
  for (int y = 75; y < 125; y++)
    for (int x = 75; x < 125; x++) {
      uint8_t a = dry.get(x, y).A;
      EXPECT_TRUE(a == 255 || a == 192) << int(a);
      kept += a == 255, hit += a == 192;
    }
  double share = double(kept) / (kept + hit);
  EXPECT_GT(share, 0.12);
  EXPECT_LT(share, 0.20);
}

TEST(EngineDab, SymmetricDabIsMirrored) {
  Image im(100, 30);
  Stroke s = classic(0, 4);
  s.Symmetric = true;
  dot(im, s, 20.5, 15.5, 1);
  for (int y = 0; y < 30; y++)
    for (int x = 0; x < 100; x++) EXPECT_EQ(im.get(x, y), im.get(99 - x, y));
  EXPECT_GT(covered(im), 0);
  // On the axis the dab lands twice: a translucent marker shows it.
  Image once(100, 30), twice(100, 30);
  Stroke m = classic(2, 6);
  // x = 50 is the middle of the 100 columns, so the mirrored dab falls on the same pixels. One
  // marker dab gives alpha 28, and a second on top gives (255 * 28 + 28 * 227 + 127) / 255 = 53.
  dot(once, m, 50, 15, 1);
  m.Symmetric = true;
  dot(twice, m, 50, 15, 1);
  EXPECT_GT(twice.get(50, 15).A, once.get(50, 15).A);
}

TEST(EngineDab, TextureTable) {
  // Hatching paints only two of every eight diagonals; the halftone only its dots.
  Image hatch(64, 64), screen(64, 64);
  dot(hatch, classic(3, 60), 32, 32, 1);
  dot(screen, classic(4, 60), 32, 32, 1);
  // Even the corner pixel (10, 10), about 30.4 from the centre, keeps a coverage near 0.09 at
  // radius 30, so a clear pixel in this window is due to the texture and not to the rim.
  for (int y = 10; y < 54; y++)
    for (int x = 10; x < 54; x++) {
      EXPECT_EQ(hatch.get(x, y).A != 0, (x + y) % 8 <= 1);
      int a = x % 7 - 3, b = y % 7 - 3;
      EXPECT_EQ(screen.get(x, y).A != 0, a * a + b * b <= 4);
    }
  // The marker lays 11 % of the ink per dab: trunc(255 * 0.11) = 28.
  Image marker(20, 20);
  dot(marker, classic(2, 10), 10, 10, 1);
  EXPECT_EQ(marker.get(10, 10), (RGBA{uint8_t((200 * 28 + 127) / 255), uint8_t((40 * 28 + 127) / 255),
                                      uint8_t((10 * 28 + 127) / 255), uint8_t((255 * 28 + 127) / 255)}));
}

namespace {
Stroke nibStroke(int size) {
  Stroke s = classic(0, size);
  s.Nib = Nib{.Width = size, .Flow = 100, .Spacing = 20, .Flat = 100, .Mid = 50};
  return s;
}
}  // namespace

TEST(EngineDab, NibShapes) {
  EXPECT_DOUBLE_EQ(response(Nib{.Mid = 50}, 0.3), 0.3);
  EXPECT_DOUBLE_EQ(response(Nib{.Mid = 25}, 0.4), 0.2);
  // The curve has two straight parts that meet at input 0.5 with output Mid / 100. For Mid = 25,
  // input 0.4 gives 0.4 * 25 / 50 = 0.2 and input 0.8 gives 0.7.
  EXPECT_DOUBLE_EQ(response(Nib{.Mid = 25}, 0.8), 1 - 0.2 * 75 / 50.0);
  // Round nib: a disc; a bitmap tip: its whole mask fills the bounding square.
  Image round(40, 40), tipped(40, 40);
  Stroke s = nibStroke(20);
  s.Mode = 2;
  dot(round, s, 20, 20, 1);
  s.Nib->Tip = Bytes(ByteVec(4096, 255));
  dot(tipped, s, 20, 20, 1);
  // The pixel lies more than 10 from the centre diagonally, outside the disc of radius 10, yet
  // within 10 along each axis and so inside the square.
  EXPECT_EQ(round.get(12, 12).A, 0);
  EXPECT_EQ(tipped.get(12, 12).A, 255);
  EXPECT_EQ(round.get(20, 20).A, 255);
  EXPECT_GT(covered(tipped), covered(round));
}

// The dab formula written out plainly, for the brushes whose texture is a
// constant share of the coverage: the optimised rows must match it exactly.
namespace {
void referenceDab(Image& img, const Stroke& s, double x, double y, double v, double k) {
  double r = std::max(0.52, v * double(s.Size) * 0.5);
  bool hard = s.Mode != 0;
  if (hard) {
    // Hard dabs snap to the centre of one pixel before the loop bounds are computed, so bounds and
    // distances use the same centre.
    x = std::floor(x) + 0.5;
    y = std::floor(y) + 0.5;
    r = std::max(r, 0.55);
  }
  for (int j = int(y - r - 2); j <= int(y + r + 1); j++)
    for (int e = int(x - r - 2); e <= int(x + r + 1); e++) {
      if (e < 0 || j < 0 || e >= img.w || j >= img.h) continue;
      double f = 0.5 + r - std::sqrt((x - e - 0.5) * (x - e - 0.5) + (y - j - 0.5) * (y - j - 0.5));
      if (hard) {
        // A hard edge keeps the pixels whose centre is within r. The test must come before f is
        // set to 1, since that discards the distance.
        if (f < 0.5) continue;
        f = 1;
      }
      if (f <= 0) continue;
      f = std::min(f, 1.0);
      int m = int(255 * (s.Erase ? f : k * f));
      uint8_t* p = img.at(e, j);
      const int ink[4] = {s.Ink.R, s.Ink.G, s.Ink.B, 255};
      // Erasing truncates and ignores k, while painting adds 127 to round; using one rule for both
      // would break the exact match.
      for (int c = 0; c < 4; c++)
        p[c] = uint8_t(s.Erase ? p[c] * (255 - m) / 255 : (ink[c] * m + p[c] * (255 - m) + 127) / 255);
    }
}
}  // namespace

TEST(EngineDab, PlainBrushesMatchTheFormulaExactly) {
  struct Case { int brush; double k; int mode; bool erase; };
  // k is the constant share of coverage each brush lays down. Mode 1 has no case because its dabs
  // align to 2 x 2 blocks, which referenceDab does not model.
  const Case cases[] = {{0, 1, 0, false}, {2, 0.11, 0, false}, {15, 0.18, 0, false}, {18, 0.5, 2, false},
                        {6, 1, 0, true},  {0, 1, 2, false},    {9, 1, 0, false}};
  uint32_t seed = 1;
  auto rnd = [&] { seed = seed * 1664525u + 1013904223u; return seed >> 8; };
  for (const Case& c : cases) {
    Image a(48, 40);
    for (auto& b : a.px) b = uint8_t(rnd());
    for (size_t i = 0; i < a.px.size(); i += 4)  // premultiplied
      for (int ch = 0; ch < 3; ch++) a.px[i + ch] = uint8_t(a.px[i + ch] * a.px[i + 3] / 255);
    Image b = a;
    Stroke s = classic(c.brush, 3 + int(rnd() % 30), c.mode);
    s.Erase = c.erase;
    for (int n = 0; n < 12; n++) {
      // Centres start 6 pixels outside the image and end almost 6 beyond it, so dabs are cut at
      // the edges, and v covers the range from 0 to 1 inclusive.
      double x = double(rnd() % 6000) / 100 - 6, y = double(rnd() % 5200) / 100 - 6, v = double(rnd() % 100) / 99;
      dot(a, s, x, y, v);
      referenceDab(b, s, x, y, v, c.k);
    }
    EXPECT_TRUE(a == b) << "brush " << c.brush << " mode " << c.mode;
  }
}
