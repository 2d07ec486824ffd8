#pragma once
// The layered PSD import: an RGB PSD of 8 bits a channel becomes a new
// single-canvas project whose layers are the file's pixel layers.
#include <span>
#include <string>

#include "codec/err.h"
#include "engine/model.h"

namespace tarn {

inline constexpr const char* kPsdRefused = "Usa PSD RGB 8 bits, hasta 4096 px, con capas rasterizadas compatibles";
inline constexpr size_t kPsdFileLimit = 134217728;

// The page a PSD file holds, checked as a loaded page is.
Result<Doc> parsePSD(std::span<const uint8_t> file);

// Replaces the open project with the page of the PSD at path; a failure
// changes nothing.
Err importPSD(const std::string& path);

}  // namespace tarn
