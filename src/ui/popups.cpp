// The popup routing, the generic popup frame and the text prompt.
#include <string>

#include "engine/engine_state.h"
#include "ui/kit.h"
#include "ui/menus.h"

namespace tarn {

namespace {

std::string trimmed(const std::string& s) {
  size_t a = s.find_first_not_of(" \t\r\n\f\v");
  if (a == std::string::npos) return {};
  size_t b = s.find_last_not_of(" \t\r\n\f\v");
  return s.substr(a, b - a + 1);
}

}  // namespace

void edit(const std::string& text, const std::string& title, std::function<void(const std::string&)> f) {
  kit.popup = title;
  menus.prompt.entry = text;
  menus.prompt.submit = std::move(f);
  menus.prompt.replace = true;
}

void accept() {
  auto f = std::move(menus.prompt.submit);
  menus.prompt.submit = nullptr;
  kit.popup.clear();
  if (!f) return;
  f(trimmed(menus.prompt.entry));
  engine.dirty = true;
}

void closePopup() {
  kit.popup.clear();
  menus.prompt.submit = nullptr;
}

void popupUI() {}

}  // namespace tarn
