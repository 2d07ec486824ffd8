#pragma once
// Book crafts that need no interface: the tape and torn-edge pictures laid
// on a page, and the pages of the calendar in date order.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "codec/image.h"
#include "engine/model.h"

namespace tarn {

// A strip of tape across the middle of a w x h page in the ink at half
// opacity, with ragged cut ends.
Image tapePicture(int w, int h, RGBA ink);
// A torn paper edge along the bottom of a w x h page, about 5 % high.
Image tornEdgePicture(int w, int h, RGBA ink);

// A date written day/month/year ("31/12/2025") as a sortable number
// (year, month, day); none when it cannot be read.
std::optional<int64_t> dayNumber(const std::string& date);
// The indexes of the pages (only the starred ones when asked) ordered by
// date, newest first; pages of one date keep book order and unreadable
// dates come last.
std::vector<int64_t> calendarOrder(const Slice<Doc>& pages, bool starredOnly);

}  // namespace tarn
