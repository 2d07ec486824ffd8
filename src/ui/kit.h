#pragma once
// The immediate-mode widget kit: drawing calls that paint straight into
// kit.screen and, for interactive widgets, append a Hit to kit.hits. There
// are no widget objects; each frame is laid out from scratch.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "codec/image.h"
#include "ui/font.h"
#include "ui/ui_state.h"

namespace tarn {

// Palette.
inline constexpr RGBA navy{7, 22, 108, 255};      // selection, check mark, emphasis, icon ink
inline constexpr RGBA dark{16, 16, 26, 255};      // text, raised-bevel dark edge, dialog shadow
inline constexpr RGBA face{210, 214, 223, 255};   // chrome, buttons, panels, dialogs
inline constexpr RGBA white{255, 255, 255, 255};  // bevel highlight, entry fields, title text
inline constexpr RGBA shade{120, 130, 148, 255};  // inner bevel ring, slider track
inline constexpr RGBA lilac{180, 172, 252, 255};  // page cards, browser accents
inline constexpr RGBA hot{174, 24, 76, 255};      // warnings, selection accents, blush
inline constexpr RGBA yellow{255, 232, 137, 255}; // mascot eyes, binding art, accents

// Fixed colours of the frame.
inline constexpr RGBA desk{131, 134, 146, 255};        // behind the canvas
inline constexpr RGBA backdrop{100, 105, 123, 255};    // start screen
inline constexpr RGBA panelShadow{80, 84, 99, 255};    // drop shadow of a panel
inline constexpr RGBA onFace{229, 236, 252, 255};      // face of a button that is on

// Fills (x, y)-(x + w, y + h), normalised when w or h is negative, replacing
// the pixels (alpha included); clipped to the screen.
void rect(int x, int y, int w, int h, RGBA c);
// Box with a 3-D edge: light top/left and dark bottom/right when raised,
// swapped when down, a shade ring inside and c in the middle.
void bevel(int x, int y, int w, int h, RGBA c, bool down);
// Title bar 19 px high, navy-to-blue gradient, caption in bold white.
void grad(int x, int y, int w, std::string_view caption);
// The same bar with its caption as it is (already translated, or a name).
void nameBar(int x, int y, int w, std::string_view caption);
// Translated text, pen at x, baseline at y + 11; jface when the translation
// has a rune at or above U+3000.
void label(int x, int y, std::string_view text, RGBA c, Face& f);
// Push button 23 px high, text translated, centred and cut with "…".
void btn(int x, int y, int w, std::string_view text, bool on, std::function<void()> f);

// The same button showing its text as it is: a name a person gave, which
// is never translated.
void nameButton(int x, int y, int w, std::string_view text, bool on, std::function<void()> f);

// Labelled integer slider with the track at the right end of the row; needs
// lo < hi. A press on a document field (current layer opacity, base opacity,
// animation delay) takes one undo checkpoint and each move marks the project
// changed.
void slider(int x, int y, int w, std::string_view label, int& value, int lo, int hi);
void slider(int x, int y, int w, std::string_view label, int64_t& value, int64_t lo, int64_t hi);
// The knob offset 0..76 of a value and the value for cursor x (track left t).
int knobOffset(int64_t value, int64_t lo, int64_t hi);
int64_t slideValue(int c, int t, int64_t lo, int64_t hi);

// Check box; the press toggles the flag.
void chk(int x, int y, int w, std::string_view label, bool& flag);
// 12 x 12 tool glyph for tool n (0..9); other n draw nothing.
void icon(int x, int y, int n);
// The text (at most its first 120 runes) cut from the end until it fits w
// pixels in normal; no ellipsis, no translation.
std::string shortText(std::string_view text, int w);
// A title bar's caption of two parts as they are shown that fits w pixels in
// bold: "first   /   second", else "first / second", else alone (the second
// part as it is shown by itself), else alone cut to fit. Drawn with nameBar.
std::string twoPartTitle(std::string_view first, std::string_view second, std::string_view alone, int w);
// The text (already translated) cut from the end until it fits w pixels in
// the face it is drawn with (normal, or jface for Japanese); no ellipsis.
std::string fitText(std::string_view text, int w);
// Centred dialog frame with a "Cerrar" button that closes the popup and
// cancels a hotkey capture; returns where the content starts.
Pt dialogBox(std::string_view title, int w, int h);
// Appends a Hit for (x, y)-(x + w, y + h), normalised.
void hit(int x, int y, int w, int h, std::function<void()> f);

// The face text is drawn with: jface (made on first need) when the text has a
// rune at or above U+3000, else f.
Face& faceFor(std::string_view text, Face& f);

}  // namespace tarn
