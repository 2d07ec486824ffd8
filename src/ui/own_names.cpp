// The program's own names: fixed defaults, numbered defaults and the marks
// the program adds to one of its names when it copies a layer or a page.
#include "ui/own_names.h"

#include <algorithm>

#include "engine/stationery.h"
#include "ui/locale.h"

namespace tarn {

namespace {

constexpr std::string_view kFixed[] = {
    "Tinta", "Color", "Boceto", "Detalle", "Recorte", "Portapapeles", "Copia", "Mi cuaderno", "Doble hoja",
};

bool digits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

bool programName(std::string_view name) {
  if (name.empty()) return false;
  for (std::string_view f : kFixed)
    if (name == f) return true;
  if (name.starts_with("Capa ") && digits(name.substr(5))) return true;
  if (name.starts_with("Hoja ") && digits(name.substr(5))) return true;
  // A duplicated layer or page keeps the original's name with a mark.
  if (name.ends_with(" +")) return programName(name.substr(0, name.size() - 2));
  if (name.ends_with(" (copia)")) return programName(name.substr(0, name.size() - 8));
  for (int i = 0; i < int(kStockNibs); i++)
    if (name == stockNib(i).Name) return true;
  return false;
}

std::string shownName(std::string_view name) { return programName(name) ? tr(name) : std::string(name); }

std::string storedName(const std::string& stored, const std::string& accepted) {
  if (!programName(stored)) return accepted;
  // Compared without the surrounding spaces, as the prompt stores the text.
  auto trim = [](std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
  };
  return trim(accepted) == trim(shownName(stored)) ? stored : accepted;
}

}  // namespace tarn
