// The menu tables, assembled in start-up order, and the entry marks.
#include "ui/menus.h"

namespace tarn {

MenuState menus;

void resetMenus() { menus = MenuState{}; }

bool entryMarked(int m, int k) { return false; }

std::string entryLabel(int m, int k) {
  if (m < 0 || m >= int(menus.guides.size()) || k < 0 || k >= int(menus.guides[size_t(m)].size())) return {};
  const std::string& g = menus.guides[size_t(m)][size_t(k)];
  return entryMarked(m, k) ? "* " + g : g;
}

}  // namespace tarn
