/*
 * Keeps the shelf's recent projects in the global library and mirrors them to a JSON file in the
 * folder the caller passes in. remember builds an entry from the open book, puts it first and has
 * recordList write the result through encodeList. readList goes the other way: it clears the list,
 * then fills it again only when parseList accepts the whole text. An empty list is written as JSON
 * null, which parseList takes back as an empty list.
 */
#include "project/library_list.h"

#include "engine/engine_state.h"
#include "project/json_reader.h"
#include "project/json_writer.h"
#include "project/pages.h"
#include "project/project_file.h"

namespace tarn {

LibraryState library;

void resetLibrary() { library = LibraryState{}; }

namespace {

// The list is a few dozen thumbnails; anything far larger is not ours.
constexpr size_t kMaxListRead = 64 << 20;

std::string fileOf(const std::string& folder) { return folder + "/" + kLibraryFile; }

enum ItemField { iPath, iName, iCount, iArt };
constexpr std::string_view kItemFields[] = {"Path", "Name", "Count", "Art"};

// A null entry passes and leaves the item at its defaults, and unknown keys are skipped. A value
// of the wrong type fails the entry, which makes parseList refuse the list.
bool readItem(json::Element e, Item& it) {
  if (e.is_null()) return true;
  simdjson::dom::object o;
  if (e.get_object().get(o)) return false;
  int hint = 0;
  for (auto f : o) {
    bool ok = true;
    switch (json::matchField(f.key, kItemFields, hint)) {
      case iPath: ok = json::readString(f.value, it.Path); break;
      case iName: ok = json::readString(f.value, it.Name); break;
      case iCount: ok = json::readInt(f.value, it.Count); break;
      case iArt: ok = json::readBytes(f.value, it.Art); break;
      default: break;
    }
    if (!ok) return false;
  }
  return true;
}

// The file name without its folder, whichever separator the system uses.
std::string baseName(const std::string& path) {
  size_t cut = path.find_last_of("/\\");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

}  // namespace

ByteVec encodeList(const std::vector<Item>& items) {
  JsonWriter w;
  if (items.empty()) {
    w.null();
    return w.finish();
  }
  w.beginArray();
  for (const Item& it : items) {
    w.beginObject();
    w.key("Path"), w.string(it.Path);
    w.key("Name"), w.string(it.Name);
    w.key("Count"), w.integer(it.Count);
    w.key("Art"), w.bytes(it.Art);
    w.endObject();
  }
  w.endArray();
  return w.finish();
}

// After a parse error items is untouched, but a later failure leaves it cleared or partly filled,
// so readList parses into a vector of its own.
bool parseList(std::span<const uint8_t> bytes, std::vector<Item>& items) {
  simdjson::dom::parser parser;
  json::Element root;
  if (json::parse(parser, bytes, root)) return false;
  items.clear();
  if (root.is_null()) return true;
  simdjson::dom::array a;
  if (root.get_array().get(a)) return false;
  // Entries past the shelf's limit are never shown: their thumbnails are not decoded.
  for (json::Element e : a) {
    if (items.size() == kShelfLimit) break;
    Item it;
    if (!readItem(e, it)) return false;
    items.push_back(std::move(it));
  }
  return true;
}

void readList(const std::string& folder) {
  library.recent.clear();
  if (folder.empty()) return;
  auto data = readFile(fileOf(folder), kMaxListRead);
  if (!data) return;
  std::vector<Item> items;
  if (parseList(*data, items)) library.recent = std::move(items);
}

void recordList(const std::string& folder) {
  if (folder.empty()) return;
  (void)atomicWrite(fileOf(folder), encodeList(library.recent));
}

void remember(const std::string& folder, const std::string& path) {
  // Has to come first: it gives an empty book its first page, which the pages[0] below relies on,
  // and refreshes the current page's thumbnail.
  syncPage();
  Item it;
  it.Path = path;
  it.Art = !book.jacket.empty() ? book.jacket : book.pages[0].Thumb;
  const bool ownName = book.notebook && !book.bookName.empty() && book.bookName != "Mi cuaderno";
  it.Name = ownName ? book.bookName : baseName(path);
  it.Count = int64_t(book.pages.size());
  // The new entry leads and an older one with the same path is dropped. With 24 other projects on
  // the shelf, 23 of them follow and the last falls off.
  std::vector<Item> next{std::move(it)};
  for (Item& old : library.recent)
    if (old.Path != path && next.size() < kShelfLimit) next.push_back(std::move(old));
  library.recent = std::move(next);
  recordList(folder);
}

void clearList(const std::string& folder) {
  library.recent.clear();
  recordList(folder);
  engine.message = "Lista vacía";
}

}  // namespace tarn
