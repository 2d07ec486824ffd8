#pragma once
// The JSON form of one Nib, shared by strokes, brush files and the studio
// options.
#include <optional>

#include "engine/model.h"
#include "project/json_reader.h"
#include "project/json_writer.h"

namespace tarn {

void writeNib(JsonWriter& w, const Nib& n);
// null gives no nib; false on a value of the wrong type.
bool readNib(json::Element e, std::optional<Nib>& out);

}  // namespace tarn
