// The keyboard path: key presses, releases and typed characters.
#include "engine/engine_state.h"
#include "ui/input_state.h"
#include "ui/studio.h"

namespace tarn {

void keyDown(int vk) { changed(); }
void keyUp(int vk) {
  if (vk == 32) input.space = false;
}
void charInput(uint32_t codepoint) {}

}  // namespace tarn
