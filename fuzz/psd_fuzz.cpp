// libFuzzer target: the layered PSD import (header, layer records, section
// dividers, channels, composite) on arbitrary bytes, up to the page it makes,
// without touching the open project.
#include <cstdio>
#include <cstdlib>

#include "reader_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (const char* broken = tarn::checks::psdBroken({data, size})) {
    std::fprintf(stderr, "broken promise: %s\n", broken);
    std::abort();
  }
  return 0;
}
