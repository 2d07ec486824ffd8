#include "tools/image_import.h"

#include "engine/engine_state.h"
#include "engine/replay.h"
#include "project/project_file.h"
#include "tools/paste.h"

namespace tarn {

Err photoLayer(const std::string& path) {
  auto bytes = readImageFile(path);
  if (!bytes) return bytes.error();
  auto im = decode(std::span<const uint8_t>(*bytes));
  if (!im) return im.error();
  const std::string status = engine.message;
  if (!addRasterLayer(onPage(*im, fitBox(im->w, im->h, true)), "Recorte")) {
    engine.message = status;  // the refusal is this call's error, not the layer limit's
    return Err("No queda espacio para otra capa");
  }
  return Err();
}

}  // namespace tarn
