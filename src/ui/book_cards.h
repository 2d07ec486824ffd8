#pragma once
// The drawing pieces of the book's views: cards, binding designs, the
// full-window backdrop and centred text.
#include <string_view>

#include "codec/bytes.h"
#include "codec/image.h"
#include "engine/model.h"
#include "engine/selection_state.h"

namespace tarn {

inline constexpr const char* kBindings[4] = {"Cosido", "Espiral", "Grapas", "Tapa dura"};

// The backdrop of the book browser and the shelf: the dotted field, the
// top bar titled "Tarn Paint   /   " s with "Volver    Esc", sub in navy,
// and the bottom bar.
void bookBackdrop(std::string_view s, std::string_view sub);
// A headline (21 px bold, white) centred across the window at y.
void centered(int y, std::string_view s);
// The same text as it is, untranslated (a name).
void centeredHeadline(int y, std::string_view s);
// Untranslated normal text centred across the window, or across (x, x + w).
void centeredText(int y, std::string_view s, RGBA c);
void centeredIn(int x, int w, int y, std::string_view s, RGBA c);
// One page card (isBook false) or book card in r: shadow, page edges,
// frame, the picture of data (a PNG thumbnail or cover, maybe empty) in
// the proportions of d (a zero record takes the picture whole), and the
// spine or binding edge.
void card(IRect r, const Bytes& data, bool isBook, const Doc& d);
// The book's binding design drawn on the card in r.
void bindingArt(IRect r);
// A thumbnail or cover scaled (bilinear) over the screen rectangle r.
void picture(const Bytes& data, IRect r);
// A premultiplied image laid over the screen at (x, y).
void overScreen(const Image& im, int x, int y);
// Drops the decoded and scaled card pictures.
void resetCardCache();

}  // namespace tarn
