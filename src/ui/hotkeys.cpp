// The hotkey map, its defaults, the letters read from the options and the
// rebinding dialog.
#include <string>

#include "ui/input_state.h"
#include "ui/keys.h"
#include "ui/kit.h"

namespace tarn {

std::map<std::string, int> InputState::defaultKeyMap() {
  static constexpr char kDefaults[] = "BEIGLMFWTKXP";  // in keyOrder's order
  std::map<std::string, int> m;
  // Pairs by position, so reordering keyOrder moves the defaults too. There are 12 letters, one
  // for each of at most 12 ids.
  for (size_t i = 0; i < keyOrder.size(); i++) m[keyOrder[i]] = kDefaults[i];
  return m;
}

void storedKey(const std::string& id, int64_t code) {
  auto it = input.keys.find(id);
  // Unknown ids and codes outside 0 to 90 ('Z') leave the current binding alone.
  if (it == input.keys.end() || code < 0 || code > 90) return;
  it->second = int(code);
}

void hotkeysDialog() {
  Pt o = dialogBox("Atajos de teclado", 420, 328);
  for (size_t i = 0; i < keyOrder.size(); i++) {
    const std::string id = keyOrder[i];
    bool pending = kit.bindNext == id;
    // Counting first keeps operator[] from inserting an entry for a missing id.
    int k = input.keys.count(id) ? input.keys[id] : 0;
    std::string shown = pending ? "..." : k >= 'A' && k <= 'Z' ? std::string(1, char(k)) : "--";
    // Two columns, filled row by row: i = 5 goes to column 1, row 2, at +198, +66.
    btn(o.X + 198 * int(i % 2), o.Y + 33 * int(i / 2), 194, std::string(keyLabels[i]) + "   " + shown, pending,
        [id] { kit.bindNext = id; });
  }
  label(o.X, o.Y + 204, "Selecciona y pulsa una letra de A a Z. Esc cancela.", navy, fonts.normal);
}

}  // namespace tarn
