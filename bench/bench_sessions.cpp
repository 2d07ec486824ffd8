// Rescue copies and start-up: the interface thread's share of one rescue
// copy of a 90 MB project (taking the snapshot; the encoding and writing
// happen on the worker) against an idle frame, and start-up to the first
// frame with a full library and brush bank against start-up with an empty
// program folder.
#include <filesystem>
#include <fstream>
#include <string>

#include "bench.h"
#include "codec/codec.h"
#include "engine/engine_state.h"
#include "engine/stationery.h"
#include "project/json_writer.h"
#include "project/library_list.h"
#include "project/pages.h"
#include "project/project_file.h"
#include "project/sessions.h"
#include "project/settings_files.h"
#include "ui/app.h"
#include "ui/host.h"
#include "ui/kit.h"
#include "ui/menus.h"
#include "ui/new_project.h"
#include "ui/screen_state.h"
#include "ui/studio.h"

namespace {

using namespace tarn;
namespace fs = std::filesystem;

void benchRescueSnapshot() {
  resetHost();
  startApp();
  screen.intro = false;
  form.open = false;
  // About 90 MB of pen samples on the open page.
  std::vector<Stroke> strokes;
  for (int k = 0; k < 11700; k++) {
    Stroke s;
    s.Layer = 2;
    s.Size = 4;
    s.Seed = k;
    std::vector<P> pts;
    for (int i = 0; i < 200; i++) pts.push_back({100.125 + i * 3.5, 200.25 + (k % 900), 0.515625});
    s.Points = Slice<P>(std::move(pts));
    strokes.push_back(std::move(s));
  }
  engine.doc.Strokes = Slice<Stroke>(std::move(strokes));
  const double mb = double(encodeDoc(engine.doc).size()) / 1e6;
  appPaint();
  const double frame = bench::seconds([] { appPaint(); }, 50);
  const double snapshot = bench::seconds([] { Book b = bundle(); }, 10);
  bench::reportTime("rescue snapshot of a " + std::to_string(int(mb)) + " MB project vs idle frame", "s", snapshot,
                    frame, 3.0);
}

fs::path fullFolder(int books) {
  fs::path cache = fs::temp_directory_path() / "tarn-bench-startup";
  fs::remove_all(cache);
  fs::path folder = cache / "Quill Harbor" / "Tarn Paint";
  fs::create_directories(folder);
  // A shelf thumbnail as the program makes it: a sketch on paper.
  Image thumb(352, 352);
  for (int y = 0; y < 352; y++)
    for (int x = 0; x < 352; x++) {
      bool ink = (x * 7 + y * 3) % 97 < 3 || (x - 176) * (x - 176) + (y - 150) * (y - 150) < 900 + (x % 5) * 40;
      thumb.set(x, y, ink ? RGBA{24, 59, 163, 255} : RGBA{238, 233, 221, 255});
    }
  Bytes art(codec::encodePng(thumb));
  std::vector<Item> items;
  for (int i = 0; i < books; i++) items.push_back({"/home/ana/cuadernos/libro" + std::to_string(i) + ".tarn", "Libro", 12, art});
  ByteVec list = encodeList(items);
  std::ofstream(folder / kLibraryFile, std::ios::binary).write(reinterpret_cast<const char*>(list.data()), std::streamsize(list.size()));
  StudioOptions o;
  for (int i = 0; i < 50; i++) {
    Nib n = stockNib(i % 16);
    n.Name = "Mío " + std::to_string(i);
    ByteVec tip(4096, uint8_t(i));
    n.Tip = Bytes(std::move(tip));
    o.Bank.push_back(n);
  }
  ByteVec opts = encodeOptions(o);
  std::ofstream(folder / kOptionsFile, std::ios::binary).write(reinterpret_cast<const char*>(opts.data()), std::streamsize(opts.size()));
  return cache;
}

void startOnce(const std::string& cache) {
  resetHost();
  host.cacheDir = cache;
  startApp();
  appPaint();
}

// The list file as the program writes it holds at most 24 books; a file of
// 200 (written by hand or by another program) is read all the same.
void benchStartup() {
  fs::path empty = fs::temp_directory_path() / "tarn-bench-startup-empty";
  fs::remove_all(empty);
  const double today = bench::seconds([&] { startOnce(empty.string()); }, 10);
  for (int books : {24, 200}) {
    fs::path full = fullFolder(books);
    const double ours = bench::seconds([&] { startOnce(full.string()); }, 10);
    // Milliseconds either way, far below what a person notices: reported only.
    bench::reportTime("start-up to the first frame, a list of " + std::to_string(books) +
                          " books and 50 brushes vs an empty folder",
                      "s", ours, today, 0);
    if (books == 200)
      bench::reportTime("start-up to the first frame with 200 books and 50 brushes vs 60 ms", "s", ours, 0.060, 1);
    fs::remove_all(full);
  }
  resetHost();
  fs::remove_all(empty);
}

bench::Register rescue("rescue_snapshot", benchRescueSnapshot);
bench::Register startup("startup_settings", benchStartup);

}  // namespace
