// The JSON form of pages and sketchbooks: every stored field under its own
// name, in declaration order, with the omitted-when-empty fields left out
// when empty; and the reader that takes the same files back.
#include <charconv>

#include "project/json_reader.h"
#include "project/json_writer.h"
#include "project/nib_json.h"
#include "project/project_json.h"

namespace tarn {

namespace {

// ---- writing ----

void writeRGBA(JsonWriter& w, RGBA c) {
  w.sep();
  // The longest text is {"R":255,"G":255,"B":255,"A":255}, 33 bytes, so one request for 40 covers
  // the whole colour and o can advance without further checks.
  char* o = w.room(40);
  // The opening brace or the comma is part of k, which makes each prefix exactly 5 bytes long; a
  // uint8_t then needs at most 3 digits.
  auto field = [&](const char* k, uint8_t v) {
    std::memcpy(o, k, 5);
    o = std::to_chars(o + 5, o + 8, v).ptr;
  };
  field("{\"R\":", c.R);
  field(",\"G\":", c.G);
  field(",\"B\":", c.B);
  field(",\"A\":", c.A);
  *o++ = '}';
  w.done(o);
}

void writePlacement(JsonWriter& w, const Placement& pl) {
  w.beginObject();
  w.key("X"), w.integer(pl.X);
  w.key("Y"), w.integer(pl.Y);
  w.key("Scale"), w.integer(pl.Scale);
  w.endObject();
}

// Writes the whole slot array, also the slots beyond the page's Count, so the position in the JSON
// array is the slot number. The callback must write exactly one value per call, because the commas
// come from the writer's sep().
template <class T, class F>
void writeSlots(JsonWriter& w, std::string_view k, const SlotArray<T>& a, F each) {
  w.key(k);
  w.beginArray();
  for (const T& x : a) each(x);
  w.endArray();
}

void writeBoolSlots(JsonWriter& w, std::string_view k, const SlotArray<bool>& a) {
  writeSlots(w, k, a, [&](bool b) { w.boolean(b); });
}
void writeIntSlots(JsonWriter& w, std::string_view k, const SlotArray<int64_t>& a) {
  writeSlots(w, k, a, [&](int64_t v) { w.integer(v); });
}
void writeTextSlots(JsonWriter& w, std::string_view k, const SlotArray<std::string>& a) {
  writeSlots(w, k, a, [&](const std::string& s) { w.string(s); });
}

// The hot path of big projects: one {"X":..,"Y":..,"V":..} per pen sample.
void writePoints(JsonWriter& w, const Slice<P>& pts) {
  // Does by hand what key() and number() would do, with one room() request per sample instead of
  // one per member. A null list becomes null, an empty one becomes [].
  w.sep();
  if (pts.isNull()) {
    w.raw("null");
    return;
  }
  w.put('[');
  bool first = true;
  for (const P& p : pts) {
    // Three floats of at most 32 bytes each, plus at most 17 bytes of fixed text: the comma, three
    // 5-byte prefixes and the closing brace. A longer member name or a fourth member needs a
    // larger request, since the memcpy calls below check nothing.
    char* o = w.room(3 * 32 + 24);
    if (!first) *o++ = ',';
    first = false;
    std::memcpy(o, "{\"X\":", 5);
    o = formatFloat(o + 5, p.X);
    std::memcpy(o, ",\"Y\":", 5);
    o = formatFloat(o + 5, p.Y);
    std::memcpy(o, ",\"V\":", 5);
    o = formatFloat(o + 5, p.V);
    *o++ = '}';
    w.done(o);
  }
  w.put(']');
  // The brackets were written with put, which does not touch first; this is the state endArray
  // would leave, so that the next key gets its comma.
  w.first = false;
}

void writeRuns(JsonWriter& w, const Slice<Run>& runs) {
  // Null and empty stay distinct in the text: null for the one, [] for the other.
  if (runs.isNull()) return w.null();
  w.beginArray();
  for (const Run& r : runs) {
    w.beginObject();
    w.key("X"), w.integer(r.X);
    w.key("Y"), w.integer(r.Y);
    w.key("End"), w.integer(r.End);
    w.endObject();
  }
  w.endArray();
}

}  // namespace

// The members are written even when they are zero, except Tip, which is left out when empty. The
// names must be spelled as in kNibFields, or readNib skips them as unknown.
void writeNib(JsonWriter& w, const Nib& n) {
  w.beginObject();
  w.key("Name"), w.string(n.Name);
  w.key("Style"), w.integer(n.Style);
  w.key("Width"), w.integer(n.Width);
  w.key("Flow"), w.integer(n.Flow);
  w.key("Grain"), w.integer(n.Grain);
  w.key("Spacing"), w.integer(n.Spacing);
  w.key("Rotation"), w.integer(n.Rotation);
  w.key("Flat"), w.integer(n.Flat);
  w.key("Velocity"), w.integer(n.Velocity);
  w.key("Tilt"), w.integer(n.Tilt);
  w.key("PressureWidth"), w.integer(n.PressureWidth);
  w.key("PressureFlow"), w.integer(n.PressureFlow);
  w.key("Tooth"), w.integer(n.Tooth);
  w.key("Mid"), w.integer(n.Mid);
  w.key("Pigment"), writeRGBA(w, n.Pigment);
  if (!n.Tip.empty()) w.key("Tip"), w.bytes(n.Tip);
  w.endObject();
}

namespace {

// Members behind an if are left out at zero, false or empty, and readStroke then leaves them as
// they are in a newly made Stroke. The members without a condition are written whatever they hold.
void writeStroke(JsonWriter& w, const Stroke& s) {
  w.beginObject();
  if (s.Nib) w.key("Nib"), writeNib(w, *s.Nib);
  if (s.Lean) w.key("Lean"), w.integer(s.Lean);
  if (s.Symmetric) w.key("Symmetric"), w.boolean(true);
  if (!s.Restrict.empty()) w.key("Restrict"), w.bytes(s.Restrict);
  if (!s.Caption.empty()) w.key("Caption"), w.string(s.Caption);
  if (s.Pt) w.key("Pt"), w.integer(s.Pt);
  w.key("Anchor");
  w.beginObject();
  w.key("X"), w.integer(s.Anchor.X);
  w.key("Y"), w.integer(s.Anchor.Y);
  w.endObject();
  if (!s.Variants.empty()) {
    w.key("Variants");
    w.beginArray();
    // An empty variant still takes its place in the array, so the ones after it keep their index.
    for (const Bytes& v : s.Variants) w.bytes(v);
    w.endArray();
  }
  if (!s.Raster.empty()) w.key("Raster"), w.bytes(s.Raster);
  w.key("Brush"), w.integer(s.Brush);
  w.key("Lock"), w.boolean(s.Lock);
  w.key("Runs"), writeRuns(w, s.Runs);
  w.key("Ink"), writeRGBA(w, s.Ink);
  w.key("Layer"), w.integer(s.Layer);
  w.key("Size"), w.integer(s.Size);
  w.key("Wiggle"), w.integer(s.Wiggle);
  w.key("Rough"), w.integer(s.Rough);
  w.key("Mode"), w.integer(s.Mode);
  w.key("Seed"), w.integer(s.Seed);
  w.key("Erase"), w.boolean(s.Erase);
  w.key("Points"), writePoints(w, s.Points);
  w.endObject();
}

// The members of a Doc object, without the braces (a Book embeds them).
void writeDocFields(JsonWriter& w, const Doc& d) {
  // The one member here that is left out when empty. Whether a comma precedes whichever key comes
  // first is decided by the writer's first flag, which is why the same code works right after an
  // opening brace and in the middle of a book.
  if (!d.Selected.empty()) w.key("Selected"), w.bytes(d.Selected);
  w.key("UndoTail"), w.integer(d.UndoTail);
  writeSlots(w, "Mask", d.Mask, [&](const Bytes& b) { w.bytes(b); });
  w.key("Section"), w.string(d.Section);
  w.key("Spread"), w.boolean(d.Spread);
  writeBoolSlots(w, "Folded", d.Folded);
  w.key("ExtraFx"), w.integer(d.ExtraFx);
  writeSlots(w, "Place", d.Place, [&](const Placement& p) { writePlacement(w, p); });
  writeIntSlots(w, "Mix", d.Mix);
  writeBoolSlots(w, "Clip", d.Clip);
  writeBoolSlots(w, "Protect", d.Protect);
  writeBoolSlots(w, "Blink", d.Blink);
  writeSlots(w, "Alt", d.Alt, [&](RGBA c) { writeRGBA(w, c); });
  w.key("Title"), w.string(d.Title);
  w.key("Note"), w.string(d.Note);
  w.key("Date"), w.string(d.Date);
  w.key("Star"), w.boolean(d.Star);
  w.key("Palette");
  if (d.Palette.isNull()) {
    w.null();
  } else {
    w.beginArray();
    for (RGBA c : d.Palette) writeRGBA(w, c);
    w.endArray();
  }
  w.key("Fx"), w.integer(d.Fx);
  w.key("PaperType"), w.integer(d.PaperType);
  w.key("Seconds"), w.integer(d.Seconds);
  writeBoolSlots(w, "Still", d.Still);
  writeBoolSlots(w, "Skip", d.Skip);
  writeTextSlots(w, "Group", d.Group);
  w.key("Thumb"), w.bytes(d.Thumb);
  w.key("Count"), w.integer(d.Count);
  writeTextSlots(w, "Names", d.Names);
  writeIntSlots(w, "Opacity", d.Opacity);
  writeIntSlots(w, "Order", d.Order);
  w.key("BaseOpacity"), w.integer(d.BaseOpacity);
  w.key("W"), w.integer(d.W);
  w.key("H"), w.integer(d.H);
  w.key("Delay"), w.integer(d.Delay);
  w.key("Paper"), writeRGBA(w, d.Paper);
  writeBoolSlots(w, "Hidden", d.Hidden);
  w.key("Strokes");
  // As with Palette above, a null list is written as null and an empty one as [].
  if (d.Strokes.isNull()) {
    w.null();
  } else {
    w.beginArray();
    for (const Stroke& s : d.Strokes) writeStroke(w, s);
    w.endArray();
  }
  w.key("Base"), w.bytes(d.Base);
}

void writeDoc(JsonWriter& w, const Doc& d) {
  w.beginObject();
  writeDocFields(w, d);
  w.endObject();
}

// A close guess of the output size, so that the buffer rarely grows.
size_t estimate(const Bytes& b) { return b.size() / 3 * 4 + 8; }
// Byte strings count at their base64 size: 300 bytes give 300 / 3 * 4 + 8 = 408, where the 8
// leaves room for the quotes and a padded last group. A stroke with 100 points and nothing else
// counts 320 + 8 + 8 + 7200 = 7536. Page texts such as Title and Note are not counted one by one;
// a guess that is too low only costs a grow() in the writer.
size_t estimate(const Doc& d) {
  size_t n = 48 * 1024 + estimate(d.Selected) + estimate(d.Thumb) + estimate(d.Base);
  for (const Bytes& m : d.Mask) n += estimate(m);
  for (const Stroke& s : d.Strokes) {
    n += 320 + s.Caption.size() + estimate(s.Restrict) + estimate(s.Raster) + s.Runs.size() * 40 + s.Points.size() * 72;
    for (const Bytes& v : s.Variants) n += estimate(v);
  }
  return n;
}

// ---- reading ----

using json::Element;
namespace dom = simdjson::dom;

// simdjson's get returns an error code that is zero on success, hence the negation: true means
// that o can be used.
bool readObject(Element e, dom::object& o) { return !e.get_object().get(o); }
bool readArray(Element e, dom::array& a) { return !e.get_array().get(a); }

// Reads an array into the fixed slots. A null leaves them as they were, while a short array resets
// the rest: ["a","b"] fills slots 0 and 1 and empties those after them. When an element fails, the
// slots before it have already been overwritten, so the caller has to drop the whole object.
template <class T, class F>
bool readSlots(Element e, SlotArray<T>& a, F read) {
  if (e.is_null()) return true;
  dom::array arr;
  if (!readArray(e, arr)) return false;
  size_t i = 0;
  for (Element x : arr) {
    if (i == a.size()) break;  // extra elements are ignored
    if (!read(x, a[i])) return false;
    i++;
  }
  for (; i < a.size(); i++) a[i] = T{};
  return true;
}

// Unlike readSlots, a null here replaces the list with an empty one. The elements go into a
// separate vector that is handed to s at the end, so a failing element leaves s unchanged.
template <class T, class F>
bool readList(Element e, Slice<T>& s, F read) {
  if (e.is_null()) {
    s = Slice<T>();
    return true;
  }
  dom::array arr;
  if (!readArray(e, arr)) return false;
  std::vector<T> v(arr.size());
  size_t i = 0;
  for (Element x : arr)
    if (!read(x, v[i++])) return false;
  s = Slice<T>(std::move(v));
  return true;
}

// Keys of one character: X, Y, V and the like, in either case.
char oneLetter(std::string_view k) { return k.size() == 1 ? char(k[0] & ~0x20) : 0; }

// A null sample or a missing member leaves the values p came with. If a member appears twice, the
// later one wins, as each is simply stored when met.
bool readP(Element e, P& p) {
  if (e.is_null()) return true;
  dom::object o;
  if (!readObject(e, o)) return false;
  for (auto f : o) {
    double* dst;
    // oneLetter clears the bit that tells lower case from upper, so 'x' (0x78) arrives as 'X'
    // (0x58). A longer key gives 0 and falls to the default.
    switch (oneLetter(f.key)) {
      case 'X': dst = &p.X; break;
      case 'Y': dst = &p.Y; break;
      case 'V': dst = &p.V; break;
      // Inside the switch, continue moves on to the next member of the loop, so an unknown key is
      // skipped and dst is not used without having been set.
      default: continue;
    }
    if (!json::readFloat(f.value, *dst)) return false;
  }
  return true;
}

// An object of int fields: X and Y, and a third one named `third` when given.
bool readIntsXY(Element e, int64_t& x, int64_t& y, std::string_view third = {}, int64_t* thirdDst = nullptr) {
  if (e.is_null()) return true;
  dom::object o;
  if (!readObject(e, o)) return false;
  for (auto f : o) {
    int64_t* dst;
    char c = oneLetter(f.key);
    // The third name is compared only when the caller passed a destination for it; for readPoint
    // an "End" or "Scale" member is just another unknown key.
    if (c == 'X') dst = &x;
    else if (c == 'Y') dst = &y;
    else if (thirdDst && json::foldEqual(f.key, third)) dst = thirdDst;
    else continue;
    if (!json::readInt(f.value, *dst)) return false;
  }
  return true;
}

// The three readers differ only in the third member. They check types alone; that a run lies
// inside the page and has X below End is tested later, in strokeFieldsValid.
bool readRun(Element e, Run& r) { return readIntsXY(e, r.X, r.Y, "End", &r.End); }
bool readPoint(Element e, Point& p) { return readIntsXY(e, p.X, p.Y); }
bool readPlacement(Element e, Placement& p) { return readIntsXY(e, p.X, p.Y, "Scale", &p.Scale); }

// The position in this table is the number readNib works with: 0 is Name, 1 to 13 are the
// integers, 14 is Pigment and 15 is Tip. Inserting a name means changing the ints array and the
// comparisons there as well.
constexpr std::string_view kNibFields[] = {"Name", "Style", "Width", "Flow", "Grain", "Spacing",
                                           "Rotation", "Flat", "Velocity", "Tilt", "PressureWidth",
                                           "PressureFlow", "Tooth", "Mid", "Pigment", "Tip"};

}  // namespace

bool readNib(Element e, std::optional<Nib>& out) {
  if (e.is_null()) {
    out.reset();
    return true;
  }
  dom::object o;
  if (!readObject(e, o)) return false;
  Nib& n = out ? *out : out.emplace();
  int64_t* ints[] = {nullptr, &n.Style, &n.Width, &n.Flow, &n.Grain, &n.Spacing, &n.Rotation, &n.Flat,
                     &n.Velocity, &n.Tilt, &n.PressureWidth, &n.PressureFlow, &n.Tooth, &n.Mid};
  int hint = 0;
  for (auto f : o) {
    int i = json::matchField(f.key, kNibFields, hint);
    bool ok = true;
    if (i < 0) continue;
    if (i == 0) ok = json::readString(f.value, n.Name);
    else if (i < 14) ok = json::readInt(f.value, *ints[i]);
    else if (i == 14) ok = json::readRGBA(f.value, n.Pigment);
    else ok = json::readBytes(f.value, n.Tip);
    if (!ok) return false;
  }
  // An empty tip is no tip: it is written by leaving "Tip" out.
  if (n.Tip.empty()) n.Tip = Bytes();
  return true;
}

namespace {

// The enumerators must stand in the same order as the names in kStrokeFields, because matchField's
// index is used directly as the case label: "Ink" is entry 12 in the table and sInk is 12. A new
// field goes at the same place in both.
enum StrokeField {
  sNib, sLean, sSymmetric, sRestrict, sCaption, sPt, sAnchor, sVariants, sRaster, sBrush, sLock,
  sRuns, sInk, sLayer, sSize, sWiggle, sRough, sMode, sSeed, sErase, sPoints,
};
constexpr std::string_view kStrokeFields[] = {
    "Nib", "Lean", "Symmetric", "Restrict", "Caption", "Pt", "Anchor", "Variants", "Raster", "Brush", "Lock",
    "Runs", "Ink", "Layer", "Size", "Wiggle", "Rough", "Mode", "Seed", "Erase", "Points"};

// Checks the types of the values, not whether they make sense together: a Size out of range or a
// Layer that is not in the stack is refused by validate, which load runs on each page before
// making it current. A null element passes and leaves s as it came.
bool readStroke(Element e, Stroke& s) {
  if (e.is_null()) return true;
  dom::object o;
  if (!readObject(e, o)) return false;
  int hint = 0;
  for (auto f : o) {
    Element v = f.value;
    bool ok = true;
    switch (json::matchField(f.key, kStrokeFields, hint)) {
      case sNib: ok = readNib(v, s.Nib); break;
      case sLean: ok = json::readInt(v, s.Lean); break;
      case sSymmetric: ok = json::readBool(v, s.Symmetric); break;
      case sRestrict: ok = json::readBytes(v, s.Restrict); break;
      case sCaption: ok = json::readString(v, s.Caption); break;
      case sPt: ok = json::readInt(v, s.Pt); break;
      case sAnchor: ok = readPoint(v, s.Anchor); break;
      // readBytes serves as the element reader, so the list keeps one entry per array element.
      case sVariants: ok = readList(v, s.Variants, json::readBytes); break;
      case sRaster: ok = json::readBytes(v, s.Raster); break;
      case sBrush: ok = json::readInt(v, s.Brush); break;
      case sLock: ok = json::readBool(v, s.Lock); break;
      case sRuns: ok = readList(v, s.Runs, readRun); break;
      case sInk: ok = json::readRGBA(v, s.Ink); break;
      case sLayer: ok = json::readInt(v, s.Layer); break;
      case sSize: ok = json::readInt(v, s.Size); break;
      case sWiggle: ok = json::readInt(v, s.Wiggle); break;
      case sRough: ok = json::readInt(v, s.Rough); break;
      case sMode: ok = json::readInt(v, s.Mode); break;
      case sSeed: ok = json::readInt(v, s.Seed); break;
      case sErase: ok = json::readBool(v, s.Erase); break;
      case sPoints: ok = readList(v, s.Points, readP); break;
      default: break;
    }
    if (!ok) return false;
  }
  return true;
}

// Tied to kDocFields by position in the same way as StrokeField is to its table. A mismatch would
// not fail to compile; it would send values to the wrong member.
enum DocField {
  dSelected, dUndoTail, dMask, dSection, dSpread, dFolded, dExtraFx, dPlace, dMix, dClip, dProtect,
  dBlink, dAlt, dTitle, dNote, dDate, dStar, dPalette, dFx, dPaperType, dSeconds, dStill, dSkip,
  dGroup, dThumb, dCount, dNames, dOpacity, dOrder, dBaseOpacity, dW, dH, dDelay, dPaper, dHidden,
  dStrokes, dBase,
};
constexpr std::string_view kDocFields[] = {
    "Selected", "UndoTail", "Mask", "Section", "Spread", "Folded", "ExtraFx", "Place", "Mix", "Clip",
    "Protect", "Blink", "Alt", "Title", "Note", "Date", "Star", "Palette", "Fx", "PaperType", "Seconds",
    "Still", "Skip", "Group", "Thumb", "Count", "Names", "Opacity", "Order", "BaseOpacity", "W", "H",
    "Delay", "Paper", "Hidden", "Strokes", "Base"};

// Takes the field number instead of the key because it serves two callers: readDoc for a page in a
// list, and readBook for page members that stand directly in the root object. An unknown field
// counts as success, so it is ignored rather than making the file unreadable.
bool readDocField(Doc& d, int field, Element v) {
  // The lambdas capture v and bind the element reader, so that the cases below name nothing but
  // the slot array.
  auto boolSlots = [&](SlotArray<bool>& a) { return readSlots(v, a, json::readBool); };
  auto intSlots = [&](SlotArray<int64_t>& a) { return readSlots(v, a, json::readInt); };
  auto textSlots = [&](SlotArray<std::string>& a) { return readSlots(v, a, json::readString); };
  switch (field) {
    case dSelected: return json::readBytes(v, d.Selected);
    case dUndoTail: return json::readInt(v, d.UndoTail);
    case dMask: return readSlots(v, d.Mask, json::readBytes);
    case dSection: return json::readString(v, d.Section);
    case dSpread: return json::readBool(v, d.Spread);
    case dFolded: return boolSlots(d.Folded);
    case dExtraFx: return json::readInt(v, d.ExtraFx);
    case dPlace: return readSlots(v, d.Place, readPlacement);
    case dMix: return intSlots(d.Mix);
    case dClip: return boolSlots(d.Clip);
    case dProtect: return boolSlots(d.Protect);
    case dBlink: return boolSlots(d.Blink);
    case dAlt: return readSlots(v, d.Alt, json::readRGBA);
    case dTitle: return json::readString(v, d.Title);
    case dNote: return json::readString(v, d.Note);
    case dDate: return json::readString(v, d.Date);
    case dStar: return json::readBool(v, d.Star);
    case dPalette: return readList(v, d.Palette, json::readRGBA);
    case dFx: return json::readInt(v, d.Fx);
    case dPaperType: return json::readInt(v, d.PaperType);
    case dSeconds: return json::readInt(v, d.Seconds);
    case dStill: return boolSlots(d.Still);
    case dSkip: return boolSlots(d.Skip);
    case dGroup: return textSlots(d.Group);
    case dThumb: return json::readBytes(v, d.Thumb);
    // A Count of 0 has a meaning later: validate takes it as a page without a layer stack and
    // fills in the default layers.
    case dCount: return json::readInt(v, d.Count);
    case dNames: return textSlots(d.Names);
    case dOpacity: return intSlots(d.Opacity);
    // Taken as it stands in the file. validate then checks the first Count entries for range and
    // duplicates and rebuilds the rest, so Order is a permutation only after that.
    case dOrder: return intSlots(d.Order);
    case dBaseOpacity: return json::readInt(v, d.BaseOpacity);
    case dW: return json::readInt(v, d.W);
    case dH: return json::readInt(v, d.H);
    case dDelay: return json::readInt(v, d.Delay);
    case dPaper: return json::readRGBA(v, d.Paper);
    case dHidden: return boolSlots(d.Hidden);
    case dStrokes: return readList(v, d.Strokes, readStroke);
    case dBase: return json::readBytes(v, d.Base);
    default: return true;
  }
}

// One bad member fails the page, and through readList the whole book, so no file is opened with
// some of its pages missing.
bool readDoc(Element e, Doc& d) {
  if (e.is_null()) return true;
  dom::object o;
  if (!readObject(e, o)) return false;
  int hint = 0;
  for (auto f : o)
    if (!readDocField(d, json::matchField(f.key, kDocFields, hint), f.value)) return false;
  return true;
}

// Same order as kBookFields. None of these names occurs in kDocFields ("Name" and "Names" are
// different keys), so a key belongs to the book or to the page, not to both.
enum BookField { bBack, bBinding, bJacket, bPages, bIndex, bNotebook, bName };
constexpr std::string_view kBookFields[] = {"Back", "Binding", "Jacket", "Pages", "Index", "Notebook", "Name"};

// Reads both kinds of file. In a single page's file the members are not book fields, so they land
// in b.page while Pages stays empty, and load then takes b.page as the only page. In a sketchbook
// the pages come from Pages and load does not use b.page.
bool readBook(Element e, Book& b) {
  if (e.is_null()) return true;
  dom::object o;
  if (!readObject(e, o)) return false;
  // One hint for each name table, so that matching in one does not disturb the hint of the other.
  int bookHint = 0, docHint = 0;
  for (auto f : o) {
    Element v = f.value;
    bool ok = true;
    switch (json::matchField(f.key, kBookFields, bookHint)) {
      case bBack: ok = json::readBytes(v, b.Back); break;
      case bBinding: ok = json::readInt(v, b.Binding); break;
      case bJacket: ok = json::readBytes(v, b.Jacket); break;
      case bPages: ok = readList(v, b.Pages, readDoc); break;
      case bIndex: ok = json::readInt(v, b.Index); break;
      case bNotebook: ok = json::readBool(v, b.Notebook); break;
      case bName: ok = json::readString(v, b.Name); break;
      // Any key that is not a book field is tried as a page field; if it is unknown there too,
      // readDocField lets it pass.
      default: ok = readDocField(b.page, json::matchField(f.key, kDocFields, docHint), v);
    }
    if (!ok) return false;
  }
  return true;
}

}  // namespace

// Reserving the estimate first spares big pages repeated copying of the buffer while they are
// written.
ByteVec encodeDoc(const Doc& d) {
  JsonWriter w;
  w.reserve(estimate(d));
  writeDoc(w, d);
  return w.finish();
}

ByteVec encodeBookRecord(const Book& b) {
  JsonWriter w;
  // The 256 stands for the book's own small members; the page embedded in the root is counted like
  // the ones in the list.
  size_t n = estimate(b.page) + estimate(b.Back) + estimate(b.Jacket) + 256;
  for (const Doc& d : b.Pages) n += estimate(d);
  w.reserve(n);
  w.beginObject();
  w.key("Back"), w.bytes(b.Back);
  w.key("Binding"), w.integer(b.Binding);
  w.key("Jacket"), w.bytes(b.Jacket);
  // Written without braces, so the members of b.page stand beside Back and Index in the root
  // object, which is where readBook looks for them.
  writeDocFields(w, b.page);
  w.key("Pages");
  if (b.Pages.isNull()) {
    w.null();
  } else {
    w.beginArray();
    for (const Doc& d : b.Pages) writeDoc(w, d);
    w.endArray();
  }
  w.key("Index"), w.integer(b.Index);
  w.key("Notebook"), w.boolean(b.Notebook);
  w.key("Name"), w.string(b.Name);
  w.endObject();
  return w.finish();
}

// The elements of a simdjson document refer to memory held by the parser, so the parser must stay
// alive and must not parse anything else until readBook is done.
Result<Book> parseBook(std::span<const uint8_t> bytes, simdjson::dom::parser& parser) {
  json::Element root;
  Book b;
  // readBook runs only if the text parsed. After a failure in either step the partly filled b is
  // dropped, and the caller gets the error instead of half a book.
  if (json::parse(parser, bytes, root) || !readBook(root, b)) return fail("Archivo ilegible");
  return b;
}

// A parser of its own, so that its large buffers go away with it.
Result<Book> parseBook(std::span<const uint8_t> bytes) {
  simdjson::dom::parser parser;
  return parseBook(bytes, parser);
}

}  // namespace tarn
