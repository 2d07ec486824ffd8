// The project reader on arbitrary bytes, as opening a file does it: parse,
// the single-page form, the index check and the validation of every page
// (which decodes the embedded images).
#include <cstdint>
#include <cstdlib>

#include "project/project_file.h"

using namespace tarn;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto b = parseBook(std::span<const uint8_t>(data, size));
  if (!b) return 0;
  std::vector<Doc> pages = b->Pages.empty() ? std::vector<Doc>{b->page} : b->Pages.vec();
  int64_t index = b->Pages.empty() ? 0 : b->Index;
  if (index < 0 || index >= int64_t(pages.size())) return 0;
  for (Doc& d : pages) {
    if (validate(d)) return 0;
    // A page that passes is a stack of distinct slots over a permutation.
    bool seen[kSlots] = {};
    for (int64_t slot : d.Order) {
      if (slot < 0 || slot >= kSlots || seen[slot]) std::abort();
      seen[slot] = true;
    }
  }
  return 0;
}
