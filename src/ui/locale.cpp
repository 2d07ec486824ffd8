// The translation table and tr: whole keys first, then a key inside a
// decoration ("* ", "...", surrounding spaces), then the first part of a
// composed label before its separator.
#include "ui/locale.h"

extern "C" {
extern const char tarn_locales[], tarn_locales_end[];
}

namespace tarn {

LocaleState locale;

std::string_view locales() { return {tarn_locales, size_t(tarn_locales_end - tarn_locales)}; }

void loadLocales(std::string_view table) {
  locale.dic.clear();
  size_t start = 0;
  while (start <= table.size()) {
    size_t end = table.find('\n', start);
    if (end == std::string_view::npos) end = table.size();
    std::string_view row = table.substr(start, end - start);
    std::array<std::string, 4> cols;
    size_t n = 0, from = 0;
    for (;;) {
      size_t bar = row.find('|', from);
      std::string_view field = row.substr(from, bar == std::string_view::npos ? std::string_view::npos : bar - from);
      if (n < 4) cols[n] = field;
      n++;
      if (bar == std::string_view::npos) break;
      from = bar + 1;
    }
    if (n == 4) locale.dic[cols[0]] = std::move(cols);  // a later row wins
    start = end + 1;
  }
  locale.loaded = true;
}

void loadLocales() {
  if (!locale.loaded) loadLocales(locales());
}

namespace {

bool space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

std::string_view trim(std::string_view s) {
  while (!s.empty() && space(s.front())) s.remove_prefix(1);
  while (!s.empty() && space(s.back())) s.remove_suffix(1);
  return s;
}

const std::array<std::string, 4>* row(std::string_view key) {
  auto it = locale.dic.find(key);
  return it == locale.dic.end() ? nullptr : &it->second;
}

}  // namespace

int languageOf(std::string_view name) {
  std::string_view code = name.substr(0, name.find_first_of("_-.@"));
  if (code.size() != 2) return 0;
  char a = char(code[0] | 0x20), b = char(code[1] | 0x20);
  if (a == 'e' && b == 'n') return 1;
  if (a == 'r' && b == 'u') return 2;
  if (a == 'j' && b == 'a') return 3;
  return 0;
}

std::string tr(std::string_view text) {
  int L = locale.language;
  if (L <= 0 || L > 3) return std::string(text);
  loadLocales();
  if (auto r = row(text)) return (*r)[L];

  std::string_view core = trim(text);
  if (core.starts_with("* ")) core.remove_prefix(2);
  if (core.ends_with("...")) core.remove_suffix(3);
  if (!core.empty()) {
    if (auto r = row(core)) {
      std::string out(text);
      out.replace(text.find(core), core.size(), (*r)[L]);
      return out;
    }
  }

  // Composed labels: the part before the separator is the key.
  for (std::string_view sep : {"    /", "   /", "  /", "   ", "  "}) {
    size_t at = text.find(sep);
    if (at == std::string_view::npos || at == 0) continue;
    if (auto r = row(text.substr(0, at))) return (*r)[L] + std::string(text.substr(at));
  }
  return std::string(text);
}

}  // namespace tarn
