// libFuzzer target: the project reader on arbitrary bytes, as opening a file does it.
#include <cstdio>
#include <cstdlib>

#include "reader_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (const char* broken = tarn::checks::projectBroken({data, size})) {
    std::fprintf(stderr, "broken promise: %s\n", broken);
    std::abort();
  }
  return 0;
}
