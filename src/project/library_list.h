#pragma once
// The library list: the recently used project files shown on the shelf,
// kept as "estante.json" in the program's folder. Every call takes that
// folder; with an empty folder nothing is read or written.
#include <span>
#include <string>
#include <vector>

#include "codec/bytes.h"

namespace tarn {

inline constexpr size_t kShelfLimit = 24;
inline constexpr const char* kLibraryFile = "estante.json";

// One shelf entry.
struct Item {
  std::string Path;  // the project file
  std::string Name;  // the name shown on the shelf
  int64_t Count = 0; // pages
  Bytes Art;         // the thumbnail shown on the shelf (PNG)
  bool operator==(const Item&) const = default;
};

struct LibraryState {
  std::vector<Item> recent;  // most recent first, at most kShelfLimit
};

extern LibraryState library;
void resetLibrary();

// Reads the list; a missing, unreadable or malformed file leaves it empty.
void readList(const std::string& folder);
// Writes the list (an empty list as null); a failure is not reported.
void recordList(const std::string& folder);
// Puts the project file at the head of the list, as the open book shows it,
// and writes the list.
void remember(const std::string& folder, const std::string& path);
// "clearList": the list becomes empty and is written; "Lista vacía".
void clearList(const std::string& folder);

// The JSON text of a list, and a list back from it (false when unreadable).
ByteVec encodeList(const std::vector<Item>& items);
bool parseList(std::span<const uint8_t> bytes, std::vector<Item>& items);

}  // namespace tarn
