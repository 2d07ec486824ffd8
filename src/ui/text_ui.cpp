/*
 * Turns the text commands and an armed canvas press into a text prompt, whose callback edits or
 * places a caption and hands on a layer name built from the same words.
 */
#include "ui/text_ui.h"

#include "engine/engine_state.h"
#include "tools/selection.h"
#include "tools/text.h"
#include "ui/kit.h"
#include "ui/studio.h"

namespace tarn {

namespace {

constexpr const char* kPrompt = "Texto editable";

// A text layer is named by its words, cut to fit the layers panel.
std::string layerName(const std::string& v) { return "T \u00B7 " + shortText(v, 68); }

}  // namespace

bool textCommand(const std::string& id) {
  if (id == "type") {
    kit.popup.clear();
    armPick("type");
    return true;
  }
  if (id != "editText") return false;
  kit.popup.clear();
  const int64_t i = lastCaption();
  if (i < 0) {
    engine.message = "Elige una capa de texto";
    return true;
  }
  // The callback holds the stroke index by value, because it can run after this function has
  // returned.
  edit(engine.doc.Strokes[size_t(i)].Caption, kPrompt,
       [i](const std::string& v) { editCaption(i, v, layerName(v)); });
  return true;
}

void textPress(double x, double y) {
  engine.selection.pickMode.clear();
  edit("", kPrompt, [x, y](const std::string& v) { placeText(v, x, y, layerName(v)); });
}

}  // namespace tarn
