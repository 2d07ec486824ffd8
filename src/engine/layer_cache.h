#pragma once
// Cached layer images at earlier stroke prefixes, so that undo, redo, page
// turns and the straight-line preview replay only what changed.
//
// A key names a state of the page's strokes: the first n strokes of a
// stroke list on a W x H page. Lists are shared between snapshots and never
// changed below a sharer's length, so "the same list, at most this long"
// proves cheaply that a slot's strokes are the same; different lists are
// compared stroke by stroke. The key also holds a copy of its last stroke,
// which notices the one stroke that does change in place (the one being
// drawn).
//
// Each slot knows what its frame images are a replay of (`shown`), and the
// images it was said of, so a replaced or cleared image is never mistaken
// for one. Images about to be dropped are kept in the cache (moved, not
// copied); a slot about to be drawn on is copied in first, once per edit.
// Replays also leave keyframes behind: a slot's images at intervals along
// its strokes, kept as shared tiles (engine/tiles.h), so that any earlier
// state is rebuilt from the nearest keyframe below it.
//
// The cache holds at most `budget` bytes of pixels (256 MiB by default), of
// which keyframes take at most three quarters; whole images are dropped
// before keyframes, each kind the one used longest ago first.
#include <array>
#include <cstddef>
#include <memory>
#include <vector>

#include "engine/engine_state.h"
#include "engine/tiles.h"

namespace tarn {

// The strokes of one slot, by index into a stroke list, ascending.
using SlotStrokes = std::vector<uint32_t>;

struct PageKey {
  Slice<Stroke> strokes;  // the prefix, as its own list view
  Stroke last;            // copy of strokes' last element
  int64_t W = 0, H = 0;
  // Each slot's strokes, made on first need (comparing with another list).
  mutable std::vector<SlotStrokes> bySlot;
};
using KeyRef = std::shared_ptr<const PageKey>;

struct CacheEntry {
  KeyRef key;
  int slot = 0;
  std::array<ConstImageRef, kFrames> frames{};  // whole images, or
  std::array<TileGridRef, kFrames> grids{};     // a keyframe's tiles
  bool keyframe = false;
  size_t bytes = 0;  // whole images only: tiles are counted as they live
  uint64_t used = 0;  // when last stored or used
};

struct LayerCacheState {
  std::vector<CacheEntry> entries;
  size_t bytes = 0;
  size_t budget = size_t(256) << 20;
  uint64_t clock = 0;
  std::array<KeyRef, kSlots> shown{};  // what each slot's images replay, or none
  // ... and the images that was said of (weak: a dropped image's place is
  // never taken by a new one while it is watched).
  std::array<std::array<std::weak_ptr<Image>, kFrames>, kSlots> shownImages{};
  std::array<uint8_t, kSlots> shownPresent{};  // which of them existed (bit f)
  KeyRef lastKey;  // reused while the page's strokes stay the same
  // Images of dropped entries that no one else held, kept for the next
  // rebuild to write into: a fresh image costs its page faults and zeroing.
  std::vector<ImageRef> spares;
};

extern LayerCacheState layerCache;
void resetLayerCache();
// Sets the budget in bytes, dropping entries until the cache fits.
void setCacheBudget(size_t bytes);

// The frame images now show a replay of the whole page (the program's rule
// between edits); called before every edit and before an undo or redo.
void markShown();
// Slot l is about to be drawn on: its images are kept first when they are
// a known replay, and stop being one.
void touchSlot(int64_t l);
// Slot l's images are about to be replaced: they go to the cache when they
// are a known replay.
void retireSlot(int64_t l);
// Slot l now holds frames that are a replay of the current page.
void settleSlot(int64_t l);

// Keeps slot l's images after the first n strokes of engine.doc as a
// keyframe (absent frames have no grid). The budget is applied by
// trimCache(), once the caller holds no other reference to the tiles.
void keepKeyframe(size_t n, int l, std::array<TileGridRef, kFrames> grids);
void trimCache();
// An image of w x h whose pixels the caller overwrites, every one of them;
// and an image no one needs any more, kept for that when no one else holds it.
ImageRef imageToFill(int w, int h);
void recycle(ImageRef im);
// A kept image of w x h, or none.
ImageRef takeSpare(int w, int h);
// Bytes the cache holds: whole images and live tiles.
size_t cacheBytes();
// Keyframe spacing, in strokes of one slot, for a slot of n strokes: a power
// of two, so that passes over the same strokes keep the same keyframes.
size_t keyframeSpacing(size_t n);
// At most this many keyframes are made by one replay of a page whose frame
// image takes pageBytes: the latest ones, as many as the budget can hold.
size_t keyframesPerReplay(size_t pageBytes);

// How many of `strokes` (slot l of engine.doc) a key's slot l replays, or
// -1 when its strokes of slot l are not the first of them.
// agreed: how many first strokes of the key's list, when it is another list
// than the page's, are known to equal the page's.
long long covered(const PageKey& k, int l, const SlotStrokes& strokes, size_t agreed = 0);
// True when slot l's images already replay exactly `strokes`.
bool shownIs(int l, const SlotStrokes& strokes);
// How many first strokes each list of a cached key other than the page's
// holds in common with the page: found once for all the keys on it (a
// stroke appended to a page whose list was cut moves the whole list to new
// storage), and once for every slot a rebuild takes.
using ListAgreements = std::vector<std::pair<const void*, size_t>>;
ListAgreements listAgreements();
// The cached entry for slot l that replays the longest first part of
// `strokes`, with that length; none when no entry does.
const CacheEntry* bestBase(int l, const SlotStrokes& strokes, const ListAgreements& agreed, size_t& count);

}  // namespace tarn
