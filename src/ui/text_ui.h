#pragma once
// The text tool's interface: its commands and the press that places a caption.
#include <string>

namespace tarn {

// "type" (arms the next press on the canvas) and "editText" (the prompt on
// the current layer's last caption); true when the id was one of them.
bool textCommand(const std::string& id);

// The armed press at canvas point (x, y): disarms and opens the prompt whose
// text is placed there.
void textPress(double x, double y);

}  // namespace tarn
