#include "engine/dab.h"

#include <algorithm>
#include <cmath>

#include "engine/noise.h"

namespace tarn {

const Tool tools[25] = {
    {"Plumilla", 4},      {"Grafito", 7},     {"Marcador", 28},     {"Rayado", 34},     {"Trama", 42},
    {"Salpicado", 40},    {"Goma", 26},       {"Cubo", 1},          {"Gotero", 1},      {"Recta", 3},
    {"Bolígrafo", 3},     {"Portaminas", 2},  {"Corrector", 12},    {"Pluma rota", 13}, {"Carbón", 18},
    {"Tinta húmeda", 10}, {"Goma seca", 24},  {"Rayado libre", 36}, {"Escritura", 2},   {"Borra trazo", 8},
    {"Lazo plano", 1},    {"Reemplazar", 1},  {"Cortar en cruces", 7}, {"Reparar línea", 7}, {"Tinta conectada", 7},
};

namespace {

// Pixels a stroke may not touch: outside its stencil, or transparent under alpha lock.
inline bool blocked(const Stroke& s, const uint8_t* px, int l, int k) {
  if (s.stencil) {
    const Mask& m = *s.stencil;
    if (l >= m.w || k >= m.h || m.get(l, k) == 0) return true;
  }
  return s.Lock && px[3] == 0;
}

// Texture coverage of the classic brushes; a negative value skips the pixel.
inline double texture(const Stroke& s, int l, int k, double f, double r, double x, double v) {
  auto g = [&] { return noise(int64_t(l) + 761 * int64_t(k) + 31 * s.Seed); };
  switch (s.Brush) {
    case 1: {
      double w = noise(int64_t(l) + 3191 * int64_t(k) + 981 * s.Seed);
      return w < -0.56 ? -1 : (0.08 * w + 0.15) * f;
    }
    case 2: return 0.11 * f;
    case 3: return (l + k) % 8 <= 1 ? f : -1;
    case 4: {
      int a = l % 7 - 3, b = k % 7 - 3;
      return a * a + b * b <= 4 ? f : -1;
    }
    case 5: return noise(int64_t(l) + 7043 * int64_t(k) + 17 * s.Seed) >= 0.68 ? f : -1;
    case 10: {
      double n = g();
      return n < -0.82 ? -1 : (0.16 * n + 0.23) * f;
    }
    case 11: return (0.35 * v + 0.08) * f;
    case 12: return (g() < -0.8 && f < 1) ? -1 : f;
    case 13: return 0.21 * r > std::fabs(l - x) ? -1 : f;
    case 14: {
      double n = g();
      return n < -0.26 ? -1 : (0.21 * n + 0.36) * f;
    }
    case 15: return 0.18 * f;
    case 17: {
      int64_t t = int64_t(k) + l + int64_t(2 * wave(int64_t(std::floor(k / 16.0)), l / 12.0));
      return t % 7 <= 1 ? f : -1;
    }
    case 18: return 0.5 * f;
    default: return f;
  }
}

void classicDab(Image& img, const Stroke& s, double x, double y, double v) {
  double r = std::max(0.52, (s.Brush == 11 ? 1.0 : v) * double(s.Size) * 0.5);
  int q = s.Mode == 1 ? 2 : 1;
  double c = q / 2.0;
  bool hard = s.Mode != 0;
  if (hard) {
    x = std::floor(x / q) * q + c;
    y = std::floor(y / q) * q + c;
    r = std::max(r, 0.55 * q);
  }
  const RGBA ink = s.Ink;
  int j0 = q * (int(y - r - 2) / q), j1 = int(y + r + 1);
  int e0 = q * (int(x - r - 2) / q), e1 = int(x + r + 1);
  for (int j = j0; j <= j1; j += q) {
    if (j + q <= 0 || j >= img.h) continue;
    double dy = y - j - c;
    for (int e = e0; e <= e1; e += q) {
      if (e + q <= 0 || e >= img.w) continue;
      double f = 0.5 + r - std::hypot(x - e - c, dy);
      if (hard) {
        if (f < 0.5) continue;
        f = 1;
      }
      if (f <= 0) continue;
      if (f > 1) f = 1;
      for (int k = j; k < j + q; k++) {
        if (k < 0 || k >= img.h) continue;
        for (int l = e; l < e + q; l++) {
          if (l < 0 || l >= img.w) continue;
          uint8_t* px = img.at(l, k);
          if (blocked(s, px, l, k)) continue;
          double h = s.Erase ? f : texture(s, l, k, f, r, x, v);
          if (h < 0) continue;
          int m = int(255 * h);
          if (s.Erase) {
            int b = 255 - m;
            if (s.Brush == 16) {
              if (noise(int64_t(l) + 761 * int64_t(k) + 31 * s.Seed) < -0.68) continue;
              b = 255 - m / 4;
            }
            for (int i = 0; i < 4; i++) px[i] = uint8_t(px[i] * b / 255);
          } else if (s.Lock) {
            int a = px[3];
            px[0] = uint8_t((ink.R * a * m / 255 + px[0] * (255 - m) + 127) / 255);
            px[1] = uint8_t((ink.G * a * m / 255 + px[1] * (255 - m) + 127) / 255);
            px[2] = uint8_t((ink.B * a * m / 255 + px[2] * (255 - m) + 127) / 255);
          } else {
            px[0] = uint8_t((ink.R * m + px[0] * (255 - m) + 127) / 255);
            px[1] = uint8_t((ink.G * m + px[1] * (255 - m) + 127) / 255);
            px[2] = uint8_t((ink.B * m + px[2] * (255 - m) + 127) / 255);
            px[3] = uint8_t((255 * m + px[3] * (255 - m) + 127) / 255);
          }
        }
      }
    }
  }
}

void dabOnce(Image& img, const Stroke& s, double x, double y, double v) {
  if (s.Nib) stampNib(img, s, x, y, v);
  else classicDab(img, s, x, y, v);
}

}  // namespace

double response(const Nib& n, double v) {
  if (v < 0.5) return v * double(n.Mid) / 50;
  return 1 - (1 - v) * double(100 - n.Mid) / 50;
}

void dot(Image& img, const Stroke& s, double x, double y, double v) {
  if (s.Symmetric) dabOnce(img, s, double(img.w) - x, y, v);
  dabOnce(img, s, x, y, v);
}

void stampNib(Image& img, const Stroke& s, double x, double y, double v) {
  const Nib& n = *s.Nib;
  double a = response(n, v);
  double R = std::max(0.55, (1 - double(n.PressureWidth) * (1 - a) / 100) * double(s.Size) * 0.5 *
                                (double(n.Tilt * s.Lean) / 10000 + 1));
  int q = 1;
  if (s.Mode == 1) {
    R = std::max(1.2, R);
    q = 2;
  }
  double K = double(n.Flow) / 100 * (1 - (1 - a) * double(n.PressureFlow) / 100);
  double th = double(n.Rotation) * M_PI / 180, sn = std::sin(th), cs = std::cos(th);
  double phi = double(n.Flat) / 100;
  int e = int(std::ceil(2 + 1.5 * R));
  int ix = int(x), iy = int(y);
  bool square = n.Style == 8 || !n.Tip.empty();
  bool bitmap = n.Tip.size() == 4096;
  bool dry = n.Style == 1 && wave(s.Seed, (ix + iy) * 0.125) < -0.47;
  const RGBA ink = s.Ink;
  const uint8_t inkC[4] = {ink.R, ink.G, ink.B, 255};
  double half = q / 2.0;
  int gEnd = std::min(iy + e, img.h), uEnd = std::min(ix + e, img.w);
  for (int g = std::max(0, q * ((iy - e) / q)); g < gEnd; g += q) {
    for (int u = std::max(0, q * ((ix - e) / q)); u < uEnd; u += q) {
      double dx = u + half - x, dy = g + half - y;
      double A = (dx * cs + dy * sn) / R;
      double B = (dy * cs - dx * sn) / (R * phi);
      double dist = square ? std::max(std::fabs(A), std::fabs(B)) : std::sqrt(A * A + B * B);
      double edge;
      if (s.Mode <= 0) {
        edge = std::min(1.0, (1 - dist) * R + 0.5);
      } else {
        if (dist > 1) continue;
        edge = 1;
      }
      if (edge <= 0) continue;
      if (bitmap) {
        int tx = std::clamp(int((A + 1) * 32), 0, 63), ty = std::clamp(int((B + 1) * 32), 0, 63);
        edge = edge * n.Tip[tx + 64 * ty] / 255;
      }
      if (double(n.Grain) * 0.015 - 1 > noise(int64_t(u) + 7187 * int64_t(g) + 389 * s.Seed)) continue;
      double t = noise(int64_t(u) + 23449 * int64_t(g));
      double k = K * edge * (1 - double(n.Tooth) * (0.5 * t + 0.5) / 100);
      if (dry) k = 0.02 * k;
      int al8 = std::clamp(int(255 * k), 0, 255);
      if (al8 == 0) continue;
      int kEnd = std::min(g + q, img.h), lEnd = std::min(u + q, img.w);
      for (int kk = g; kk < kEnd; kk++) {
        for (int l = u; l < lEnd; l++) {
          uint8_t* px = img.at(l, kk);
          if (blocked(s, px, l, kk)) continue;
          if (s.Erase) {
            for (int i = 0; i < 4; i++) px[i] = uint8_t(px[i] * (255 - al8) / 255);
          } else {
            int al = s.Lock ? px[3] : 255;
            for (int i = 0; i < 4; i++) px[i] = uint8_t((px[i] * (255 - al8) + inkC[i] * al8 * al / 255 + 127) / 255);
          }
        }
      }
    }
  }
}

}  // namespace tarn
