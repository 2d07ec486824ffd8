#pragma once
// The colour menu's palette tools: a palette from the base image, drawn ink
// taken out of a scanned base image, the factory palette, the secondary ink
// and the reduction of the page's inks to a few tones.
#include <string>

namespace tarn {

// "pickpal", "extract", "defaultpal", "swap", "secondary" and "reduce<n>";
// true when the id was one of them.
bool colourCommand(const std::string& id);

// The 20 most frequent colours of the base image, cut to 4 bits a channel,
// become the first palette entries (palette only: no undo step).
void photoPalette();
// The base image becomes the current ink wherever it is dark, transparent
// where it is white paper (one undo step).
void extractInk();
// The inks of the page's strokes reduced to the n most used ones, each ink
// moved to the nearest survivor (one undo step when something changes).
void quant(int n);

}  // namespace tarn
