#include "engine/dab.h"

#include <algorithm>
#include <cmath>
#include <emmintrin.h>

#include "engine/dab_rows.h"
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

// Writes one pixel of a classic dab with coverage f (0 < f <= 1).
inline void classicPixel(Image& img, const Stroke& s, int l, int k, double f, double r, double x, double v) {
  uint8_t* px = img.at(l, k);
  if (blocked(s, px, l, k)) return;
  double h = s.Erase ? f : texture(s, l, k, f, r, x, v);
  if (h < 0) return;
  int m = int(255 * h);
  const RGBA ink = s.Ink;
  if (s.Erase) {
    int b = 255 - m;
    if (s.Brush == 16) {
      if (noise(int64_t(l) + 761 * int64_t(k) + 31 * s.Seed) < -0.68) return;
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

// Coverage factor of the brushes whose texture is a plain multiple of f, or
// a negative value for the textured ones.
inline double plainFactor(int64_t brush) {
  switch (brush) {
    case 1: case 3: case 4: case 5: case 10: case 11: case 12: case 13: case 14: case 17: return -1;
    case 2: return 0.11;
    case 15: return 0.18;
    case 18: return 0.5;
    default: return 1;
  }
}

// The columns of row dy2 that a disc of radius r around x can reach (with a
// pixel of margin), within [e0, e1]; false when none.
bool rowSpan(double x, double dy2, double r, int e0, int e1, int& lo, int& hi) {
  double reach = 0.5 + r;
  if (dy2 >= reach * reach) return false;
  double half = std::sqrt(reach * reach - dy2) + 1;
  lo = std::max(e0, int(std::floor(x - 0.5 - half)));
  hi = std::min(e1, int(std::ceil(x - 0.5 + half)));
  return hi >= lo;
}

// Visits the rows of a dab of single-pixel blocks with each row's coverage.
template <class RowFn>
void coveredRows(double x, double y, double r, bool hard, int j0, int j1, int e0, int e1, RowFn row) {
  double f[256];
  for (int j = j0; j <= j1; j++) {
    double dy = y - j - 0.5;
    int lo, hi;
    if (!rowSpan(x, dy * dy, r, e0, e1, lo, hi)) continue;
    int n = hi - lo + 1;
    rowCoverage(x, dy * dy, r, hard, lo, n, f);
    row(j, lo, n, f);
  }
}

// The common dab: a plain texture, no stencil, no alpha lock. A coverage of
// 0 leaves a pixel unchanged under both formulas, so rows need no branches.
void plainDab(Image& img, const Stroke& s, double x, double y, double r, bool hard, double k, int j0, int j1,
              int e0, int e1) {
  coveredRows(x, y, r, hard, j0, j1, e0, e1, [&](int j, int lo, int n, const double* f) {
    uint16_t m[256];
    bool any = false;
    for (int i = 0; i < n; i++) {
      m[i] = uint16_t(int(255 * (k * f[i])));
      any |= m[i] != 0;
    }
    if (!any) return;
    uint8_t* px = img.at(lo, j);
    if (s.Erase) {
      for (int i = 0; i < n; i++) m[i] = uint16_t(255 - m[i]);
      keepRow(px, m, n);
    } else {
      inkRow(px, m, n, s.Ink);
    }
  });
}

// Single-pixel blocks with a texture, stencil or alpha lock: the row's
// texture coverage, zero where the stencil or the alpha lock keeps a pixel,
// then the row kernel of its formula.
void texturedDab(Image& img, const Stroke& s, double x, double y, double r, bool hard, double v, int j0, int j1,
                 int e0, int e1) {
  coveredRows(x, y, r, hard, j0, j1, e0, e1, [&](int j, int lo, int n, const double* f) {
    uint16_t m[256];
    if (!textureRow(s, j, lo, n, f, v, m)) {
      for (int i = 0; i < n; i++)
        if (f[i] > 0) classicPixel(img, s, lo + i, j, f[i], r, x, v);
      return;
    }
    uint8_t* px = img.at(lo, j);
    if (s.stencil) {
      const Mask& st = *s.stencil;
      for (int i = 0; i < n; i++)
        if (lo + i >= st.w || j >= st.h || st.get(lo + i, j) == 0) m[i] = 0;
    }
    if (s.Lock)
      for (int i = 0; i < n; i++)
        if (px[4 * i + 3] == 0) m[i] = 0;
    if (s.Erase) {
      eraserKeep(s, j, lo, n, m);
      keepRow(px, m, n);
    } else if (s.Lock) {
      const RGBA ink = s.Ink;
      for (int i = 0; i < n; i++, px += 4) {
        int mm = m[i], a = px[3];
        if (mm == 0) continue;
        px[0] = uint8_t((ink.R * a * mm / 255 + px[0] * (255 - mm) + 127) / 255);
        px[1] = uint8_t((ink.G * a * mm / 255 + px[1] * (255 - mm) + 127) / 255);
        px[2] = uint8_t((ink.B * a * mm / 255 + px[2] * (255 - mm) + 127) / 255);
      }
    } else {
      inkRow(px, m, n, s.Ink);
    }
  });
}

double classicRadius(const Stroke& s, double v) { return std::max(0.52, (s.Brush == 11 ? 1.0 : v) * double(s.Size) * 0.5); }

double nibRadius(const Stroke& s, double v) {
  const Nib& n = *s.Nib;
  double a = response(n, v);
  double R = std::max(0.55, (1 - double(n.PressureWidth) * (1 - a) / 100) * double(s.Size) * 0.5 *
                                (double(n.Tilt * s.Lean) / 10000 + 1));
  return s.Mode == 1 ? std::max(1.2, R) : R;
}

// Moves a block start forward by whole blocks of q until its block reaches past top.
inline int firstBlock(int start, int q, int top) { return start + q <= top ? start + (top - start) / q * q : start; }

void classicDab(Image& img, const Stroke& s, double x, double y, double v, RowBand rows) {
  double r = classicRadius(s, v);
  int q = s.Mode == 1 ? 2 : 1;
  double c = q / 2.0;
  bool hard = s.Mode != 0;
  if (hard) {
    x = std::floor(x / q) * q + c;
    y = std::floor(y / q) * q + c;
    r = std::max(r, 0.55 * q);
  }
  int j0 = q * (int(y - r - 2) / q), j1 = int(y + r + 1);
  int e0 = q * (int(x - r - 2) / q), e1 = int(x + r + 1);
  // Blocks wholly outside the image change nothing: start and stop the
  // visit at the image edges, keeping the block alignment.
  const int top = std::max(0, rows.y0), bottom = std::min(img.h, rows.y1);
  j0 = firstBlock(j0, q, top);
  e0 = firstBlock(e0, q, 0);
  j1 = std::min(j1, bottom - 1);
  e1 = std::min(e1, img.w - 1);
  if (q == 1 && e1 - e0 < 256) {
    double k = plainFactor(s.Brush);
    if (k > 0 && !s.stencil && !s.Lock && !(s.Erase && s.Brush == 16))
      plainDab(img, s, x, y, r, hard, s.Erase ? 1 : k, j0, j1, e0, e1);
    else
      texturedDab(img, s, x, y, r, hard, v, j0, j1, e0, e1);
    return;
  }
  const double reach = 0.5 + r;
  for (int j = j0; j <= j1; j += q) {
    double dy = y - j - c, dy2 = dy * dy;
    if (dy2 >= reach * reach) continue;
    // Blocks beyond the disc (with a pixel of margin) have no coverage.
    double half = std::sqrt(reach * reach - dy2) + 1;
    int lo = e0, cut = int(std::floor(x - c - half));
    if (cut > lo) lo += (cut - lo) / q * q;
    int hi = std::min(e1, int(std::ceil(x - c + half)));
    for (int e = lo; e <= hi; e += q) {
      double dx = x - e - c;
      // The distance is the plain square root of the squared offsets.
      double f = 0.5 + r - std::sqrt(dx * dx + dy2);
      if (hard) {
        if (f < 0.5) continue;
        f = 1;
      }
      if (f <= 0) continue;
      if (f > 1) f = 1;
      if (q == 1) {
        if (e >= 0 && j >= 0) classicPixel(img, s, e, j, f, r, x, v);
        continue;
      }
      for (int k = std::max(j, top); k < std::min(j + q, bottom); k++)
        for (int l = std::max(e, 0); l < std::min(e + q, img.w); l++) classicPixel(img, s, l, k, f, r, x, v);
    }
  }
}

void dabOnce(Image& img, const Stroke& s, double x, double y, double v, RowBand rows) {
  if (s.Nib) stampNib(img, s, x, y, v, rows);
  else classicDab(img, s, x, y, v, rows);
}

}  // namespace

double response(const Nib& n, double v) {
  if (v < 0.5) return v * double(n.Mid) / 50;
  return 1 - (1 - v) * double(100 - n.Mid) / 50;
}

void dot(Image& img, const Stroke& s, double x, double y, double v, RowBand rows) {
  if (s.Symmetric) dabOnce(img, s, double(img.w) - x, y, v, rows);
  dabOnce(img, s, x, y, v, rows);
}

void dabRows(const Stroke& s, double y, double v, int& lo, int& hi) {
  // Classic dabs reach r + 2 above (plus a block and the hard-pixel snap)
  // and r + 1 below; nib dabs the extent e around the truncated centre.
  double reach = s.Nib ? std::ceil(2 + 1.5 * nibRadius(s, v)) + 1 : std::max(classicRadius(s, v), 1.1) + 2;
  double a = y - reach - 6, b = y + reach + 6;
  constexpr double far = 1 << 29;
  lo = a > -far ? int(std::floor(a)) : -(1 << 29);
  hi = b < far ? int(std::ceil(b)) : (1 << 29);
  if (!(a == a) || !(b == b)) lo = -(1 << 29), hi = 1 << 29;
}

void stampNib(Image& img, const Stroke& s, double x, double y, double v, RowBand rows) {
  const Nib& n = *s.Nib;
  double a = response(n, v);
  double R = nibRadius(s, v);
  int q = s.Mode == 1 ? 2 : 1;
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
  const int top = std::max(0, rows.y0), bottom = std::min(img.h, rows.y1);
  int gEnd = std::min(iy + e, bottom), uEnd = std::min(ix + e, img.w);
  for (int g = firstBlock(std::max(0, q * ((iy - e) / q)), q, top); g < gEnd; g += q) {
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
      int kEnd = std::min(g + q, bottom), lEnd = std::min(u + q, img.w);
      for (int kk = std::max(g, top); kk < kEnd; kk++) {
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
