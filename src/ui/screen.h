#pragma once
// The main screen's parts, below renderUI: the view geometry, the canvas
// drawing with its cache, the panels and the start screen.
#include <string>
#include <string_view>

#include "codec/image.h"
#include "engine/model.h"
#include "engine/selection_state.h"
#include "ui/font.h"
#include "ui/studio.h"

namespace tarn {

struct ViewSize {
  int w = 0, h = 0;
  bool operator==(const ViewSize&) const = default;
};

// The view angle in radians: 90 degrees per quarter turn plus the free angle.
double viewTheta();
// Size of the rotated page's bounding box.
ViewSize sizeView();
// The page image turned into view orientation: the page itself when the
// view is straight, else an image of sizeView() (kept in the screen state).
const Image& view(const Image& page);
// From view-image coordinates to page coordinates (V is 0).
P inverse(double x, double y);
// Draws the canvas into window rectangle r, from the cache when nothing changed.
void drawView(IRect r);
// Brings screen.composite up to date.
void composeView();
// Scales the view image into window rectangle r, replacing the pixels.
void scalePreview(const Image& im, IRect r);

// One floating panel and its widgets; i is its index in screen.panels.
void panel(int i);
// The status line at the bottom of the window (no hits).
void statusLine();
void drawIntro();

// The current tool's name (the stationery pen's when one is active), Spanish.
std::string toolName();
// The first status field, translated.
std::string statusText();
// Text drawn as it is, without translation (user texts, composed labels).
void plainText(int x, int y, std::string_view text, RGBA c, Face& f);

// The scale of a fitted view for the given client size.
double fitScale(ViewSize v, int sw, int sh, bool hidden);

}  // namespace tarn
