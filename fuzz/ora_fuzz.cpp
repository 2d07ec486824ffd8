// libFuzzer target: the OpenRaster import (archive, stack.xml, layer
// pictures) on arbitrary bytes, up to the page it makes, without touching
// the open project.
#include <cstdio>
#include <cstdlib>

#include "reader_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (const char* broken = tarn::checks::oraBroken({data, size})) {
    std::fprintf(stderr, "broken promise: %s\n", broken);
    std::abort();
  }
  return 0;
}
