// Which image type the Linux host reads from another program's clipboard.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gtk/clipboard_types.h"

using namespace tarn::linux_host;

namespace {

TEST(GtkClipboardTypes, LosslessFirstAndOnlyReadableImages) {
  struct Case {
    std::vector<std::string> offered;
    const char* want;
  } cases[] = {
      {{"TARGETS", "image/jpeg", "image/png", "image/bmp"}, "image/png"},
      {{"image/jpeg", "image/bmp"}, "image/bmp"},
      {{"image/x-MS-bmp", "image/gif"}, "image/x-MS-bmp"},
      {{"image/gif", "image/jpeg"}, "image/gif"},
      {{"image/svg+xml", "image/x-icon", "text/plain"}, ""},
      {{"UTF8_STRING", "text/uri-list"}, ""},
      {{}, ""},
  };
  // The order of preference is PNG, BMP, GIF, JPEG, whatever order the other program offers them
  // in. The answer keeps the offered spelling, as with "image/x-MS-bmp", because that is the name
  // to ask for; no match gives an empty string.
  for (const Case& c : cases) EXPECT_EQ(pickImageType(c.offered), c.want) << c.want;
}

}  // namespace
