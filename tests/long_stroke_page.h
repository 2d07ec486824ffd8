#pragma once
// The worst case of a long stroke: one pen stroke holding as many samples
// as a project file can (96 MiB of text), a zigzag spread over the whole
// page a few pixels a step. Shared by the memory test and the benchmark.
#include <string>
#include <vector>

#include "engine/engine_state.h"
#include "project/project_file.h"

namespace longstroke {

inline tarn::Doc pageOf(size_t samples) {
  tarn::resetEngine();
  tarn::start(1080, 1350);
  tarn::Doc d = tarn::engine.doc;
  std::vector<tarn::P> pts(samples);
  for (size_t j = 0; j < samples; j++)
    pts[j] = {double(j * 5 % 1080), double(j * 5 / 1080 * 3 % 1350), double(j % 2)};
  tarn::Stroke s;
  s.Layer = d.Order[0];
  s.Size = 2;
  s.Seed = 1;
  s.Ink = {20, 20, 30, 255};
  s.Points = tarn::Slice<tarn::P>(std::move(pts));
  d.Strokes = tarn::Slice<tarn::Stroke>({s});
  return d;
}

// Writes the file; returns its sample count, 0 when it could not be written.
inline size_t writeLongestStroke(const std::string& path) {
  const size_t fixed = tarn::encodeDoc(pageOf(0)).size();
  const size_t per = (tarn::encodeDoc(pageOf(20000)).size() - tarn::encodeDoc(pageOf(10000)).size()) / 10000;
  size_t n = (tarn::kMaxProjectRead - fixed) / per;
  tarn::ByteVec text = tarn::encodeDoc(pageOf(n));
  while (text.size() > tarn::kMaxProjectRead) {
    n -= (text.size() - tarn::kMaxProjectRead) / per + 1;
    text = tarn::encodeDoc(pageOf(n));
  }
  text.resize(tarn::kMaxProjectRead, '\n');
  tarn::resetEngine();
  return tarn::atomicWrite(path, text).msg.empty() ? n : 0;
}

}  // namespace longstroke
