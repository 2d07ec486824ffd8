/*
 * Holds the one shared host and wraps its two dialogs so callers need not test for an empty entry.
 */
#include "ui/host.h"

#include "ui/locale.h"

namespace tarn {

Host host;

void resetHost() { host = Host{}; }

int ask(const std::string& text, int flags) {
  // The low four bits give the button set: 308 & 0xF is 4, Yes/No.
  if (!host.ask) return (flags & 0xF) == 4 ? kAnswerNo : kAnswerOk;
  return host.ask(tr(text), flags);
}

std::string choose(const std::string& kind, bool opening) { return host.choose ? host.choose(kind, opening) : ""; }

}  // namespace tarn
