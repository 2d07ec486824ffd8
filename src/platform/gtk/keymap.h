#pragma once
// Keyboard translation for the Linux host: X keysyms (what GDK hands over as
// keyvals) and hardware key codes become the Windows virtual-key codes the
// program's keyboard path reads. No GTK here, so the tables are testable.
#include <cstdint>
#include <span>

namespace tarn::linux_host {

// The virtual key of one keysym; 0 when the keysym has none (shifted
// punctuation, letters of other scripts, dead keys).
int vkFromKeysym(uint32_t keysym);

// The virtual key of a hardware key code (evdev code + 8, as X11 and Wayland
// report it) for the keys whose Windows code follows their position on the
// keyboard whatever the layout: letters, digits and the bracket keys; 0 for
// any other key.
int vkFromKeycode(uint32_t keycode);

// A key event's virtual key, as Windows gives it: from the keysym pressed;
// else from the keysyms the same key gives without modifiers (first the
// current layout's, then the other layouts'), so Shift+1 is '1' and a
// Cyrillic letter on a layout that also has a Latin group is that letter;
// else from the key's position, so Ctrl+Z still undoes on a Russian-only
// layout. 0 when nothing applies.
int translateKey(uint32_t keysym, std::span<const uint32_t> unmodified, uint32_t keycode);

}  // namespace tarn::linux_host
