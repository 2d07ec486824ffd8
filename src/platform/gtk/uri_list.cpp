// text/uri-list to local paths.
#include "platform/gtk/uri_list.h"

#include <cctype>

namespace tarn::linux_host {

namespace {

// Gives -1 for anything that isn't a hex digit, so the caller can test the sign before it combines
// two digits.
int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The prefix has to be given in lower case, because only the characters of `s` are folded.
bool startsNoCase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); i++)
    if (std::tolower((unsigned char)s[i]) != prefix[i]) return false;
  return true;
}

}  // namespace

std::string localPath(std::string_view uri) {
  if (!startsNoCase(uri, "file:")) return "";
  std::string_view rest = uri.substr(5);
  if (rest.starts_with("//")) {
    rest.remove_prefix(2);
    size_t slash = rest.find('/');
    if (slash == std::string_view::npos) return "";
    std::string_view hostName = rest.substr(0, slash);
    // With the length fixed at 9 the prefix test becomes an equality test, so "localhost.example"
    // counts as remote.
    bool local = hostName.empty() || (hostName.size() == 9 && startsNoCase(hostName, "localhost"));
    if (!local) return "";
    rest.remove_prefix(slash);
  }
  if (!rest.starts_with('/')) return "";
  std::string path;
  path.reserve(rest.size());
  for (size_t i = 0; i < rest.size(); i++) {
    char c = rest[i];
    if (c == '%') {
      // Both digits must lie inside the text: in "/a%4" the sign is at 2 and the size is 4, so the
      // URI is refused.
      if (i + 2 >= rest.size()) return "";
      int hi = hexDigit(rest[i + 1]), lo = hexDigit(rest[i + 2]);
      if (hi < 0 || lo < 0 || (hi == 0 && lo == 0)) return "";
      // "%C3" becomes the single byte 12 * 16 + 3 = 195; a multi-byte UTF-8 character is put
      // together byte by byte.
      path += char(hi * 16 + lo);
      i += 2;
    } else if (c == '?' || c == '#') {
      // Only a bare sign ends the path: "%3F" and "%23" are decoded above and stay in the name.
      break;  // a query or fragment is not part of the file name
    } else {
      path += c;
    }
  }
  return path;
}

std::vector<std::string> localPaths(std::string_view list, size_t limit) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start < list.size() && out.size() < limit) {
    size_t end = list.find('\n', start);
    if (end == std::string_view::npos) end = list.size();
    std::string_view line = list.substr(start, end - start);
    // Moved on before the `continue` below, which would otherwise repeat the same line for ever.
    start = end + 1;
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;
    if (std::string p = localPath(line); !p.empty()) out.push_back(std::move(p));
  }
  return out;
}

}  // namespace tarn::linux_host
