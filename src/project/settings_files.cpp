#include "project/settings_files.h"

#include <simdjson.h>

#include "project/json_reader.h"
#include "project/json_writer.h"
#include "project/nib_json.h"

namespace tarn {

namespace {

namespace dom = simdjson::dom;

bool within(int64_t v, int64_t lo, int64_t hi) { return v >= lo && v <= hi; }

// A field read into a copy first, so that a value of the wrong type leaves
// the target as it was.
template <class T, class F>
void take(json::Element e, T& target, F read) {
  T v = target;
  if (read(e, v)) target = std::move(v);
}

// The object returned points into the parser's storage, so the caller's parser must outlive it and
// must not parse again meanwhile.
std::optional<dom::object> rootObject(dom::parser& parser, std::span<const uint8_t> bytes) {
  json::Element root;
  if (json::parse(parser, bytes, root)) return std::nullopt;
  dom::object o;
  if (root.get_object().get(o)) return std::nullopt;
  return o;
}

constexpr std::string_view kPrefsFields[] = {"Sensitivity", "Minimum", "Smoothing", "Shape", "Corner", "Adaptive",
                                             "Mark", "NoCat", "Omit", "NoPressure", "Signature"};
constexpr std::string_view kOptionsFields[] = {"Lang", "Lean", "Sound", "Flip", "Keys", "Bank", "Fav", "Tablet",
                                              "WholeScale"};

}  // namespace

ByteVec encodePrefs(const Prefs& p) {
  JsonWriter w;
  w.beginObject();
  w.key("Sensitivity"), w.integer(p.Sensitivity);
  w.key("Minimum"), w.integer(p.Minimum);
  w.key("Smoothing"), w.integer(p.Smoothing);
  w.key("Shape"), w.integer(p.Shape);
  w.key("Corner"), w.integer(p.Corner);
  w.key("Adaptive"), w.boolean(p.Adaptive);
  w.key("Mark"), w.boolean(p.Mark);
  w.key("NoCat"), w.boolean(p.NoCat);
  w.key("Omit"), w.boolean(p.Omit);
  w.key("NoPressure"), w.boolean(p.NoPressure);
  w.key("Signature"), w.string(p.Signature);
  w.endObject();
  return w.finish();
}

std::optional<Prefs> parsePrefs(std::span<const uint8_t> bytes, const Prefs& base) {
  dom::parser parser;
  auto o = rootObject(parser, bytes);
  if (!o) return std::nullopt;
  Prefs p = base;
  int64_t* ints[] = {&p.Sensitivity, &p.Minimum, &p.Smoothing, &p.Shape, &p.Corner};
  bool* flags[] = {&p.Adaptive, &p.Mark, &p.NoCat, &p.Omit, &p.NoPressure};
  int hint = 0;
  for (auto f : *o) {
    int i = json::matchField(f.key, kPrefsFields, hint);
    if (i < 0) continue;
    if (i < 5) take(f.value, *ints[i], json::readInt);
    else if (i < 10) take(f.value, *flags[i - 5], json::readBool);
    else take(f.value, p.Signature, json::readString);
  }
  // Checked after the merge, so values kept from base are tested too. A Sensitivity of 250 refuses
  // the whole input, while a Shape of 7 merely falls back to the base's.
  if (!within(p.Sensitivity, 30, 200) || !within(p.Minimum, 0, 100) || !within(p.Smoothing, 0, 95) ||
      p.Signature.size() >= kMaxSignature)
    return std::nullopt;
  if (!within(p.Shape, 0, 3)) p.Shape = base.Shape;
  if (!within(p.Corner, 0, 3)) p.Corner = base.Corner;
  return p;
}

ByteVec encodeOptions(const StudioOptions& o) {
  JsonWriter w;
  w.beginObject();
  w.key("Lang"), w.integer(o.Lang);
  w.key("Lean"), w.boolean(o.Lean);
  w.key("Sound"), w.boolean(o.Sound);
  w.key("Flip"), w.boolean(o.Flip);
  w.key("Keys");
  w.beginObject();
  for (const auto& [id, code] : o.Keys) w.key(id), w.integer(code);
  w.endObject();
  w.key("Bank");
  w.beginArray();
  for (const Nib& n : o.Bank) writeNib(w, n);
  w.endArray();
  w.key("Fav");
  w.beginArray();
  for (bool b : o.Fav) w.boolean(b);
  w.endArray();
  w.key("Tablet"), w.integer(o.Tablet);
  w.key("WholeScale"), w.boolean(o.WholeScale);
  w.endObject();
  return w.finish();
}

std::optional<StudioOptions> parseOptions(std::span<const uint8_t> bytes, const StudioOptions& base) {
  dom::parser parser;
  auto o = rootObject(parser, bytes);
  if (!o) return std::nullopt;
  StudioOptions s = base;
  int hint = 0;
  for (auto f : *o) {
    int i = json::matchField(f.key, kOptionsFields, hint);
    dom::object keys;
    dom::array list;
    switch (i) {
      case 0: {
        int64_t lang = s.Lang;
        if (json::readInt(f.value, lang) && within(lang, 0, 3)) s.Lang = lang;
        break;
      }
      case 1: take(f.value, s.Lean, json::readBool); break;
      case 2: take(f.value, s.Sound, json::readBool); break;
      case 3: take(f.value, s.Flip, json::readBool); break;
      case 4:
        if (f.value.get_object().get(keys)) break;
        s.Keys.clear();
        for (auto k : keys) {
          int64_t code;
          if (!k.value.is_null() && json::readInt(k.value, code)) s.Keys.emplace_back(std::string(k.key), code);
        }
        break;
      case 5:
        if (f.value.get_array().get(list)) break;
        s.Bank.clear();
        for (json::Element e : list) {
          std::optional<Nib> n;
          if (!e.is_null() && readNib(e, n) && n && valid(n)) s.Bank.push_back(std::move(*n));
        }
        break;
      case 6: {
        if (f.value.get_array().get(list)) break;
        size_t k = 0;
        for (json::Element e : list) {
          if (k == s.Fav.size()) break;
          bool b;
          if (e.get_bool().get(b) == simdjson::SUCCESS) s.Fav[k] = b;
          k++;
        }
        break;
      }
      case 7: {
        int64_t tablet = s.Tablet;
        if (json::readInt(f.value, tablet) && within(tablet, 0, 2)) s.Tablet = tablet;
        break;
      }
      case 8: take(f.value, s.WholeScale, json::readBool); break;
      default: break;
    }
  }
  return s;
}

}  // namespace tarn
