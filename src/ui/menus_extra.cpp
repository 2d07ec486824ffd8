// The menus' own commands: tool and print-effect choice, the view turns,
// the mascot, the process signature and the popups of the generic frame;
// the layer commands are passed to the layers module.
#include <charconv>
#include <optional>
#include <string_view>

#include "engine/compose.h"
#include "engine/engine_state.h"
#include "project/history.h"
#include "tools/palette.h"
#include "ui/book_ui.h"
#include "ui/tool_ui.h"
#include "ui/kit.h"
#include "ui/menus.h"
#include "ui/screen_state.h"
#include "ui/studio.h"

namespace tarn {

namespace {

// The number n of an id "<prefix>n" with n in 0..last, written without sign or leading zero.
std::optional<int> numbered(std::string_view id, std::string_view prefix, int last) {
  if (!id.starts_with(prefix)) return std::nullopt;
  std::string_view digits = id.substr(prefix.size());
  if (digits.empty() || digits.size() > 2 || (digits.size() > 1 && digits[0] == '0')) return std::nullopt;
  int n = -1;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
  if (ec != std::errc() || end != digits.data() + digits.size() || n < 0 || n > last) return std::nullopt;
  return n;
}

void printEffect(int n) {
  checkpoint();
  engine.doc.Fx = n;
  engine.message = fxNames[n];
}

}  // namespace

bool extra(const std::string& id) {
  if (auto n = numbered(id, "pen", 24)) {
    selectTool(*n);
    return true;
  }
  if (auto n = numbered(id, "fx", 10)) {
    printEffect(*n);
    return true;
  }
  if (id == "cw" || id == "ccw") {
    screen.rotation = (screen.rotation + (id == "cw" ? 1 : 3)) % 4;
    return true;
  }
  if (id == "mirror") {
    screen.mirror = !screen.mirror;
    return true;
  }
  if (id == "actual") {
    screen.zoom = 1;
    screen.panX = screen.panY = 0;
    return true;
  }
  if (id == "cat") {
    screen.noCat = !screen.noCat;
    return true;
  }
  if (id == "sign") {
    edit(menus.process.signature, "Firma del proceso", [](const std::string& text) {
      menus.process.signature = text;
      menus.process.mark = true;
    });
    return true;
  }
  if (id == "paper" || id == "adjust" || id == "settings") {
    kit.popup = id;
    return true;
  }
  if (id == "reverse") {
    menus.process.reverse = !menus.process.reverse;
    return true;
  }
  if (colourCommand(id)) return true;
  if (pageCommand(id)) return true;
  return layerCommand(id);
}

}  // namespace tarn
