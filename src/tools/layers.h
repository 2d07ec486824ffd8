#pragma once
// The layer stack of the current page: adding, deleting, reordering and
// merging layers, and the per-layer commands of the Layer and Edit menus.
// Every change takes one checkpoint before its first change (refusals take
// none, and report in engine.message) and leaves the frame images equal to a
// replay of the strokes.
#include <functional>
#include <string>
#include <vector>

#include "codec/image.h"
#include "engine/model.h"

namespace tarn {

// What the layers panel and the folders dialog show from where.
struct LayerListState {
  int scroll = 0;       // first row shown in the layers list
  int folderStart = 0;  // first row of the folders dialog's list
};
extern LayerListState layerList;
void resetLayerList();

// Index of the current layer in the stack, 0 when it is not in it.
int position();

// "add", "del", "up" or "dn" on the current layer.
void manage(const std::string& op);
// Merges the current layer into the one below as one raster stroke; the
// page looks the same before and after (the lower mask goes into the pixels).
void alphaMerge();
// "duplicate" (carbon false) and "carbon": a copy of the current layer
// above it; the carbon copy is re-inked and moved by (3, 3).
void duplicateLayer(bool carbon);

// A new stroke list holding the same strokes, free to be edited (the old
// list may be shared by a snapshot, so it is never edited).
Slice<Stroke> ownCopy(const Slice<Stroke>& list);

// Applies f to every stroke of the current layer: checkpoint, a new stroke
// list, f on each stroke of the layer, rebuild.
void change(const std::function<void(Stroke&)>& f);
void tintLayer();    // "tint": every non-eraser stroke takes the current ink
void wiggleLayer();  // "wiglayer": every non-eraser stroke takes engine.wig
void emptyLayer();   // "empty": removes every stroke of the layer
void toggleStill();  // "still"
void toggleSkip();   // "skip"
void toggleBlink();  // "blink": also sets the blink colour to the current ink
void selectUnder();  // "under": the layer below the top one becomes current
void toggleGroup();  // "toggleGroup": shows or hides the current layer's group
// "lastink" (ink true) and "lastsize": the last stroke of the current layer
// takes the current ink or brush size.
void lastStroke(bool ink);

// Accepted texts of the naming prompts.
void renameLayer(const std::string& text);  // an empty text keeps the name
void setGroup(const std::string& text);     // an empty text leaves every folder

// The layer properties popup's actions.
void setBlendMode(int m);
void toggleClip();
void toggleLock();

// Folder paths of the stack's layers, every parent included, in byte order.
std::vector<std::string> folderList();
// True when the slot's Group is the folder or lies below it.
bool inFolder(int64_t slot, const std::string& folder);
// The folders dialog's actions.
void assignFolder(const std::string& text);  // "/" trimmed from both ends
void leaveFolder();
void folderVisibility(const std::string& folder);
void folderLock(const std::string& folder);

// A new stroke list without the strokes of slot l: the old list may be
// shared by a snapshot, so it is never edited.
Slice<Stroke> strokesWithout(const Slice<Stroke>& list, int64_t l);

// A raster stroke of a page-sized image for a slot (PNG, Size 1).
Stroke rasterStroke(const Image& im, int64_t slot);

}  // namespace tarn
