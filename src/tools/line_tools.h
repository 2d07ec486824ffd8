#pragma once
// The line tools: they edit the recorded strokes of the current layer as
// lines (point lists in layer pixels), then rebuild the layer from its
// strokes. Parameters along a stroke are reals: the integer part is the
// index of a segment's first point, the fraction the position along it.
#include <cstddef>
#include <optional>
#include <vector>

#include "engine/model.h"

namespace tarn {

// The parameter along a->b where the segments a->b and c->d meet, ends
// included; none when they do not meet or are parallel.
std::optional<double> crossing(const P& a, const P& b, const P& c, const P& d);

// The parameters along s where s crosses t: for each segment of s in order,
// the crossings with t's segments in order. Only segment pairs whose boxes
// meet are tested, which gives the same list as testing every pair.
std::vector<double> ix(const Slice<P>& s, const Slice<P>& t);

// A press of tool 19, 21, 22 or 24 at layer point (x, y) (for tool 21 the
// canvas point); true when the tool takes presses, hit or not.
bool special(double x, double y);

// Tool 19: removes stroke j.
void eraseStroke(size_t j);
// Tool 22: cuts stroke j at the crossings nearest to parameter v on either side.
void trim(size_t j, double v);
// The strokes that replace stroke j in that cut (the piece before the
// crossings and the piece after, where they exist); none without crossings.
std::optional<std::vector<Stroke>> trimmed(size_t j, double v);
// Tool 24: re-inks stroke j and every stroke connected to it by crossings.
void connected(size_t j);
// Tool 21: every stroke whose ink is c takes the current ink.
void replaceInk(RGBA c);

// The release of a drawn stroke of tool 20 (the flat lasso) or 23 (the line
// repair); other tools are left alone.
void lineRelease();
// Tool 20: the last stroke's outline becomes fill runs (even-odd).
void area();
// Tool 23: the last stroke is spliced into the stroke whose line both its
// ends touch.
void repair();

}  // namespace tarn
