/*
 * Checks a command line completely before touching the project, then loads the file, switches page
 * if asked and has processVideo write the result. Options go through one table of names, ranges
 * and target variables. Each failure prints one message to stderr and returns 1 through refuse.
 */
#include "cli/video_command.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <optional>

#include "engine/engine_state.h"
#include "export/process_video.h"
#include "project/pages.h"
#include "project/project_file.h"

namespace tarn {

namespace {

struct Limit {
  const char* name;
  int lo, hi;
  int* value;
};

int refuse(const std::string& msg) {
  std::fprintf(stderr, "%s\n", msg.c_str());
  return 1;
}

// A whole number written in decimal, nothing else.
std::optional<int> wholeNumber(const std::string& s) {
  int v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // from_chars stops at the first character it can't use, so "12x" parses as 12 with end short of
  // the string; the second test rejects it. Empty text and overflow set ec.
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return v;
}

bool endsWith(std::string s, const char* ext) {
  // s is a copy, so the caller's path keeps its case. The unsigned char parameter keeps bytes
  // above 127 from reaching tolower as negative values.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return s.ends_with(ext);
}

}  // namespace

int videoCommand(const std::vector<std::string>& args) {
  if (args.size() < 2) return refuse("usage: tarn-cli video FILE OUT.mp4|OUT.avi [--page P] [--fps N] [--seconds S] [--max-side PX]");
  const std::string& file = args[0];
  const std::string& out = args[1];
  VideoSettings s;
  s.avi = endsWith(out, ".avi");
  if (!s.avi && !endsWith(out, ".mp4")) return refuse("Usa la extensión .mp4 o .avi");
  int page = -1;
  // Each entry points at the variable it fills, so a new numeric option needs only a row here.
  Limit limits[] = {{"--fps", 1, 120, &s.fps},
                    {"--seconds", 1, 3600, &s.seconds},
                    {"--max-side", 16, 16384, &s.maxSide},
                    {"--page", 0, 1 << 20, &page}};
  for (size_t i = 2; i < args.size(); i += 2) {
    Limit* l = std::find_if(std::begin(limits), std::end(limits), [&](const Limit& x) { return args[i] == x.name; });
    if (l == std::end(limits)) return refuse("Opción desconocida: " + args[i]);
    // A trailing option with no value gives nullopt and gets the same range message as a bad
    // number.
    std::optional<int> v = i + 1 < args.size() ? wholeNumber(args[i + 1]) : std::nullopt;
    if (!v || *v < l->lo || *v > l->hi)
      return refuse(std::string(l->name) + ": un número entero de " + std::to_string(l->lo) + " a " +
                    std::to_string(l->hi));
    *l->value = *v;
  }
  if (Err e = load(file, false)) return refuse(e.msg);
  // Page -1 means --page was not given, and the page that load left current is used.
  if (page >= 0) {
    if (size_t(page) >= book.pages.size()) return refuse("Índice inválido");
    if (page != book.page) activate(page);
  }
  if (Err e = processVideo(out, s)) return refuse(e.msg);
  return 0;
}

}  // namespace tarn
