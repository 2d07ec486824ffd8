// The window: start-up size and title, the 16 ms tick, painting, size and
// closing. The tick and the input handlers never draw; the tick asks GTK
// for one paint when the program wants a frame.
#include <filesystem>

#include "platform/gtk/gtk_host.h"
#include "ui/app.h"
#include "ui/start_file.h"
#include "ui/ui_state.h"

namespace tarn::linux_host {

GtkHost gtkHost;

namespace {

gboolean onTick(gpointer) {
  // The studio option "Escala entera" changed in the settings dialog.
  if (!app.modal && gtkHost.wholeOnly != app.wholeScale && updateScale()) {
    sizeChanged();
    gtk_widget_queue_draw(gtkHost.area);
  }
  if (appTick()) gtk_widget_queue_draw(gtkHost.area);
  return G_SOURCE_CONTINUE;
}

// While a dialog's own main loop runs, the interface is not laid out again
// from inside it: the window shows the last frame.
gboolean onDraw(GtkWidget*, cairo_t* cr, gpointer) {
  if (!app.modal) appPaint();
  paintFrameAt(cr, kit.screen, gtkHost.scale, gtkHost.gdkScale, gtkHost.w, gtkHost.h, gtkHost.frame);
  return TRUE;
}

// A minimised window keeps its allocation, so only real sizes arrive here.
void onSize(GtkWidget*, GdkRectangle* a, gpointer) {
  if (a->width <= 0 || a->height <= 0 || (a->width == gtkHost.w && a->height == gtkHost.h)) return;
  gtkHost.w = a->width, gtkHost.h = a->height;
  sizeChanged();
}

// The close questions; the system's own close is never used.
gboolean onDelete(GtkWidget* w, GdkEvent*, gpointer) {
  if (appClose()) gtk_widget_destroy(w);
  return TRUE;
}

void onDestroy(GtkWidget*, gpointer) {
  releaseFrame(gtkHost.frame);
  gtk_main_quit();
}

void onRealize(GtkWidget* area, gpointer) {
  GdkWindow* win = gtk_widget_get_window(area);
  GdkCursor* cross = gdk_cursor_new_from_name(gtk_widget_get_display(area), "crosshair");
  gdk_window_set_cursor(win, cross);
  if (cross) g_object_unref(cross);
  // Every motion of a stroke counts: GTK would merge them into one per frame.
  gdk_window_set_event_compression(win, FALSE);
}

}  // namespace

bool createWindow() {
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  if (!window) return false;
  gtk_window_set_title(GTK_WINDOW(window), kWindowTitle);
  gtk_window_set_default_icon_name(kAppId);
  gtk_window_set_default_size(GTK_WINDOW(window), kOuterWidth, kOuterHeight);
  GtkWidget* area = gtk_drawing_area_new();
  gtk_widget_set_size_request(area, kMinWidth, kMinHeight);
  gtk_widget_set_app_paintable(area, TRUE);
  gtk_container_add(GTK_CONTAINER(window), area);
  gtkHost.window = window, gtkHost.area = area;

  g_signal_connect(area, "draw", G_CALLBACK(onDraw), nullptr);
  g_signal_connect(area, "size-allocate", G_CALLBACK(onSize), nullptr);
  g_signal_connect(area, "realize", G_CALLBACK(onRealize), nullptr);
  g_signal_connect(window, "delete-event", G_CALLBACK(onDelete), nullptr);
  g_signal_connect(window, "destroy", G_CALLBACK(onDestroy), nullptr);
  connectScale(window, area);
  connectSession();  // the session's end closes without the questions
  connectInput(window, area);
  connectDrops(area);

  gtk_window_maximize(GTK_WINDOW(window));
  gtk_widget_show_all(window);
  gtk_widget_grab_focus(area);
  g_timeout_add(kTickMs, onTick, nullptr);
  return true;
}

void openAtStart(const std::string& given) {
  std::error_code ec;
  std::filesystem::path p = std::filesystem::absolute(given, ec);
  // Opened from the main loop, so that an error box has the window beneath it.
  // The rescue argument is no file.
  auto* path = new std::string(ec || given == kRescueArgument ? given : p.string());
  g_idle_add_full(
      G_PRIORITY_DEFAULT_IDLE,
      [](gpointer data) -> gboolean {
        tarn::openAtStart(*static_cast<std::string*>(data));
        return G_SOURCE_REMOVE;
      },
      path, [](gpointer data) { delete static_cast<std::string*>(data); });
}

}  // namespace tarn::linux_host
