// The clipboard image type the Linux host asks for.
#include "platform/gtk/clipboard_types.h"

#include <algorithm>
#include <cctype>

namespace tarn::linux_host {

namespace {

// Earlier entries win. They must be lower case, because offers are lowered before the comparison.
constexpr const char* kPreferred[] = {"image/png", "image/bmp", "image/x-bmp", "image/x-ms-bmp", "image/tiff",
                                      "image/webp", "image/gif", "image/jpeg", "image/jpg", "image/pjpeg"};

std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return s;
}

}  // namespace

std::string pickImageType(const std::vector<std::string>& offered) {
  // Preferences drive the outer loop, so image/jpeg offered before image/png still gives
  // image/png. The offer's own spelling is returned because GDK atoms are case-sensitive.
  for (const char* want : kPreferred)
    for (const std::string& t : offered)
      if (lower(t) == want) return t;
  return "";
}

}  // namespace tarn::linux_host
