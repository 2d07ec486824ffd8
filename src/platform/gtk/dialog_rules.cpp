// The settings of the Linux host's file dialogs and message boxes.
#include "platform/gtk/dialog_rules.h"

#include <algorithm>
#include <cctype>

#include "ui/host.h"

namespace tarn::linux_host {

namespace {

constexpr const char* kImagePattern = "*.jpg;*.jpeg;*.png;*.gif;*.bmp;*.tiff;*.tif;*.webp";
// Win32's IDCANCEL.
constexpr int kAnswerCancel = 2;

// The extensions of a pattern "*.a;*.b".
std::vector<std::string> extensions(const std::string& pattern) {
  std::vector<std::string> out;
  size_t start = 0;
  // For "*.a;*.b" (size 7) start goes 0, 4, 8 and the loop ends; the last piece has no semicolon,
  // so it runs to the end.
  while (start <= pattern.size()) {
    size_t end = pattern.find(';', start);
    if (end == std::string::npos) end = pattern.size();
    std::string piece = pattern.substr(start, end - start);
    // Pieces without "*." are dropped, including the empty one after a trailing semicolon.
    if (piece.starts_with("*.")) out.push_back(piece.substr(2));
    start = end + 1;
  }
  return out;
}

}  // namespace

std::string filterPattern(const std::string& kind) { return kind == "base" ? kImagePattern : "*." + kind; }

std::string filterLabel(const std::string& kind) {
  std::string up = kind;
  std::transform(up.begin(), up.end(), up.begin(), [](unsigned char c) { return char(std::toupper(c)); });
  return up + "  (" + filterPattern(kind) + ")";
}

std::vector<std::string> filterGlobs(const std::string& kind) {
  std::vector<std::string> globs;
  for (const std::string& ext : extensions(filterPattern(kind))) {
    std::string g = "*.";
    for (unsigned char c : ext) {
      // Only letters get a bracket pair: "mp4" becomes "*.[mM][pP]4".
      if (std::isalpha(c)) g += std::string("[") + char(std::tolower(c)) + char(std::toupper(c)) + "]";
      else g += char(c);
    }
    globs.push_back(g);
  }
  return globs;
}

std::string withDefaultExtension(const std::string& path, const std::string& kind) {
  // "base" stands for several extensions, so none can be chosen; a path ending in a slash has no
  // name to extend.
  if (kind == "base" || kind.empty() || path.empty() || path.back() == '/') return path;
  size_t slash = path.rfind('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  // Only the last component is searched: "/a.d/pic" with "png" becomes "/a.d/pic.png", while
  // "pic.old" and ".pic" stay as they are.
  return name.find('.') == std::string::npos ? path + "." + kind : path;
}

BoxStyle boxStyle(int flags) {
  BoxStyle s;
  // Flags 0x123 give icon digit 2 (question), button digit 3 (yes, no, cancel) and default digit
  // 1, the second button: no.
  switch ((flags >> 4) & 0xF) {
    case 1: s.icon = BoxStyle::error; break;
    case 2: s.icon = BoxStyle::question; break;
    case 3: s.icon = BoxStyle::warning; break;
    case 4: s.icon = BoxStyle::info; break;
    default: s.icon = BoxStyle::none; break;
  }
  switch (flags & 0xF) {
    case 1: s.answers = {kAnswerOk, kAnswerCancel}; break;
    case 3: s.answers = {kAnswerYes, kAnswerNo, kAnswerCancel}; break;
    case 4: s.answers = {kAnswerYes, kAnswerNo}; break;
    default: s.answers = {kAnswerOk}; break;
  }
  // A default digit past the last button falls back to the last one: 0x304 has two answers, so 3
  // becomes 1. Every case above fills answers, so size() - 1 cannot wrap.
  size_t def = std::min(size_t((flags >> 8) & 0xF), s.answers.size() - 1);
  s.defaultAnswer = s.answers[def];
  // Closing a question without answering it never proceeds.
  auto has = [&](int a) { return std::find(s.answers.begin(), s.answers.end(), a) != s.answers.end(); };
  // Cancel outranks no; a box with only OK has no other answer to give.
  s.closedAnswer = has(kAnswerCancel) ? kAnswerCancel : has(kAnswerNo) ? kAnswerNo : kAnswerOk;
  return s;
}

}  // namespace tarn::linux_host
