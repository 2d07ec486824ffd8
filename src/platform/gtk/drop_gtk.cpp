// Files dropped on the window arrive as a text/uri-list; the local ones go
// to the shared drop rules once the drag has finished, so that a question or
// an error box never holds up the program the files came from.
#include "platform/gtk/gtk_host.h"
#include "platform/gtk/uri_list.h"
#include "ui/drops.h"

namespace tarn::linux_host {

namespace {

enum : guint { kUriList = 1 };

gboolean deliverDrop(gpointer) {
  std::vector<std::string> paths = std::move(gtkHost.dropped);
  gtkHost.dropped.clear();
  dropFiles(paths);
  return G_SOURCE_REMOVE;
}

// GTK finishes the drag itself (GTK_DEST_DEFAULT_DROP).
void onDropData(GtkWidget*, GdkDragContext*, gint, gint, GtkSelectionData* sel, guint info, guint, gpointer) {
  const guchar* data = gtk_selection_data_get_data(sel);
  gint length = gtk_selection_data_get_length(sel);
  if (info == kUriList && data && length > 0 && gtkHost.dropped.empty()) {
    std::string_view list(reinterpret_cast<const char*>(data), size_t(length));
    gtkHost.dropped = localPaths(list, kMaxDrops);
    if (!gtkHost.dropped.empty()) g_idle_add(deliverDrop, nullptr);
  }
}

}  // namespace

void connectDrops(GtkWidget* area) {
  static GtkTargetEntry targets[] = {{const_cast<gchar*>("text/uri-list"), 0, kUriList}};
  gtk_drag_dest_set(area, GTK_DEST_DEFAULT_ALL, targets, 1, GdkDragAction(GDK_ACTION_COPY | GDK_ACTION_LINK));
  g_signal_connect(area, "drag-data-received", G_CALLBACK(onDropData), nullptr);
}

}  // namespace tarn::linux_host
