// Project files: reading (parse and validate, no replay) of a large page of
// pen strokes against a plain simdjson DOM parse of the same bytes, and the
// writer's throughput.
#include <simdjson.h>

#include <cstdio>

#include "bench.h"
#include "project/project_json.h"

namespace {

// About 90 MB of JSON: pen strokes whose samples carry full-precision
// coordinates, as the view transform gives them, and device pressures.
tarn::Doc bigPage() {
  tarn::Doc d;
  d.W = d.H = 1024;
  d.Delay = 14;
  d.Count = 3;
  d.BaseOpacity = 100;
  for (int i = 0; i < tarn::kSlots; i++) d.Order[size_t(i)] = i, d.Opacity[size_t(i)] = 100;
  uint64_t seed = 12345;
  auto next = [&] {
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    return double(seed >> 11) / 9007199254740992.0;
  };
  std::vector<tarn::Stroke> strokes;
  for (int k = 0; k < 7000; k++) {
    tarn::Stroke s;
    s.Layer = k % 3;
    s.Size = 1 + k % 80;
    s.Ink = {uint8_t(k), 40, 90, 255};
    s.Seed = k + 1;
    std::vector<tarn::P> pts(200);
    double x = next() * 1024, y = next() * 1024;
    for (auto& p : pts) {
      x = std::clamp(x + next() * 6 - 3, 0.0, 1023.0);
      y = std::clamp(y + next() * 6 - 3, 0.0, 1023.0);
      p = {x, y, double(int(next() * 1024)) / 1024};
    }
    s.Points = tarn::Slice<tarn::P>(std::move(pts));
    strokes.push_back(std::move(s));
  }
  d.Strokes = tarn::Slice<tarn::Stroke>(std::move(strokes));
  return d;
}

bench::Register r("project", [] {
  tarn::Doc page = bigPage();
  tarn::ByteVec bytes;
  double enc = bench::seconds([&] { bytes = tarn::encodeDoc(page); }, 3);
  double mb = double(bytes.size()) / 1e6;

  // Each side once with a fresh parser per call (as a load does) and once
  // with a parser kept between calls (no allocation in the timing).
  bool ok = true;
  auto readBack = [&](const tarn::Result<tarn::Book>& b) {
    tarn::Doc d = b ? b->page : tarn::Doc();
    ok = ok && b && !tarn::validate(d);
  };
  double ours = bench::seconds([&] { readBack(tarn::parseBook(bytes)); }, 3);
  double ref = bench::seconds([&] {
    simdjson::dom::parser parser;
    simdjson::dom::element root;
    ok = ok && !parser.parse(bytes.data(), bytes.size()).get(root);
  }, 3);
  simdjson::dom::parser mine, theirs;
  double oursReused = bench::seconds([&] { readBack(tarn::parseBook(bytes, mine)); }, 3);
  double refReused = bench::seconds([&] {
    simdjson::dom::element root;
    ok = ok && !theirs.parse(bytes.data(), bytes.size()).get(root);
  }, 3);
  if (!ok) std::printf("project: the page did not read back\n");

  std::string size = std::to_string(int(mb)) + " MB";
  bench::reportTime("project read " + size + " vs simdjson DOM", "s", ours, ref, 2.0);
  bench::reportTime("project read " + size + " vs DOM, kept parsers", "s", oursReused, refReused, 2.0);
  bench::reportFigure("project encodeDoc", "MB/s", mb / enc);
});

}  // namespace
