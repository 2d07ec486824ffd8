#pragma once
// What the OpenRaster and PSD imports share: the new page they fill and
// the replacement of the open project by it.
#include <span>
#include <string>

#include "codec/err.h"

#include "codec/image.h"
#include "engine/model.h"

namespace tarn {

// The most raster data (PNG bytes) an import may hold over all layers.
inline constexpr size_t kImportRasterLimit = 68157440;

// A W x H page with white paper, today's date, the title and no layers.
Doc importPage(int64_t w, int64_t h, const std::string& title);

// Appends a raster stroke of a page-sized picture for slot l and adds its
// bytes to `total`; false when the total passes the import's limit.
bool addRasterLayer(Doc& d, const Image& im, int64_t l, size_t& total);

// The open project becomes the book of this one page (no covers, binding 0,
// no rehearsal), marked changed.
void replaceProject(Doc d, const std::string& bookName);

// Reads the file at path (a longer one than `limit` is refused with
// `refusal`), makes its page with `parse` and replaces the project with it;
// any failure changes nothing.
Err importFile(const std::string& path, size_t limit, const char* refusal,
               Result<Doc> (*parse)(std::span<const uint8_t>), const std::string& bookName);

}  // namespace tarn
