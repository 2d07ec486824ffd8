// Dropped files on Linux: the local paths of a text/uri-list, and the
// hostile ones that are skipped.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gtk/uri_list.h"

using namespace tarn::linux_host;

namespace {

// The scheme and the localhost host match in any letter case, percent escapes become raw bytes
// (%C3%B1 is the UTF-8 ñ), and a query is cut off.
TEST(GtkUriList, LocalFileUris) {
  struct Case {
    const char *uri, *path;
  } cases[] = {
      {"file:///home/ana/dibujo.tarn", "/home/ana/dibujo.tarn"},
      {"file://localhost/home/ana/a.png", "/home/ana/a.png"},
      {"FILE://LocalHost/x.png", "/x.png"},
      {"file:/tmp/a.png", "/tmp/a.png"},
      {"file:///home/ana/mi%20dibujo%C3%B1.png", "/home/ana/mi dibujoñ.png"},
      {"file:///a%2fb", "/a/b"},
      {"file:///tmp/a.png?x=1", "/tmp/a.png"},
  };
  for (const Case& c : cases) EXPECT_EQ(localPath(c.uri), c.path) << c.uri;
}

TEST(GtkUriList, OtherUrisAreSkipped) {
  // "localhostx" shows that the host must match whole, not as a prefix; "%4" and "%" end before
  // their two hex digits.
  const char* bad[] = {"http://example.org/a.png", "file://server/share/a.png", "file://localhostx/a.png",
                       "file://", "file:relative.png", "file:///a%00b.png", "file:///a%zzb", "file:///a%4",
                       "file:///a%", "smb:///a.png", "", "/home/ana/a.png"};
  for (const char* u : bad) EXPECT_EQ(localPath(u), "") << u;
}

TEST(GtkUriList, ListInOrderWithCommentsAndBlankLinesSkipped) {
  // The last two entries end in a bare line feed and in nothing, so neither CRLF nor a final line
  // break is required.
  std::string list =
      "# from a file manager\r\n"
      "file:///a.png\r\n"
      "\r\n"
      "http://example.org/b.png\r\n"
      "file:///c.tarn\n"
      "file:///d.png";
  EXPECT_EQ(localPaths(list, 12), (std::vector<std::string>{"/a.png", "/c.tarn", "/d.png"}));
}

TEST(GtkUriList, StopsAtTheLimit) {
  std::string list;
  for (int i = 0; i < 15; i++) list += "file:///img" + std::to_string(i) + ".png\r\n";
  std::vector<std::string> paths = localPaths(list, 12);
  // Stops here on a wrong count, since front() and back() need a non-empty vector.
  ASSERT_EQ(paths.size(), 12u);
  EXPECT_EQ(paths.front(), "/img0.png");
  EXPECT_EQ(paths.back(), "/img11.png");
}

TEST(GtkUriList, GarbageGivesNothing) {
  std::string junk(4096, '\0');
  // 37 is odd, so each run of 256 steps gives every byte value once, line breaks and NUL included.
  for (size_t i = 0; i < junk.size(); i++) junk[i] = char(i * 37 + 11);
  // An empty result passes too; any path returned must be absolute.
  for (const std::string& p : localPaths(junk, 12)) EXPECT_EQ(p.front(), '/');
}

}  // namespace
