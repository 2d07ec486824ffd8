// The translation table and tr: whole keys first, then a key inside a
// decoration ("* ", "...", surrounding spaces), then the first part of a
// composed label before its separator, then the pattern rows.
#include "ui/locale.h"
#include "ui/own_names.h"

#include <algorithm>

extern "C" {
extern const char tarn_locales[], tarn_locales_end[];
extern const char tarn_more_locales[], tarn_more_locales_end[];
}

namespace tarn {

LocaleState locale;

std::string_view locales() { return {tarn_locales, size_t(tarn_locales_end - tarn_locales)}; }
std::string_view moreLocales() {
  return {tarn_more_locales, size_t(tarn_more_locales_end - tarn_more_locales)};
}

namespace {

constexpr std::string_view kMark = "{}";
constexpr std::string_view kNameMark = "{n}";  // a variable part that is a name

// The next mark at or after from: its place and length; npos when none.
size_t findMark(std::string_view s, size_t from, size_t& len, bool* name = nullptr) {
  const size_t a = s.find(kMark, from), b = s.find(kNameMark, from);
  const bool isName = b < a;
  len = isName ? kNameMark.size() : kMark.size();
  if (name) *name = isName;
  return std::min(a, b);
}

// The fixed pieces of a pattern key; none when the key has no mark or two
// marks touch (the parts between them could not be told apart). names, when
// given, tells for each mark whether it stands for a name.
std::vector<std::string> piecesOf(std::string_view key, std::vector<bool>* names = nullptr) {
  std::vector<std::string> out;
  size_t from = 0, len = 0;
  bool name = false;
  for (size_t at; (at = findMark(key, from, len, &name)) != std::string_view::npos; from = at + len) {
    if (!out.empty() && at == from) return {};
    out.emplace_back(key.substr(from, at - from));
    if (names) names->push_back(name);
  }
  if (out.empty()) return {};
  out.emplace_back(key.substr(from));
  return out;
}

size_t fixedSize(const TextPattern& p) {
  size_t n = 0;
  for (const std::string& s : p.pieces) n += s.size();
  return n;
}

std::vector<std::string_view> formsOf(std::string_view column) {
  std::vector<std::string_view> out;
  for (size_t from = 0;;) {
    size_t at = column.find(kFormSeparator, from);
    out.push_back(column.substr(from, at == std::string_view::npos ? std::string_view::npos : at - from));
    if (at == std::string_view::npos) return out;
    from = at + kFormSeparator.size();
  }
}

void addPattern(const std::string& key) {
  auto& ps = locale.patterns;
  std::erase_if(ps, [&](const TextPattern& p) { return p.key == key; });
  const std::vector<std::string_view> forms = formsOf(key);
  for (size_t i = 0; i < forms.size(); i++) {
    std::vector<bool> names;
    std::vector<std::string> pieces = piecesOf(forms[i], &names);
    if (!pieces.empty()) ps.push_back({std::move(pieces), key, forms.size() > 1 ? int(i) : -1, std::move(names)});
  }
  // The most specific pattern is tried first.
  std::stable_sort(ps.begin(), ps.end(),
                   [](const TextPattern& a, const TextPattern& b) { return fixedSize(a) > fixedSize(b); });
}

}  // namespace

void loadLocales(std::string_view table) {
  locale.dic.clear();
  locale.patterns.clear();
  addLocales(table);
}

void addLocales(std::string_view table) {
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
    if (n == 4) {
      addPattern(cols[0]);
      std::string key = cols[0];
      locale.dic[key] = std::move(cols);  // a later row wins
    }
    start = end + 1;
  }
  locale.loaded = true;
}

void loadLocales() {
  if (locale.loaded) return;
  loadLocales(moreLocales());
  addLocales(locales());  // last, so that its rows win
}

void resetLocale() {
  locale = LocaleState{};
  loadLocales();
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

namespace {

// The text split by a pattern: the variable parts, none when it does not fit.
std::vector<std::string_view> fit(const TextPattern& p, std::string_view text) {
  const auto& pc = p.pieces;
  if (text.size() <= fixedSize(p) || !text.starts_with(pc.front()) || !text.ends_with(pc.back())) return {};
  std::vector<std::string_view> parts;
  size_t from = pc.front().size();
  const size_t last = text.size() - pc.back().size();
  for (size_t i = 1; i + 1 < pc.size(); i++) {
    size_t at = text.find(pc[i], from + 1);
    if (at == std::string_view::npos || at + pc[i].size() > last) return {};
    parts.push_back(text.substr(from, at - from));
    from = at + pc[i].size();
  }
  if (last <= from) return {};
  parts.push_back(text.substr(from, last - from));
  return parts;
}

// The translation of a pattern's text: the row's column with the variable
// parts put in its marks, each translated, but a name only when it is one
// the program gave; false when the column does not have as many marks.
bool fillPattern(const std::string& column, const std::vector<std::string_view>& parts, const std::vector<bool>& names,
                 int L, std::string& out) {
  std::vector<std::string> pieces = piecesOf(column);
  if (pieces.size() != parts.size() + 1) return false;
  const int keep = locale.language;
  locale.language = L;
  out = pieces[0];
  for (size_t i = 0; i < parts.size(); i++) {
    const bool name = i < names.size() && names[i];
    out += (name ? shownName(parts[i]) : tr(parts[i])) + pieces[i + 1];
  }
  locale.language = keep;
  return true;
}

// A whole decimal number, perhaps negative.
bool number(std::string_view s, int64_t& n) {
  const bool minus = s.starts_with("-");
  if (minus) s.remove_prefix(1);
  if (s.empty() || s.size() > 18) return false;
  n = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + (c - '0');
  }
  if (minus) n = -n;
  return true;
}

// tr's rules in language L (1..3); false when none applies.
bool lookup(std::string_view text, int L, std::string& out) {
  loadLocales();
  if (auto r = row(text)) {
    out = (*r)[size_t(L)];
    return true;
  }

  std::string_view core = trim(text);
  if (core.starts_with("* ")) core.remove_prefix(2);
  if (core.ends_with("...")) core.remove_suffix(3);
  if (!core.empty()) {
    if (auto r = row(core)) {
      out = std::string(text);
      out.replace(text.find(core), core.size(), (*r)[size_t(L)]);
      return true;
    }
  }

  // Composed labels: the part before the separator is the key.
  for (std::string_view sep : {"    /", "   /", "  /", "   ", "  "}) {
    size_t at = text.find(sep);
    if (at == std::string_view::npos || at == 0) continue;
    if (auto r = row(text.substr(0, at))) {
      out = (*r)[size_t(L)] + std::string(text.substr(at));
      return true;
    }
  }

  for (const TextPattern& p : locale.patterns) {
    std::vector<std::string_view> parts = fit(p, text);
    if (parts.empty()) continue;
    auto r = row(p.key);
    if (!r) continue;
    if (p.form < 0) {
      if (fillPattern((*r)[size_t(L)], parts, p.names, L, out)) return true;
      continue;
    }
    // A counted row: the last number chooses the language's form.
    int64_t n = 0;
    if (!number(parts.back(), n)) continue;
    const std::vector<std::string_view> forms = formsOf((*r)[size_t(L)]);
    const size_t k = std::min(size_t(pluralForm(L, n)), forms.size() - 1);
    if (fillPattern(std::string(forms[k]), parts, p.names, L, out)) return true;
  }
  return false;
}

// Calls f on each line of a text of several lines; false when it has one.
template <class F>
bool eachLine(std::string_view text, F f) {
  if (text.find('\n') == std::string_view::npos) return false;
  for (size_t from = 0;;) {
    const size_t nl = text.find('\n', from);
    f(text.substr(from, nl == std::string_view::npos ? std::string_view::npos : nl - from), nl != std::string_view::npos);
    if (nl == std::string_view::npos) return true;
    from = nl + 1;
  }
}

}  // namespace

std::string tr(std::string_view text) {
  int L = locale.language;
  std::string out;
  if (L <= 0 || L > 3) return std::string(text);
  if (lookup(text, L, out)) return out;
  // A text of several lines (a message box) is translated line by line.
  out.clear();
  if (eachLine(text, [&](std::string_view line, bool more) { out += tr(line) + (more ? "\n" : ""); })) return out;
  return std::string(text);
}

std::string trWith(std::string_view key, const std::vector<std::string>& parts) {
  loadLocales();
  const int L = locale.language;
  auto r = row(key);
  const std::string_view column = r && L > 0 && L <= 3 ? std::string_view((*r)[size_t(L)]) : key;
  std::string out;
  size_t from = 0, k = 0, len = 0;
  for (size_t at; (at = findMark(column, from, len)) != std::string_view::npos; from = at + len, k++) {
    out += column.substr(from, at - from);
    if (k < parts.size()) out += parts[k];
  }
  out += column.substr(from);
  return out;
}

int pluralForm(int language, int64_t n) {
  const uint64_t a = n < 0 ? uint64_t(0) - uint64_t(n) : uint64_t(n);
  switch (language) {
    case 2: {
      const uint64_t d = a % 10, h = a % 100;
      if (d == 1 && h != 11) return 0;
      if (d >= 2 && d <= 4 && (h < 12 || h > 14)) return 1;
      return 2;
    }
    case 3: return 0;
    default: return a == 1 ? 0 : 1;
  }
}

std::string counted(std::string_view forms, int64_t n, const std::vector<std::string>& parts) {
  const std::vector<std::string_view> all = formsOf(forms);
  const std::string_view form = all[std::min(size_t(pluralForm(0, n)), all.size() - 1)];
  std::string out;
  size_t from = 0, k = 0, len = 0;
  for (size_t at; (at = findMark(form, from, len)) != std::string_view::npos; from = at + len) {
    out += form.substr(from, at - from);
    out += parts.empty() ? std::to_string(n) : k < parts.size() ? parts[k] : std::string();
    k++;
  }
  out += form.substr(from);
  return out;
}

bool translatable(std::string_view text) {
  std::string out;
  if (lookup(text, 1, out)) return true;
  bool all = true;
  return eachLine(text, [&](std::string_view line, bool) { all = all && (line.empty() || translatable(line)); }) && all;
}

}  // namespace tarn
