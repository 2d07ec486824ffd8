// The system clipboard as the shared clipboard code sees it: CF_DIBV5 bytes.
// A copy goes out as a GdkPixbuf, which GTK offers to other programs as
// image/png and every other type it can write; a paste takes the best image
// type on offer and reads it with the program's own decoders and limits.
#include <cstring>

#include "codec/codec.h"
#include "platform/gtk/clipboard_types.h"
#include "platform/gtk/gtk_host.h"
#include "ui/clipboard.h"
#include "ui/host.h"

namespace tarn::linux_host {

namespace {

GtkClipboard* clipboard() { return gtk_clipboard_get(GDK_SELECTION_CLIPBOARD); }

std::vector<std::string> offeredTypes(GtkClipboard* cb) {
  std::vector<std::string> out;
  GdkAtom* atoms = nullptr;
  gint n = 0;
  if (!gtk_clipboard_wait_for_targets(cb, &atoms, &n)) return out;
  for (gint i = 0; i < n; i++) {
    gchar* name = gdk_atom_name(atoms[i]);
    if (name) out.emplace_back(name);
    g_free(name);
  }
  g_free(atoms);
  return out;
}

// Refused before decoding: bigger than a clipboard bitmap may be.
bool tooLarge(std::span<const uint8_t> data) {
  auto h = codec::probe(data);
  return !h || h->w > kClipMaxSide || h->h > kClipMaxSide || int64_t(h->w) * h->h > kClipMaxPixels;
}

// The clipboard's image as CF_DIBV5 bytes; empty when there is none the
// program can read (the shared code then gives its message).
Result<ByteVec> readClipboard(int format) {
  if (format != kClipDibV5) return ByteVec{};
  GtkClipboard* cb = clipboard();
  std::string type = pickImageType(offeredTypes(cb));
  if (type.empty()) return ByteVec{};
  GtkSelectionData* sel = gtk_clipboard_wait_for_contents(cb, gdk_atom_intern(type.c_str(), FALSE));
  if (!sel) return ByteVec{};
  gint length = gtk_selection_data_get_length(sel);
  const guchar* bytes = gtk_selection_data_get_data(sel);
  ByteVec out;
  if (bytes && length > 0 && size_t(length) <= kClipMaxBytes) {
    std::span<const uint8_t> data(bytes, size_t(length));
    if (!tooLarge(data))
      if (auto im = codec::decode(data)) out = buildDibV5(*im);
  }
  gtk_selection_data_free(sel);
  return out;
}

// Straight-alpha RGBA rows, as a GdkPixbuf holds them.
GdkPixbuf* toPixbuf(const Image& im) {
  GdkPixbuf* pb = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, im.w, im.h);
  if (!pb) return nullptr;
  guchar* px = gdk_pixbuf_get_pixels(pb);
  int stride = gdk_pixbuf_get_rowstride(pb);
  for (int y = 0; y < im.h; y++) {
    guchar* row = px + size_t(y) * size_t(stride);
    std::memcpy(row, im.row(y), size_t(im.w) * 4);
    codec::unpremultiply(row, size_t(im.w));
  }
  return pb;
}

Err writeClipboard(const ByteVec& dibv5) {
  auto im = parseDib(dibv5, kClipDibV5);
  if (!im) return im.error();
  GdkPixbuf* pb = toPixbuf(*im);
  if (!pb) return Err(kClipBusy);
  GtkClipboard* cb = clipboard();
  gtk_clipboard_set_image(cb, pb);
  // A clipboard manager may keep the image after the program ends.
  gtk_clipboard_set_can_store(cb, nullptr, 0);
  g_object_unref(pb);
  return {};
}

}  // namespace

void installClipboard() {
  host.readClipboard = readClipboard;
  host.writeClipboard = writeClipboard;
}

}  // namespace tarn::linux_host
