#pragma once
// Dropped files arrive as a text/uri-list: one URI a line, lines ended by
// CR LF, "#" lines are comments. Only local files can be opened.
#include <string>
#include <string_view>
#include <vector>

namespace tarn::linux_host {

// The path of a local "file:" URI ("file:///p", "file://localhost/p" or
// "file:/p"), percent escapes decoded; empty for any other URI, a remote
// host, a bad escape or an escaped NUL.
std::string localPath(std::string_view uri);

// The local paths of a uri-list in order, at most `limit` of them; other
// URIs are skipped.
std::vector<std::string> localPaths(std::string_view uriList, size_t limit);

}  // namespace tarn::linux_host
