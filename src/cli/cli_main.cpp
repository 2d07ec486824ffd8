// tarn-cli: a command-line front end over the program's own code.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cli/play.h"
#include "cli/thumbnail_command.h"
#include "cli/video_command.h"
#include "codec/codec.h"
#include "engine/compose.h"
#include "engine/engine_state.h"
#include "engine/replay.h"
#include "export/openraster.h"
#include "export/psd_import.h"
#include "export/motion_kinds.h"
#include "export/save_kinds.h"
#include "ui/menus.h"
#include "ui/process_dialogs.h"
#include "project/history.h"
#include "project/pages.h"
#include "project/project_file.h"
#include "project/json_writer.h"

using namespace tarn;

namespace {

int usage() {
  std::fputs(
      "usage:\n"
      "  tarn-cli info FILE\n"
      "  tarn-cli render FILE OUT.png [--frame F] [--page P] [--transparent]\n"
      "  tarn-cli decode IMAGE OUT.png\n"
      "  tarn-cli export FILE KIND OUT [--frame F]\n"
      "  tarn-cli video FILE OUT.mp4|OUT.avi [--page P] [--fps N] [--seconds S] [--max-side PX]\n"
      "  tarn-cli import FILE.ora|FILE.psd OUT.tarn\n"
      "  tarn-cli thumbnail FILE OUT.png SIZE\n"
      "  tarn-cli play [--skip-intro] [--cache DIR] [--size W H] SCRIPT\n",
      stderr);
  return 2;
}

int failWith(const Err& e) {
  std::fprintf(stderr, "%s\n", e.msg.c_str());
  return 1;
}

// Value of "--name N" among the options, or def.
int intOption(const std::vector<std::string>& args, const char* name, int def) {
  // Stops one short of the end, so an option written last without its value yields def. The first
  // match wins, and atoi turns text that is no number into 0.
  for (size_t i = 0; i + 1 < args.size(); i++)
    if (args[i] == name) return std::atoi(args[i + 1].c_str());
  return def;
}
bool flag(const std::vector<std::string>& args, const char* name) {
  for (auto& a : args)
    if (a == name) return true;
  return false;
}

int info(const std::string& file) {
  // load fills the shared engine and book, which the rest of this function reads; nothing is
  // printed when it fails.
  if (Err e = load(file, false)) return failWith(e);
  const Doc& d = engine.doc;
  JsonWriter w;
  w.beginObject();
  // The comma keeps a key and its value in one statement; the key has to be written first.
  w.key("pages"), w.integer(int64_t(book.pages.size()));
  w.key("index"), w.integer(book.page);
  w.key("notebook"), w.boolean(book.notebook);
  w.key("name"), w.string(book.bookName);
  w.key("title"), w.string(d.Title);
  w.key("W"), w.integer(d.W);
  w.key("H"), w.integer(d.H);
  w.key("count"), w.integer(d.Count);
  w.key("strokes"), w.integer(int64_t(d.Strokes.size()));
  w.key("undo"), w.integer(int64_t(hist.history.size()));
  w.endObject();
  ByteVec line = w.finish();
  std::fwrite(line.data(), 1, line.size(), stdout);
  return 0;
}

// Loads the project, switches page if asked, then renders at the page's own size and writes the
// PNG.
int renderFile(const std::string& file, const std::string& out, const std::vector<std::string>& opts) {
  if (Err e = load(file, false)) return failWith(e);
  int page = intOption(opts, "--page", int(book.page));
  // Pages count from 0, so a book of three takes 0 to 2. Without --page the page the file opened
  // on is used.
  if (page < 0 || size_t(page) >= book.pages.size()) return failWith(Err("Índice inválido"));
  // Must come before the image is made, since its size is read from engine.doc and pages can
  // differ in size.
  if (page != book.page) activate(page);
  // Engine-wide setting rather than an argument of render, so it is set before the call.
  engine.transparent = flag(opts, "--transparent");
  Image im(int(engine.doc.W), int(engine.doc.H));
  // The mask keeps the frame within 0 to 3: 5 becomes 1, and -1 becomes 3.
  render(im, intOption(opts, "--frame", 0) & 3);
  // As the "png" export writes it.
  ByteVec png = codec::encodePng(im, codec::PngLevel::fast);
  if (Err e = atomicWrite(out, png)) return failWith(e);
  return 0;
}

int decodeFile(const std::string& file, const std::string& out) {
  auto bytes = readImageFile(file);
  if (!bytes) return failWith(bytes.error());
  auto im = decode(std::span<const uint8_t>(*bytes));
  if (!im) return failWith(im.error());
  if (Err e = atomicWrite(out, codec::encodePng(*im, codec::PngLevel::standard))) return failWith(e);
  return 0;
}

int exportFile(const std::string& file, const std::string& kind, const std::string& out,
               const std::vector<std::string>& opts) {
  if (Err e = load(file, false)) return failWith(e);
  // The kind goes to save as typed, and an error from save ends the command with status 1.
  if (Err e = save(out, kind, intOption(opts, "--frame", 0) & 3)) return failWith(e);
  return 0;
}

// Opens an OpenRaster or PSD file as the import commands do and saves the
// project it becomes.
int importFile(const std::string& file, const std::string& out) {
  // A name shorter than four characters leaves ext empty, which ends in the usage text instead of
  // a substr out of range.
  std::string ext = file.size() >= 4 ? file.substr(file.size() - 4) : "";
  // tolower is undefined for negative values, which a plain char can hold for non-ASCII bytes,
  // hence the cast.
  for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
  if (ext != ".ora" && ext != ".psd") return usage();
  // Either importer leaves its result in the shared project state, which is what save then writes.
  if (Err e = ext == ".ora" ? readORA(file) : importPSD(file)) return failWith(e);
  if (Err e = save(out, "tarn", 0)) return failWith(e);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> a(argv + 1, argv + argc);
  if (a.empty()) return usage();
  resetEngine();
  resetBook();
  processSource = {&menus.process, overlayText()};
  std::vector<std::string> rest(a.begin() + 1, a.end());
  const std::string& cmd = a[0];
  if (cmd == "info" && a.size() == 2) return info(a[1]);
  if (cmd == "render" && a.size() >= 3) return renderFile(a[1], a[2], rest);
  if (cmd == "decode" && a.size() == 3) return decodeFile(a[1], a[2]);
  if (cmd == "export" && a.size() >= 4) return exportFile(a[1], a[2], a[3], rest);
  if (cmd == "import" && a.size() == 3) return importFile(a[1], a[2]);
  if (cmd == "video") return videoCommand(rest);
  if (cmd == "thumbnail") return thumbnailCommand(rest);
  if (cmd == "play") return playCommand(rest);
  return usage();
}
