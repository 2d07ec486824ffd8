#pragma once
// What the Linux host's dialogs do, apart from GTK: the file filter of a
// kind, the default extension of a typed name, and the buttons, icon and
// answers of a message box from its Win32 flags.
#include <string>
#include <vector>

namespace tarn::linux_host {

// The kind's pattern: "*.k", or every readable image for "base".
std::string filterPattern(const std::string& kind);
// The filter's name: the kind in upper case, two spaces, the pattern in parentheses.
std::string filterLabel(const std::string& kind);
// The pattern as GTK globs that ignore case ("*.[tT][aA][rR][nN]"), one per extension.
std::vector<std::string> filterGlobs(const std::string& kind);

// A name the user typed without an extension gets ".kind"; any other path
// is returned unchanged.
std::string withDefaultExtension(const std::string& path, const std::string& kind);

// A message box from its flags (low digit: buttons, next: icon, next:
// default button), with every answer given as its Win32 value.
struct BoxStyle {
  enum Icon { none, error, question, warning, info };
  Icon icon = none;
  std::vector<int> answers;  // the buttons from left to right
  int defaultAnswer = 0;     // the button Enter presses
  int closedAnswer = 0;      // the answer when the box is closed without a button
};
BoxStyle boxStyle(int flags);

}  // namespace tarn::linux_host
