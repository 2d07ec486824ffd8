// The interface's scale in the GTK window: GDK's own whole-number factor
// (GDK_SCALE, the monitor's scale) times the desktop's text scaling (GNOME's
// text-scaling-factor, else Xft.dpi), chosen by the shared rule of
// ui/scale.h within the monitor's work area, and chosen again when any of
// them or the studio option "Escala entera" changes.
#include <algorithm>
#include <climits>

#include "platform/gtk/gtk_host.h"
#include "ui/app.h"

namespace tarn::linux_host {

namespace {

constexpr const char* kDesktopSchema = "org.gnome.desktop.interface";
constexpr const char* kTextScaling = "text-scaling-factor";

// GNOME's settings where their schema is installed (g_settings_new would
// end the program without it).
GSettings* desktopSettings() {
  GSettingsSchemaSource* source = g_settings_schema_source_get_default();
  if (!source) return nullptr;
  GSettingsSchema* schema = g_settings_schema_source_lookup(source, kDesktopSchema, TRUE);
  if (!schema) return nullptr;
  GSettings* s = g_settings_schema_has_key(schema, kTextScaling) ? g_settings_new_full(schema, nullptr, nullptr) : nullptr;
  g_settings_schema_unref(schema);
  return s;
}

void rescale() {
  if (!updateScale()) return;
  sizeChanged();
  gtk_widget_queue_draw(gtkHost.area);
}

void onDesktopChange(GSettings*, gchar*, gpointer) { rescale(); }
void onNotify(GObject*, GParamSpec*, gpointer) { rescale(); }
void onRealize(GtkWidget*, gpointer) { rescale(); }

}  // namespace

bool updateScale() {
  GtkWidget* area = gtkHost.area;
  if (!area) return false;
  const int g = std::max(1, gtk_widget_get_scale_factor(area));
  double factor = gtkHost.desktop ? g_settings_get_double(gtkHost.desktop, kTextScaling) : 0;
  int xft = 0;
  g_object_get(gtk_widget_get_settings(area), "gtk-xft-dpi", &xft, nullptr);
  const double text = desktopTextFactor(factor, xft);
  // The work area of the window's monitor in device pixels; unknown, no limit.
  int availW = INT_MAX / 4, availH = INT_MAX / 4;
  GdkDisplay* display = gtk_widget_get_display(area);
  GdkWindow* win = gtkHost.window ? gtk_widget_get_window(gtkHost.window) : nullptr;
  GdkMonitor* monitor = win ? gdk_display_get_monitor_at_window(display, win) : gdk_display_get_primary_monitor(display);
  if (!monitor) monitor = gdk_display_get_monitor(display, 0);
  if (monitor) {
    GdkRectangle work{0, 0, 0, 0};
    gdk_monitor_get_workarea(monitor, &work);
    if (work.width > 0 && work.height > 0) availW = work.width * g, availH = work.height * g;
  }
  ViewScale s = desktopScale(g, text, availW, availH, app.wholeScale);
  bool changed = s != gtkHost.scale || g != gtkHost.gdkScale;
  gtkHost.gdkScale = g, gtkHost.textFactor = text, gtkHost.scale = s, gtkHost.wholeOnly = app.wholeScale;
  // The smallest client area, 790 x 630 logical pixels, in GDK's units.
  gtk_widget_set_size_request(area, (deviceSize(kMinWidth, s) + g - 1) / g, (deviceSize(kMinHeight, s) + g - 1) / g);
  return changed;
}

void sizeChanged() {
  if (gtkHost.w <= 0 || gtkHost.h <= 0) return;
  appSize(logicalSize(gtkHost.w * gtkHost.gdkScale, gtkHost.scale), logicalSize(gtkHost.h * gtkHost.gdkScale, gtkHost.scale));
}

void connectScale(GtkWidget*, GtkWidget* area) {
  gtkHost.desktop = desktopSettings();
  if (gtkHost.desktop) g_signal_connect(gtkHost.desktop, "changed::text-scaling-factor", G_CALLBACK(onDesktopChange), nullptr);
  g_signal_connect(gtk_widget_get_settings(area), "notify::gtk-xft-dpi", G_CALLBACK(onNotify), nullptr);
  g_signal_connect(area, "notify::scale-factor", G_CALLBACK(onNotify), nullptr);
  g_signal_connect(area, "realize", G_CALLBACK(onRealize), nullptr);
  updateScale();
}

}  // namespace tarn::linux_host
