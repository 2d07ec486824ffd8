// Opening and saving projects: reading a file within a limit, checking every
// page before anything current is replaced, and the save dispatcher.
#include "project/project_file.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>

#include "codec/codec.h"
#include "engine/compose.h"
#include "engine/engine_state.h"
#include "engine/replay.h"
#include "project/memory_guard.h"
#include "engine/workers.h"
#include "project/file_ops.h"
#include "project/history.h"
#include "project/pages.h"

namespace tarn {

namespace {

constexpr const char* kUnreadable = "Archivo ilegible";
constexpr const char* kInvalid = "Proyecto inválido";

bool within(int64_t v, int64_t lo, int64_t hi) { return v >= lo && v <= hi; }

bool decodesToPage(const Bytes& b, const Doc& d) {
  // The header alone refuses an image of another size before any decoding.
  auto head = codec::probe(b.span());
  if (!head || head->w != d.W || head->h != d.H) return false;
  auto im = decode(b);
  return im && im->w == d.W && im->h == d.H;
}

// Every check of a stroke that needs no image decoding.
bool strokeFieldsValid(const Stroke& s, const Doc& d, const std::array<bool, kSlots>& inStack) {
  if (!valid(s.Nib) || s.Caption.size() > 1024 || !within(s.Lean, 0, 90) || s.Variants.size() > 3) return false;
  if (!s.Raster.empty() && (!s.Points.empty() || !s.Runs.empty())) return false;
  if (!s.Runs.empty() && !s.Points.empty()) return false;
  if (!within(s.Layer, 0, kSlots - 1) || !inStack[size_t(s.Layer)]) return false;
  if (!within(s.Size, 1, 80) || !within(s.Wiggle, 0, 20) || !within(s.Rough, 0, 20)) return false;
  for (const Run& r : s.Runs)
    if (r.Y < 0 || r.Y >= d.H || r.X < 0 || r.End > d.W || r.X >= r.End) return false;
  // Written so that a NaN fails too.
  for (const P& p : s.Points)
    if (!(std::fabs(p.X) <= 8192 && std::fabs(p.Y) <= 8192 && p.V >= 0 && p.V <= 1)) return false;
  return true;
}

bool strokeImagesValid(const Stroke& s, const Doc& d) {
  if (!s.Restrict.empty() && !decodesToPage(s.Restrict, d)) return false;
  for (const Bytes& v : s.Variants)
    if (!v.empty() && !decodesToPage(v, d)) return false;
  if (!s.Raster.empty() && !decodesToPage(s.Raster, d)) return false;
  return true;
}

// The image checks decode every picture of the page, so they run on the
// engine's workers, as many pictures at a time as fit in 128 MiB.
bool imagesValid(const Doc& d) {
  std::vector<const Stroke*> pictures;
  for (const Stroke& s : d.Strokes)
    if (!s.Restrict.empty() || !s.Variants.empty() || !s.Raster.empty()) pictures.push_back(&s);
  const size_t page = size_t(d.W) * size_t(d.H) * 4;
  const size_t together = std::max<size_t>(1, (size_t(128) << 20) / std::max<size_t>(page, 1));
  std::atomic<bool> bad{false};
  for (size_t at = 0; at < pictures.size() && !bad; at += together) {
    size_t n = std::min(together, pictures.size() - at);
    parallelFor(n, [&](size_t i) {
      if (!bad && !strokeImagesValid(*pictures[at + i], d)) bad = true;
    });
  }
  return !bad;
}

// Pages written before layers could be managed had no stack.
void repairLegacy(Doc& d) {
  d.Count = 3;
  for (auto& n : d.Names) n.clear();
  d.Names[0] = "Boceto";
  d.Names[1] = "Tinta";
  d.Names[2] = "Detalle";
  d.BaseOpacity = 100;
  for (int i = 0; i < kSlots; i++) {
    d.Order[size_t(i)] = i;
    d.Opacity[size_t(i)] = 100;
  }
}

}  // namespace

Result<ByteVec> readFile(const std::string& path, size_t limit, bool* tooLong) {
  const FileOps& ops = fileOps();
  FileHandle h = 0;
  if (Err e = ops.openRead(path, &h)) return std::unexpected(e);
  // One byte past the limit tells a file that is too long.
  ByteVec buf(std::min(ops.sizeHint(h), limit) + 1);
  size_t n = 0;
  for (;;) {
    if (n == buf.size()) {
      if (n > limit) break;
      buf.resize(std::min(std::max<size_t>(n * 2, 65536), limit + 1));
    }
    size_t got = 0;
    if (Err e = ops.read(h, buf.data() + n, buf.size() - n, &got)) {
      ops.close(h);
      return std::unexpected(e);
    }
    if (got == 0) break;
    n += got;
  }
  ops.close(h);
  if (tooLong) *tooLong = n > limit;
  buf.resize(std::min(n, limit));
  return buf;
}

Result<ByteVec> readImageFile(const std::string& path) {
  bool tooLong = false;
  auto data = readFile(path, kMaxImageRead, &tooLong);
  if (data && tooLong) return fail(codec::kTooLarge);
  return data;
}

Err validate(Doc& d) {
  if (!within(d.PaperType, 0, 4) || !within(d.Fx, 0, 10) || !within(d.W, 16, 4096) || !within(d.H, 16, 4096) ||
      !within(d.Delay, 2, 100))
    return kInvalid;
  if (d.Count == 0) repairLegacy(d);
  if (d.Count < 1 || d.Count > maxLayers(d.W, d.H) || !within(d.BaseOpacity, 0, 100)) return kInvalid;

  std::array<bool, kSlots> seen{};
  for (int64_t j = 0; j < d.Count; j++) {
    int64_t l = d.Order[size_t(j)];
    if (!within(l, 0, kSlots - 1) || seen[size_t(l)]) return kInvalid;
    size_t s = size_t(l);
    const Placement& pl = d.Place[s];
    if (!within(d.Mix[s], 0, 12) || !within(d.Opacity[s], 0, 100) || !within(pl.X, -d.W, d.W) ||
        !within(pl.Y, -d.H, d.H) || !within(pl.Scale, 0, 250))
      return kInvalid;
    if (!d.Mask[s].empty() && !decodesToPage(d.Mask[s], d)) return kInvalid;
    seen[s] = true;
  }
  // The free part of Order is rebuilt, so that Order is a permutation.
  size_t k = size_t(d.Count);
  for (size_t l = 0; l < kSlots; l++)
    if (!seen[l]) d.Order[k++] = int64_t(l);

  for (const Stroke& s : d.Strokes)
    if (!strokeFieldsValid(s, d, seen)) return kInvalid;
  if (!imagesValid(d)) return kInvalid;

  if (!d.Base.empty()) {
    auto im = decode(d.Base);
    if (!im) return im.error();
  }
  return {};
}

namespace {

// The pages of a parsed project file, each checked and completed.
Result<OpenedProject> openParsed(Book&& parsed) {
  OpenedProject o{std::move(parsed), {}};
  Book& b = o.book;
  if (b.Pages.empty()) {
    o.pages.push_back(std::move(b.page));  // the file held a single page
    b.Index = 0;
  } else {
    o.pages = b.Pages.vec();
  }
  if (b.Index < 0 || b.Index >= int64_t(o.pages.size())) return fail("Índice inválido");
  for (Doc& d : o.pages)
    if (Err e = validate(d)) return std::unexpected(e);
  return o;
}

}  // namespace

Result<OpenedProject> openProject(std::span<const uint8_t> bytes) {
  auto parsed = parseBook(bytes);
  if (!parsed) return std::unexpected(parsed.error());
  return openParsed(std::move(*parsed));
}

Err checkProject(std::span<const uint8_t> bytes) {
  if (bytes.size() > kMaxProjectRead) return kUnreadable;
  auto opened = openProject(bytes);
  return opened ? Err() : opened.error();
}

namespace {

Err loadFile(const std::string& path, bool ref) {
  bool tooLong = false;
  auto data = ref ? readImageFile(path) : readFile(path, kMaxProjectRead, &tooLong);
  if (!data) return data.error();
  if (ref) {
    auto im = decode(std::span<const uint8_t>(*data));
    if (!im) return im.error();
    checkpoint();
    engine.doc.BaseOpacity = 100;
    setbase(*im);
    return {};
  }
  if (tooLong) return kUnreadable;
  auto parsed = parseBook(*data);
  *data = ByteVec();  // the text is no longer needed while the pages are checked
  if (!parsed) return parsed.error();
  auto opened = openParsed(std::move(*parsed));
  if (!opened) return opened.error();
  Book& b = opened->book;
  std::vector<Doc>& pages = opened->pages;

  // Only now is the current project replaced.
  bool several = pages.size() > 1;
  book.back = b.Back;
  book.binding = b.Binding;
  book.jacket = b.Jacket;
  book.pages = Slice<Doc>(std::move(pages));
  book.page = b.Index;
  book.notebook = b.Notebook || several;
  hist.trial = false;
  book.bookName = b.Name.empty() ? "Mi cuaderno" : b.Name;
  activate(b.Index);
  return {};
}

}  // namespace

Err load(const std::string& path, bool ref) {
  // A file that needs more memory than there is is refused like a damaged one.
  Err e;
  if (!withinMemory([&] { e = loadFile(path, ref); })) return ref ? "Imagen demasiado grande o dañada" : kInvalid;
  return e;
}

ByteVec encodeBook() {
  syncPage();
  if (!book.notebook) return encodeDoc(engine.doc);
  Book b;
  b.Back = book.back;
  b.Binding = book.binding;
  b.Jacket = book.jacket;
  b.Pages = book.pages;
  b.Index = book.page;
  b.Notebook = true;
  b.Name = book.bookName;
  return encodeBookRecord(b);
}

}  // namespace tarn
