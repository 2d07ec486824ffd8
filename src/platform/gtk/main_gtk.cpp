// The Linux program: a GTK 3 window over the platform-free program.
// `tarn [FILE.tarn]` opens the file given, as a double click on it does.
#include <cstdio>

#include "platform/gtk/gtk_host.h"
#include "ui/app.h"

int main(int argc, char** argv) {
  using namespace tarn::linux_host;
  g_set_prgname(kAppId);
  if (!gtk_init_check(&argc, &argv)) {
    std::fprintf(stderr, "tarn: no display to open the window on\n");
    return 2;
  }
  installServices();  // start-up reads the settings from the cache directory the services name
  tarn::startApp();
  installClipboard();
  if (!createWindow()) return 2;
  if (argc > 1) openAtStart(argv[1]);
  gtk_main();
  return 0;
}
