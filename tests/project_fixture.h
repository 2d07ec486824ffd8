#pragma once
// Small pages, images and a scratch folder for the project file tests.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "codec/codec.h"
#include "engine/model.h"

namespace projtest {

// A valid page of w x h with the three default layers and no strokes.
inline tarn::Doc page(int w = 64, int h = 48) {
  tarn::Doc d;
  d.W = w;
  d.H = h;
  d.Delay = 14;
  d.Count = 3;
  d.BaseOpacity = 100;
  d.Paper = {238, 233, 221, 255};
  d.Date = "01/02/2025";
  d.Names[0] = "Boceto";
  d.Names[1] = "Color";
  d.Names[2] = "Tinta";
  for (int i = 0; i < tarn::kSlots; i++) {
    d.Order[size_t(i)] = i;
    d.Opacity[size_t(i)] = 100;
  }
  return d;
}

// A PNG of w x h with one coloured pixel.
inline tarn::Bytes png(int w, int h) {
  tarn::Image im(w, h);
  im.set(0, 0, {10, 20, 30, 255});
  return tarn::Bytes(tarn::codec::encodePng(im));
}

inline tarn::Stroke penStroke(int64_t layer, std::initializer_list<tarn::P> pts) {
  tarn::Stroke s;
  s.Layer = layer;
  s.Size = 4;
  s.Ink = {1, 2, 3, 255};
  s.Seed = 7;
  s.Points = tarn::Slice<tarn::P>(pts);
  return s;
}

inline tarn::Nib goodNib() {
  tarn::Nib n;
  n.Name = "Pluma";
  n.Style = 3;
  n.Width = 6;
  n.Flow = 80;
  n.Spacing = 10;
  n.Flat = 100;
  n.PressureWidth = 50;
  n.PressureFlow = 40;
  n.Mid = 50;
  n.Pigment = {200, 10, 10, 255};
  return n;
}

inline std::string text(const tarn::ByteVec& b) { return std::string(b.begin(), b.end()); }
inline std::span<const uint8_t> span(const std::string& s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

// A scratch folder removed at the end of the test.
struct TempDir {
  std::filesystem::path path;
  TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "tarn-test-XXXXXX").string();
    path = mkdtemp(tmpl.data());
  }
  ~TempDir() { std::filesystem::remove_all(path); }
  std::string file(const std::string& name) const { return (path / name).string(); }
  // Names in the folder that start with ".tarn-".
  int temporaries() const {
    int n = 0;
    for (auto& e : std::filesystem::directory_iterator(path))
      if (e.path().filename().string().starts_with(".tarn-")) n++;
    return n;
  }
};

inline void writeText(const std::string& path, const std::string& s) {
  std::ofstream(path, std::ios::binary) << s;
}
inline std::string readText(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

}  // namespace projtest
