#pragma once
// OpenRaster: the layered export of the current page and the import of a
// file as a new single-canvas project.
#include <span>
#include <string>

#include "codec/bytes.h"
#include "codec/err.h"
#include "engine/model.h"

namespace tarn {

inline constexpr const char* kOraRefused = "Se requiere ORA sin grupos, hasta 2048 px y modos compatibles";
// The longest archive entry read; a longer one is cut there.
inline constexpr size_t kOraEntryLimit = 33554432;
// The most pixels one import decodes over all its entries (each decoded
// once): twice what the layer limit lets the layers of any page cover.
inline constexpr int64_t kOraDecodedPixels = 100663296;

// Appends the OpenRaster file of the current page at animation frame f.
Err writeORA(ByteVec& b, int f);

// The page an OpenRaster file holds, checked as a loaded page is.
Result<Doc> parseORA(std::span<const uint8_t> file);

// Replaces the open project with the page of the OpenRaster file at path;
// a failure changes nothing.
Err readORA(const std::string& path);

}  // namespace tarn
