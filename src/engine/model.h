#pragma once
// The records of a drawing: pen samples, fill runs, layer placement, brush
// definitions, strokes, pages and sketchbooks. Field names are the JSON keys
// of the project file and appear in declaration order.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "codec/bytes.h"
#include "codec/image.h"
#include "engine/slice.h"

namespace tarn {

inline constexpr int kSlots = 256;
inline constexpr int kFrames = 4;

struct P {
  double X = 0, Y = 0, V = 0;
  bool operator==(const P&) const = default;
};

struct Run {
  int64_t X = 0, Y = 0, End = 0;
  bool operator==(const Run&) const = default;
};

struct Point {
  int64_t X = 0, Y = 0;
  bool operator==(const Point&) const = default;
};

struct Placement {
  int64_t X = 0, Y = 0, Scale = 0;
  bool operator==(const Placement&) const = default;
  bool identity() const { return X == 0 && Y == 0 && (Scale == 0 || Scale == 100); }
};

struct Nib {
  std::string Name;
  int64_t Style = 0;
  int64_t Width = 0;
  int64_t Flow = 0;
  int64_t Grain = 0;
  int64_t Spacing = 0;
  int64_t Rotation = 0;
  int64_t Flat = 0;
  int64_t Velocity = 0;
  int64_t Tilt = 0;
  int64_t PressureWidth = 0;
  int64_t PressureFlow = 0;
  int64_t Tooth = 0;
  int64_t Mid = 0;
  RGBA Pigment;
  Bytes Tip;  // omitted when empty; empty or 64 x 64 alpha
  bool operator==(const Nib&) const = default;
};

// True for an absent nib, otherwise when every field lies in its range.
bool valid(const std::optional<Nib>& n);

struct Stroke {
  bool handDrawn = false;                 // not stored
  std::optional<tarn::Nib> Nib;           // omitted when empty
  int64_t Lean = 0;                       // omitted when empty
  bool Symmetric = false;                 // omitted when empty
  Bytes Restrict;                         // omitted when empty
  MaskRef stencil;                        // not stored: decoded Restrict
  std::string Caption;                    // omitted when empty
  int64_t Pt = 0;                         // omitted when empty
  Point Anchor;
  Slice<Bytes> Variants;                  // omitted when empty
  Bytes Raster;                           // omitted when empty
  int64_t Brush = 0;
  bool Lock = false;
  Slice<Run> Runs;
  RGBA Ink;
  int64_t Layer = 0;
  int64_t Size = 0;
  int64_t Wiggle = 0;
  int64_t Rough = 0;
  int64_t Mode = 0;
  int64_t Seed = 0;
  bool Erase = false;
  Slice<P> Points;

  // Deep comparison of the stored fields (handDrawn and the stencil aside).
  bool operator==(const Stroke& o) const;
};

enum class StrokeKind { text, frameSet, raster, fill, pen };
StrokeKind kindOf(const Stroke& s);

template <class T>
using SlotArray = std::array<T, kSlots>;

struct Doc {
  Bytes Selected;                // omitted when empty
  int64_t UndoTail = 0;
  SlotArray<Bytes> Mask;
  std::string Section;
  bool Spread = false;
  SlotArray<bool> Folded{};
  int64_t ExtraFx = 0;
  SlotArray<Placement> Place{};
  SlotArray<int64_t> Mix{};
  SlotArray<bool> Clip{};
  SlotArray<bool> Protect{};
  SlotArray<bool> Blink{};
  SlotArray<RGBA> Alt{};
  std::string Title;
  std::string Note;
  std::string Date;
  bool Star = false;
  Slice<RGBA> Palette;
  int64_t Fx = 0;
  int64_t PaperType = 0;
  int64_t Seconds = 0;
  SlotArray<bool> Still{};
  SlotArray<bool> Skip{};
  SlotArray<std::string> Group;
  Bytes Thumb;
  int64_t Count = 0;
  SlotArray<std::string> Names;
  SlotArray<int64_t> Opacity{};
  SlotArray<int64_t> Order{};
  int64_t BaseOpacity = 0;
  int64_t W = 0;
  int64_t H = 0;
  int64_t Delay = 0;
  RGBA Paper;
  SlotArray<bool> Hidden{};
  Slice<Stroke> Strokes;
  Bytes Base;

  bool operator==(const Doc&) const = default;
};

struct Book {
  Bytes Back;
  int64_t Binding = 0;
  Bytes Jacket;
  Doc page;  // embedded: its fields are members of the Book object itself
  Slice<Doc> Pages;
  int64_t Index = 0;
  bool Notebook = false;
  std::string Name;
};

// One undo snapshot: the page, the current layer slot and the decoded base.
struct State {
  Doc D;
  int64_t L = 0;
  ConstImageRef B;
};

// The layer limit of a W x H canvas.
int maxLayers(int64_t w, int64_t h);

}  // namespace tarn
