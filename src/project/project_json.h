#pragma once
// parseBook with a parser that the caller keeps between calls, so that its
// buffers are allocated once (benchmarks; batch readers).
#include <simdjson.h>

#include "project/project_file.h"

namespace tarn {

Result<Book> parseBook(std::span<const uint8_t> bytes, simdjson::dom::parser& parser);

}  // namespace tarn
