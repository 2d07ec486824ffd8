// Draws the program's own pictures: the default cover art (a mountain tarn
// at dawn with the mascot on the shore, 1254 x 1254 WebP) and the mascot
// sprite (a baby cat, 115 x 116 PNG). Everything is procedural and seeded, so
// the same program always draws the same pictures.
//
//   tarn-artwork assets/cover.webp assets/mascot.png   (or: ninja artwork)
#include <webp/encode.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "codec/codec.h"
#include "ui/font.h"

namespace {

using tarn::Image;

// ---- Colour and noise ------------------------------------------------------

struct Col {
  double r = 0, g = 0, b = 0, a = 0;  // straight colour 0..1 and alpha
};

Col rgb(int r, int g, int b, double a = 1) { return {r / 255.0, g / 255.0, b / 255.0, a}; }
Col mix(Col x, Col y, double t) {
  return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
}
// y laid over x with coverage t (straight colours, opaque result keeps x's alpha rule).
Col over(Col x, Col y, double t) {
  double a = std::clamp(t * y.a, 0.0, 1.0);
  Col o = mix(x, {y.r, y.g, y.b, 1}, a);
  o.a = x.a + (1 - x.a) * a;
  return o;
}
Col scaled(Col c, double k) { return {c.r * k, c.g * k, c.b * k, c.a}; }

uint32_t hash(uint32_t x) {
  x *= 0x9E3779B9u;
  x ^= x >> 16;
  x *= 0x7FEB352Du;
  x ^= x >> 15;
  x *= 0x846CA68Bu;
  x ^= x >> 16;
  return x;
}
double rnd(int i, int j, int seed) {
  return hash(uint32_t(i) * 73856093u ^ uint32_t(j) * 19349663u ^ uint32_t(seed) * 83492791u) / 4294967296.0;
}
double smooth(double t) { return t * t * (3 - 2 * t); }
double noise1(double x, int seed) {
  int i = int(std::floor(x));
  double f = x - i;
  return rnd(i, 0, seed) + (rnd(i + 1, 0, seed) - rnd(i, 0, seed)) * smooth(f);
}
double noise2(double x, double y, int seed) {
  int i = int(std::floor(x)), j = int(std::floor(y));
  double fx = smooth(x - i), fy = smooth(y - j);
  double a = rnd(i, j, seed), b = rnd(i + 1, j, seed), c = rnd(i, j + 1, seed), d = rnd(i + 1, j + 1, seed);
  return a + (b - a) * fx + (c - a) * fy + (a - b - c + d) * fx * fy;
}
double fbm1(double x, int seed, int oct = 5) {
  double s = 0, amp = 0.5, norm = 0;
  for (int o = 0; o < oct; o++, x *= 2.03, amp *= 0.5) {
    s += amp * noise1(x, seed + 17 * o);
    norm += amp;
  }
  return s / norm;
}
double fbm2(double x, double y, int seed, int oct = 5) {
  double s = 0, amp = 0.5, norm = 0;
  for (int o = 0; o < oct; o++, x *= 2.01, y *= 2.01, amp *= 0.5) {
    s += amp * noise2(x, y, seed + 31 * o);
    norm += amp;
  }
  return s / norm;
}

// ---- Shapes as signed distances (negative inside) ---------------------------

double ellipse(double x, double y, double cx, double cy, double rx, double ry) {
  double dx = (x - cx) / rx, dy = (y - cy) / ry;
  return (std::sqrt(dx * dx + dy * dy) - 1) * std::min(rx, ry);
}
double segment(double x, double y, double ax, double ay, double bx, double by) {
  double px = x - ax, py = y - ay, vx = bx - ax, vy = by - ay;
  double t = std::clamp((px * vx + py * vy) / (vx * vx + vy * vy), 0.0, 1.0);
  return std::hypot(px - vx * t, py - vy * t);
}
// A triangle with rounded corners of radius r.
double triangle(double x, double y, double ax, double ay, double bx, double by, double cx, double cy, double r) {
  auto edge = [&](double x0, double y0, double x1, double y1) { return (x1 - x0) * (y - y0) - (y1 - y0) * (x - x0); };
  double e0 = edge(ax, ay, bx, by), e1 = edge(bx, by, cx, cy), e2 = edge(cx, cy, ax, ay);
  bool inside = (e0 >= 0 && e1 >= 0 && e2 >= 0) || (e0 <= 0 && e1 <= 0 && e2 <= 0);
  double d = std::min({segment(x, y, ax, ay, bx, by), segment(x, y, bx, by, cx, cy), segment(x, y, cx, cy, ax, ay)});
  return (inside ? -d : d) - r;
}
double unite(double a, double b) { return std::min(a, b); }
// Coverage of a distance at one sample, with a soft edge of w.
double cover(double d, double w) { return std::clamp(0.5 - d / w, 0.0, 1.0); }

// ---- Canvases ---------------------------------------------------------------

struct Canvas {
  int w, h;
  std::vector<Col> px;
  Canvas(int w_, int h_) : w(w_), h(h_), px(size_t(w_) * size_t(h_)) {}
  Col& at(int x, int y) { return px[size_t(y) * size_t(w) + size_t(x)]; }
  // Paints c wherever the distance function is negative, antialiased over
  // s x s samples a pixel.
  void shape(const std::function<double(double, double)>& d, Col c, int s = 3, double grow = 0) {
    for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++) {
        double k = 0;
        double centre = d(x + 0.5, y + 0.5) - grow;
        if (centre > 2.5) continue;
        if (centre < -2.5) k = 1;
        else
          for (int j = 0; j < s; j++)
            for (int i = 0; i < s; i++) k += d(x + (i + 0.5) / s, y + (j + 0.5) / s) - grow < 0 ? 1 : 0;
        if (centre >= -2.5) k /= s * s;
        if (k > 0) at(x, y) = over(at(x, y), c, k);
      }
  }
  Image image() const {
    Image im(w, h);
    for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++) {
        Col c = px[size_t(y) * size_t(w) + size_t(x)];
        double a = std::clamp(c.a, 0.0, 1.0);
        auto q = [&](double v) { return uint8_t(std::lround(std::clamp(v, 0.0, 1.0) * a * 255)); };
        im.set(x, y, {q(c.r), q(c.g), q(c.b), uint8_t(std::lround(a * 255))});
      }
    return im;
  }
};

// ---- The mascot -------------------------------------------------------------

const Col kInk = rgb(35, 25, 53);
const Col kFur = rgb(150, 158, 196);
const Col kFurDark = rgb(106, 112, 160);
const Col kCream = rgb(250, 244, 232);
const Col kPink = rgb(246, 160, 178);
const Col kEye = rgb(255, 232, 137);

// The kitten's silhouette pieces, in sprite pixels (115 x 116).
double kittenHead(double x, double y) {
  double head = ellipse(x, y, 57, 59, 47, 39);
  double earL = triangle(x, y, 13, 40, 20, 5, 45, 26, 4);
  double earR = triangle(x, y, 101, 40, 94, 5, 69, 26, 4);
  return unite(head, unite(earL, earR));
}
double kittenBody(double x, double y) { return ellipse(x, y, 55, 104, 36, 22); }
double kittenPawR(double x, double y) { return ellipse(x, y, 88, 102, 11, 9); }

Image drawMascot() {
  Canvas c(115, 116);
  auto all = [](double x, double y) { return unite(kittenHead(x, y), unite(kittenBody(x, y), kittenPawR(x, y))); };
  // Outline first, then the fur inside it.
  c.shape(all, kInk, 4, 2.4);
  c.shape(kittenBody, kFur, 4);
  c.shape(kittenHead, kFur, 4);
  // Inner ears.
  c.shape([](double x, double y) { return triangle(x, y, 20, 34, 23, 13, 38, 27, 2); }, kPink, 4);
  c.shape([](double x, double y) { return triangle(x, y, 94, 34, 91, 13, 76, 27, 2); }, kPink, 4);
  // Tabby stripes on the forehead and cheeks.
  for (int k = -1; k <= 1; k++)
    c.shape([k](double x, double y) { return segment(x, y, 57 + 9 * k, 24, 57 + 7 * k, 34 - 3 * std::abs(k)) - 2.2; },
            kFurDark, 4);
  for (int s : {-1, 1})
    for (int k = 0; k < 2; k++)
      c.shape(
          [s, k](double x, double y) {
            double cx = 57 + s * 46;
            return segment(x, y, cx, 58 + 8 * k, cx - s * 9, 60 + 7 * k) - 1.8;
          },
          kFurDark, 4);
  // Muzzle and chest.
  c.shape([](double x, double y) { return unite(ellipse(x, y, 48, 75, 13, 10), ellipse(x, y, 66, 75, 13, 10)); },
          kCream, 4);
  c.shape([](double x, double y) { return ellipse(x, y, 55, 106, 20, 14); }, kCream, 4);
  // Eyes: dark rims, yellow irises, pupils and two highlights each.
  for (double ex : {30.5, 84.5}) {
    c.shape([ex](double x, double y) { return ellipse(x, y, ex, 50.5, 12.5, 11); }, kInk, 4);
    c.shape([ex](double x, double y) { return ellipse(x, y, ex, 51, 10, 8.8); }, kEye, 4);
    c.shape([ex](double x, double y) { return ellipse(x, y, ex + 1, 52, 5.6, 7.4); }, kInk, 4);
    c.shape([ex](double x, double y) { return ellipse(x, y, ex - 3, 47, 3, 3); }, rgb(255, 255, 255), 4);
    c.shape([ex](double x, double y) { return ellipse(x, y, ex + 4, 56, 1.5, 1.5); }, rgb(255, 255, 255), 4);
  }
  // Nose and mouth.
  c.shape([](double x, double y) { return triangle(x, y, 51, 66, 63, 66, 57, 72, 1.2); }, kPink, 4);
  c.shape(
      [](double x, double y) {
        double m1 = segment(x, y, 57, 72, 57, 75);
        double m2 = std::abs(ellipse(x, y, 52, 75, 5, 4)) + (y < 75 ? 10 : 0);
        double m3 = std::abs(ellipse(x, y, 62, 75, 5, 4)) + (y < 75 ? 10 : 0);
        return std::min({m1, m2, m3}) - 0.9;
      },
      kInk, 4);
  // Whiskers.
  for (int s : {-1, 1})
    for (int k = 0; k < 2; k++)
      c.shape(
          [s, k](double x, double y) {
            double x0 = 57 + s * 16, y0 = 72 + 4 * k;
            return segment(x, y, x0, y0, x0 + s * 22, y0 - 3 + 5 * k) - 0.55;
          },
          kInk, 4);
  // Blush.
  for (double bx : {22.0, 92.0}) c.shape([bx](double x, double y) { return ellipse(x, y, bx, 68, 6, 3.2); }, rgb(246, 150, 170, 0.7), 4);
  // The paw holding up a colour card, bottom right (the panel shows the ink on it).
  auto card = [](double x, double y) {
    double dx = std::max(std::abs(x - 100.5) - 10, 0.0), dy = std::max(std::abs(y - 100.5) - 10, 0.0);
    return std::hypot(dx, dy) - 2.5;
  };
  c.shape(card, kInk, 4, 1.6);
  c.shape(card, rgb(244, 246, 252), 4);
  c.shape([](double x, double y) { return ellipse(x, y, 101, 100, 7.5, 7); }, rgb(60, 70, 160), 4);
  c.shape(kittenPawR, kInk, 4, 2.2);
  c.shape(kittenPawR, kFur, 4);
  c.shape([](double x, double y) { return segment(x, y, 86, 97, 86, 103) - 0.7; }, kInk, 4);
  c.shape([](double x, double y) { return segment(x, y, 92, 97, 92, 103) - 0.7; }, kInk, 4);
  // Left paw tucked at the bottom.
  c.shape([](double x, double y) { return ellipse(x, y, 34, 109, 10, 7) - 2.2; }, kInk, 4);
  c.shape([](double x, double y) { return ellipse(x, y, 34, 109, 10, 7); }, kCream, 4);
  return c.image();
}

// ---- The cover art ----------------------------------------------------------

constexpr int kCover = 1254;
constexpr double kHorizon = 704;   // waterline of the tarn
constexpr double kShore = 1000;    // where the near shore begins
constexpr double kBand = 1048;     // top of the title band

Col sky(double x, double y) {
  double t = std::clamp(y / kHorizon, 0.0, 1.0);
  Col top = rgb(58, 74, 150), mid = rgb(156, 140, 210), low = rgb(252, 196, 168);
  Col c = t < 0.55 ? mix(top, mid, smooth(t / 0.55)) : mix(mid, low, smooth((t - 0.55) / 0.45));
  // The sun low over the far ridge, with a warm glow.
  double d = std::hypot(x - 905, y - 318);
  c = over(c, rgb(255, 226, 180), 0.55 * std::exp(-d / 190));
  c = over(c, rgb(255, 246, 214), cover(d - 58, 2.5));
  // Long thin clouds lit from below.
  double band = std::exp(-std::pow((y - 300) / 38, 2)) + 0.8 * std::exp(-std::pow((y - 190) / 26, 2));
  double cl = std::clamp((fbm2(x / 260, y / 46, 5) - 0.52) * 3.2, 0.0, 1.0) * band;
  c = over(c, mix(rgb(255, 214, 200), rgb(250, 170, 170), y / 400), 0.75 * cl);
  return c;
}

struct Ridge {
  double base, amp, freq;
  int seed;
  Col colour;
  double haze;
};

const Ridge kRidges[] = {
    {520, 250, 1 / 360.0, 11, rgb(150, 138, 200), 0.45},
    {600, 190, 1 / 300.0, 23, rgb(104, 98, 170), 0.25},
    {672, 120, 1 / 220.0, 37, rgb(62, 66, 128), 0.08},
};

// Height of ridge r above which is sky, at x.
double ridgeTop(const Ridge& r, double x, int octaves = 5) {
  double n = fbm1(x * r.freq, r.seed, octaves);
  double peak = std::pow(std::clamp(n, 0.0, 1.0), 1.6);
  return r.base - r.amp * peak * 1.6 + 20;
}

// The scene above the waterline: sky and the three ridges with snow on the far ones.
Col land(double x, double y) {
  Col c = sky(x, y);
  for (int k = 0; k < 3; k++) {
    const Ridge& r = kRidges[k];
    double top = ridgeTop(r, x);
    double cov = cover(top - y, 1.2);
    if (cov <= 0) continue;
    Col m = r.colour;
    // Light from the sun side, fading down the slope, and rock texture.
    // Depth below the ridge's broad shape (not its every notch, which would streak).
    const double below = y - ridgeTop(r, x, 2);
    double slope = (ridgeTop(r, x + 14, 3) - ridgeTop(r, x - 14, 3)) / 28;
    double light = std::clamp(-slope * 0.35, -0.12, 0.14) * std::exp(-below / 110);
    m = scaled(m, 1 + light + 0.08 * (fbm2(x / 40, y / 18, r.seed + 3) - 0.5));
    if (k < 2) {
      double line = r.base - r.amp * (k == 0 ? 0.55 : 0.75) + 40 * (fbm2(x / 45, y / 30, r.seed + 5) - 0.5);
      double snow = std::clamp((line - y) / 18, 0.0, 1.0) * std::exp(-below / 160);
      Col white = mix(rgb(246, 238, 248), rgb(255, 222, 214), 0.3 + 0.4 * k);
      m = mix(m, scaled(white, 1 + light * 0.6), 0.9 * snow);
    }
    // Pencil hatching on the near ridge.
    if (k == 2 && std::fmod(x + 2 * y, 9.0) < 1.3) m = scaled(m, 0.9);
    m = mix(m, rgb(250, 200, 180), r.haze * (1 - std::clamp(below / 240, 0.0, 1.0)) * 0.6);
    c = over(c, m, cov);
  }
  return c;
}

Col water(double x, double y) {
  double depth = (y - kHorizon) / (kShore - kHorizon);
  double ripple = 7 * std::sin(y * 0.09 + 3 * fbm1(x / 90, 3)) * (0.3 + depth) + 18 * (fbm2(x / 120, y / 6, 9) - 0.5);
  double my = 2 * kHorizon - y + 5 * std::sin(x / 40 + y / 7);
  Col c = land(x + ripple, std::max(my, 0.0));
  c = mix(c, rgb(40, 52, 110), 0.28 + 0.35 * depth);
  // Bright streaks on the water under the sun.
  double sun = std::exp(-std::pow((x - 905) / (60 + 120 * depth), 2));
  double streak = std::clamp((fbm2(x / 30, y / 2.5, 77) - 0.55) * 5, 0.0, 1.0);
  c = over(c, rgb(255, 236, 200), 0.8 * sun * streak);
  // A soft line where water meets the far shore.
  c = over(c, rgb(255, 230, 210), 0.35 * std::exp(-std::pow((y - kHorizon - 2) / 3, 2)));
  return c;
}

// The near shore: a dark mossy bank rising to the left, with rocks.
double bankTop(double x) { return kShore - 10 - 90 * std::exp(-std::pow(x / 380, 2)) - 26 * fbm1(x / 80, 41); }

Col bank(double x, double y, double top) {
  double t = std::clamp((y - top) / 90, 0.0, 1.0);
  Col c = mix(rgb(52, 92, 96), rgb(28, 46, 70), t);
  double grass = fbm2(x / 6, y / 26, 51);
  c = scaled(c, 0.85 + 0.3 * grass);
  return c;
}

double pine(double x, double y, double cx, double base, double hgt, double wid) {
  double d = 1e9;
  for (int k = 0; k < 5; k++) {
    double t0 = base - hgt * (0.18 + 0.17 * k), t1 = t0 - hgt * 0.36;
    double half = wid * (1 - 0.16 * k) / 2;
    d = std::min(d, triangle(x, y, cx - half, t0, cx + half, t0, cx, t1, 1.5));
  }
  d = std::min(d, std::max(std::abs(x - cx) - wid * 0.05, std::max(y - base, base - hgt * 0.25 - y)));
  return d;
}

struct Tree {
  double x, base, h, w;
};
const Tree kTrees[] = {
    {96, 1010, 660, 190}, {238, 985, 520, 150}, {330, 972, 330, 100},
    {1130, 990, 360, 110}, {1205, 1000, 470, 140}, {1060, 985, 220, 72},
};

// The mascot seen from behind, sitting on a rock and looking at the water.
double catBack(double x, double y) {
  const double cx = 600, cy = 930;
  double body = ellipse(x, y, cx, cy, 30, 34);
  double head = ellipse(x, y, cx, cy - 44, 23, 20);
  double earL = triangle(x, y, cx - 21, cy - 50, cx - 17, cy - 78, cx - 4, cy - 60, 2);
  double earR = triangle(x, y, cx + 21, cy - 50, cx + 17, cy - 78, cx + 4, cy - 60, 2);
  // The tail curls round the right side and up.
  double tail = std::abs(ellipse(x, y, cx + 30, cy + 4, 26, 28)) - 5.5;
  tail = std::max(tail, std::max(cx + 30 - x, -(y - (cy - 14))));
  return std::min({body, head, earL, earR, tail});
}
double rock(double x, double y) { return ellipse(x, y, 604, 982, 86, 30); }

Image drawCover() {
  Canvas c(kCover, kCover);
  for (int y = 0; y < kCover; y++)
    for (int x = 0; x < kCover; x++) {
      double X = x + 0.5, Y = y + 0.5;
      Col col;
      if (Y < kHorizon) col = land(X, Y);
      else col = water(X, Y);
      double top = bankTop(X);
      col = over(col, bank(X, Y, top), cover(top - Y, 1.5));
      c.at(x, y) = col;
    }
  // Trees on both sides, darkest in front.
  for (const Tree& t : kTrees) {
    auto d = [t](double x, double y) { return pine(x, y, t.x, t.base, t.h, t.w); };
    c.shape(d, rgb(22, 38, 58), 3);
    // A rim of dawn light on the sun side of each tree.
    c.shape([d](double x, double y) { return std::max(d(x, y), -d(x - 3, y) - 0.5); }, rgb(250, 180, 150, 0.55), 3);
  }
  // The rock and the little cat on it.
  c.shape(rock, rgb(58, 60, 92), 3);
  c.shape([](double x, double y) { return std::max(rock(x, y), ellipse(x, y, 596, 972, 70, 16)); },
          rgb(150, 136, 170), 3);
  c.shape(catBack, rgb(30, 24, 48), 4);
  c.shape([](double x, double y) { return std::max(catBack(x, y), -catBack(x - 3, y + 1) - 0.3); },
          rgb(255, 200, 170, 0.8), 4);
  // The title band, like the label of a sketchbook.
  for (int y = int(kBand); y < kCover; y++)
    for (int x = 0; x < kCover; x++) {
      double g = 0.96 + 0.04 * fbm2(x / 3.0, y / 3.0, 99, 2);
      c.at(x, y) = scaled(rgb(238, 233, 221), g);
    }
  for (int x = 0; x < kCover; x++) {
    for (int k = 0; k < 5; k++) c.at(x, int(kBand) + k) = rgb(35, 25, 53);
  }
  // Paper grain over the picture.
  for (int y = 0; y < int(kBand); y++)
    for (int x = 0; x < kCover; x++) c.at(x, y) = scaled(c.at(x, y), 0.94 + 0.1 * noise2(x / 1.7, y / 1.7, 5));
  Image im = c.image();

  // The title in the program's own bold face.
  tarn::Face title = tarn::makeFont(tarn::sansBoldBytes(), 112);
  tarn::Face sub = tarn::makeFont(tarn::sansBytes(), 40);
  std::string name = "Tarn Paint";
  int tw = tarn::textWidth(title, name);
  tarn::drawText(im, title, (kCover - tw) / 2, 1185, name, {35, 25, 53, 255});
  std::string line = "~  cuaderno de dibujo  ~";
  int sw = tarn::textWidth(sub, line);
  tarn::drawText(im, sub, (kCover - sw) / 2, 1232, line, {7, 22, 108, 255});

  // Rounded corners, soft.
  const double r = 44;
  for (int y = 0; y < kCover; y++)
    for (int x = 0; x < kCover; x++) {
      double dx = std::max({r - (x + 0.5), (x + 0.5) - (kCover - r), 0.0});
      double dy = std::max({r - (y + 0.5), (y + 0.5) - (kCover - r), 0.0});
      double k = cover(std::hypot(dx, dy) - r, 1.2);
      if (k >= 1) continue;
      uint8_t* p = im.at(x, y);
      for (int ch = 0; ch < 4; ch++) p[ch] = uint8_t(std::lround(p[ch] * k));
    }
  return im;
}

bool writeFile(const std::string& path, const uint8_t* data, size_t n) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(data, 1, n, f) == n;
  return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: tarn-artwork COVER.webp MASCOT.png\n");
    return 2;
  }
  Image cover = drawCover();
  tarn::codec::unpremultiply(cover.px.data(), cover.px.size() / 4);
  uint8_t* webp = nullptr;
  size_t n = WebPEncodeRGBA(cover.px.data(), cover.w, cover.h, cover.w * 4, 90, &webp);
  bool ok = n > 0 && writeFile(argv[1], webp, n);
  WebPFree(webp);
  auto png = tarn::codec::encodePng(drawMascot(), tarn::codec::PngLevel::standard);
  ok = ok && writeFile(argv[2], png.data(), png.size());
  if (!ok) std::fprintf(stderr, "tarn-artwork: could not write the pictures\n");
  return ok ? 0 : 1;
}
