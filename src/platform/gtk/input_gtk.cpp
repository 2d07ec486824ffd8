// Pointer, wheel, keyboard and focus: GTK events turned into the shared
// mouse, pen, wheel and key calls. One pen, or the pointer, holds a press; the
// press's implicit grab brings its moves and release even from outside the
// window. Keys become Windows virtual-key codes; characters come from the
// input method, so composed text (Japanese, Russian, dead keys) arrives as
// typed characters.
#include <algorithm>
#include <cmath>

#include "platform/gtk/gtk_host.h"

#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif
#include "platform/gtk/keymap.h"
#include "ui/app.h"
#include "ui/keys.h"
#include "ui/ui_state.h"

namespace tarn::linux_host {

namespace {

constexpr int kWheelStep = 120;        // one notch, as Windows counts it
// GDK gives tilt as -1..1 of the device's range: -90..90 degrees on Wayland,
// -64..63 on X11, whose tablet drivers (wacom, libinput) report that range.
double tiltDegrees() {
#ifdef GDK_WINDOWING_X11
  if (GDK_IS_X11_DISPLAY(gdk_display_get_default())) return 64;
#endif
  return 90;
}
constexpr int kVkShift = 16, kVkAlt = 18;  // VK_SHIFT, VK_MENU
constexpr auto kMods = GdkModifierType(GDK_CONTROL_MASK | GDK_SHIFT_MASK | GDK_MOD1_MASK);

GdkDevice* sourceOf(GdkEvent* ev) {
  GdkDevice* d = gdk_event_get_source_device(ev);
  return d ? d : gdk_event_get_device(ev);
}

bool isPen(GdkDevice* d) {
  GdkInputSource s = d ? gdk_device_get_source(d) : GDK_SOURCE_MOUSE;
  return s == GDK_SOURCE_PEN || s == GDK_SOURCE_ERASER;
}

int32_t penId(GdkDevice* d) {
  auto& pens = gtkHost.pens;
  auto it = std::find(pens.begin(), pens.end(), d);
  if (it == pens.end()) it = pens.insert(pens.end(), d);
  return int32_t(it - pens.begin()) + 1;
}

PenRecord penRecord(GdkEvent* ev, GdkDevice* d, double x, double y) {
  PenRecord r;
  r.id = penId(d);
  r.x = logicalPos(x), r.y = logicalPos(y);  // fractions kept
  double v = 0;
  if (gdk_event_get_axis(ev, GDK_AXIS_PRESSURE, &v)) r.hasPressure = true, r.pressure = v;
  if (gdk_event_get_axis(ev, GDK_AXIS_XTILT, &v)) r.tiltX = std::clamp(v * tiltDegrees(), -90.0, 90.0);
  if (gdk_event_get_axis(ev, GDK_AXIS_YTILT, &v)) r.tiltY = std::clamp(v * tiltDegrees(), -90.0, 90.0);
  return r;
}

// What holds a press: a pen by itself, every other device (mice, touchpads,
// touch screens) together as the one system pointer, as Windows merges them.
const void* holder(GdkDevice* d) {
  static const char pointer = 0;
  return isPen(d) ? static_cast<const void*>(d) : &pointer;
}

// Another holder's events are ignored while one holds a press.
bool otherDevice(GdkDevice* d) { return gtkHost.held && gtkHost.held != holder(d); }

gboolean onPress(GtkWidget* area, GdkEventButton* ev, gpointer) {
  if (!gtk_widget_has_focus(area)) gtk_widget_grab_focus(area);
  // Double and triple clicks are plain presses, as in a window without double-click messages.
  if (ev->type != GDK_BUTTON_PRESS || ev->button != GDK_BUTTON_PRIMARY) return TRUE;
  GdkDevice* d = sourceOf(reinterpret_cast<GdkEvent*>(ev));
  if (otherDevice(d)) return TRUE;
  gtkHost.held = holder(d);
  gtkHost.mods = GdkModifierType(ev->state & kMods);
  if (isPen(d)) penInput(PenEvent::down, penRecord(reinterpret_cast<GdkEvent*>(ev), d, ev->x, ev->y));
  else mouseDown(logicalPos(ev->x), logicalPos(ev->y));
  return TRUE;
}

gboolean onRelease(GtkWidget*, GdkEventButton* ev, gpointer) {
  if (ev->button != GDK_BUTTON_PRIMARY) return TRUE;
  GdkDevice* d = sourceOf(reinterpret_cast<GdkEvent*>(ev));
  if (otherDevice(d)) return TRUE;
  gtkHost.held = nullptr;
  if (isPen(d)) penInput(PenEvent::up, penRecord(reinterpret_cast<GdkEvent*>(ev), d, ev->x, ev->y));
  else mouseUp(logicalPos(ev->x), logicalPos(ev->y));
  return TRUE;
}

gboolean onMotion(GtkWidget*, GdkEventMotion* ev, gpointer) {
  GdkDevice* d = sourceOf(reinterpret_cast<GdkEvent*>(ev));
  if (otherDevice(d)) return TRUE;
  // A hovering pen, or a mouse with nothing held, is ignored by the shared layer.
  if (isPen(d)) penInput(PenEvent::update, penRecord(reinterpret_cast<GdkEvent*>(ev), d, ev->x, ev->y));
  else mouseMove(logicalPos(ev->x), logicalPos(ev->y));
  return TRUE;
}

gboolean onScroll(GtkWidget*, GdkEventScroll* ev, gpointer) {
  if (ev->direction == GDK_SCROLL_UP) wheel(kWheelStep);
  else if (ev->direction == GDK_SCROLL_DOWN) wheel(-kWheelStep);
  else if (ev->direction == GDK_SCROLL_SMOOTH) {
    // A touchpad's small deltas make one step per whole notch.
    gtkHost.scroll += ev->delta_y;
    while (gtkHost.scroll >= 1) gtkHost.scroll -= 1, wheel(-kWheelStep);
    while (gtkHost.scroll <= -1) gtkHost.scroll += 1, wheel(kWheelStep);
  }
  return TRUE;
}

// The key's virtual key: from its keysym, the keysyms it gives without
// modifiers, or its position.
int virtualKey(GdkEventKey* ev) {
  GdkKeymap* km = gdk_keymap_get_for_display(gdk_display_get_default());
  std::vector<uint32_t> plain;
  guint kv = 0;
  if (gdk_keymap_translate_keyboard_state(km, ev->hardware_keycode, GdkModifierType(0), ev->group, &kv, nullptr,
                                          nullptr, nullptr))
    plain.push_back(kv);
  GdkKeymapKey* keys = nullptr;
  guint* vals = nullptr;
  gint n = 0;
  if (gdk_keymap_get_entries_for_keycode(km, ev->hardware_keycode, &keys, &vals, &n)) {
    for (gint i = 0; i < n; i++)
      if (keys[i].level == 0 && keys[i].group != ev->group) plain.push_back(vals[i]);
    g_free(keys);
    g_free(vals);
  }
  return translateKey(ev->keyval, plain, ev->hardware_keycode);
}

// Keeps what keyHeld reports: the event's modifiers, changed by the key itself.
void noteKey(GdkEventKey* ev, int vk, bool press) {
  unsigned m = ev->state & kMods;
  unsigned bit = vk == vk::control ? GDK_CONTROL_MASK : vk == kVkShift ? GDK_SHIFT_MASK : vk == kVkAlt ? GDK_MOD1_MASK : 0;
  m = press ? m | bit : m & ~bit;
  gtkHost.mods = GdkModifierType(m);
  if (!vk) return;
  if (press) gtkHost.keys.insert(vk);
  else gtkHost.keys.erase(vk);
}

void typeText(const std::string& text) {
  if (text.empty() || !g_utf8_validate(text.data(), gssize(text.size()), nullptr)) return;
  for (const char* p = text.c_str(); *p; p = g_utf8_next_char(p)) appChar(g_utf8_get_char(p));
}

// A key goes to the input method first. What it composes arrives as
// characters only; a key it turned straight into text is a key press
// followed by its characters, as Windows sends them.
gboolean onKeyPress(GtkWidget*, GdkEventKey* ev, gpointer) {
  int vk = virtualKey(ev);
  noteKey(ev, vk, true);
  bool composing = gtkHost.preedit;
  gtkHost.committed.clear();
  gtkHost.filtering = true;
  bool taken = gtkHost.im && gtk_im_context_filter_keypress(gtkHost.im, ev);
  gtkHost.filtering = false;
  std::string text = std::move(gtkHost.committed);
  gtkHost.committed.clear();
  composing = composing || gtkHost.preedit;
  if (vk && (!taken || (!text.empty() && !composing))) appKeyDown(vk);
  typeText(text);
  if (gtkHost.im) {
    GdkRectangle where{kit.cursor.X, kit.cursor.Y, 1, 16};
    gtk_im_context_set_cursor_location(gtkHost.im, &where);
  }
  return TRUE;
}

gboolean onKeyRelease(GtkWidget*, GdkEventKey* ev, gpointer) {
  int vk = virtualKey(ev);
  noteKey(ev, vk, false);
  if (gtkHost.im) gtk_im_context_filter_keypress(gtkHost.im, ev);
  // Sent even when the input method kept the release, so Space and Ctrl are never left held.
  if (vk) appKeyUp(vk);
  return TRUE;
}

void onCommit(GtkIMContext*, gchar* text, gpointer) {
  if (gtkHost.filtering) gtkHost.committed += text;
  else typeText(text);
}

void onPreeditStart(GtkIMContext*, gpointer) { gtkHost.preedit = true; }
void onPreeditEnd(GtkIMContext*, gpointer) { gtkHost.preedit = false; }

void loseInput() {
  gtkHost.held = nullptr;
  gtkHost.keys.clear();
  gtkHost.mods = GdkModifierType(0);
  appLoseFocus();
}

gboolean onFocusIn(GtkWidget*, GdkEventFocus*, gpointer) {
  if (gtkHost.im) gtk_im_context_focus_in(gtkHost.im);
  return FALSE;
}

gboolean onFocusOut(GtkWidget*, GdkEventFocus*, gpointer) {
  if (gtkHost.im) gtk_im_context_focus_out(gtkHost.im);
  loseInput();
  return FALSE;
}

// Another client took the pointer while a press was held.
gboolean onGrabBroken(GtkWidget*, GdkEvent*, gpointer) {
  loseInput();
  return FALSE;
}

void onAreaRealize(GtkWidget* area, gpointer) {
  if (gtkHost.im) gtk_im_context_set_client_window(gtkHost.im, gtk_widget_get_window(area));
}

}  // namespace

bool keyHeld(int vk) {
  if (vk == vk::control) return gtkHost.mods & GDK_CONTROL_MASK;
  if (vk == kVkShift) return gtkHost.mods & GDK_SHIFT_MASK;
  if (vk == kVkAlt) return gtkHost.mods & GDK_MOD1_MASK;
  return gtkHost.keys.contains(vk);
}

void connectInput(GtkWidget* window, GtkWidget* area) {
  gtk_widget_set_can_focus(area, TRUE);
  gtk_widget_add_events(area, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_POINTER_MOTION_MASK |
                                  GDK_SCROLL_MASK | GDK_KEY_PRESS_MASK | GDK_KEY_RELEASE_MASK |
                                  GDK_FOCUS_CHANGE_MASK);
  g_signal_connect(area, "button-press-event", G_CALLBACK(onPress), nullptr);
  g_signal_connect(area, "button-release-event", G_CALLBACK(onRelease), nullptr);
  g_signal_connect(area, "motion-notify-event", G_CALLBACK(onMotion), nullptr);
  g_signal_connect(area, "scroll-event", G_CALLBACK(onScroll), nullptr);
  g_signal_connect(area, "grab-broken-event", G_CALLBACK(onGrabBroken), nullptr);
  g_signal_connect(area, "realize", G_CALLBACK(onAreaRealize), nullptr);
  // Keys reach the window before GTK's own handling (focus moves, mnemonics).
  g_signal_connect(window, "key-press-event", G_CALLBACK(onKeyPress), nullptr);
  g_signal_connect(window, "key-release-event", G_CALLBACK(onKeyRelease), nullptr);
  g_signal_connect(window, "focus-in-event", G_CALLBACK(onFocusIn), nullptr);
  g_signal_connect(window, "focus-out-event", G_CALLBACK(onFocusOut), nullptr);

  gtkHost.im = gtk_im_multicontext_new();
  // The input method shows its composition in its own window.
  gtk_im_context_set_use_preedit(gtkHost.im, FALSE);
  g_signal_connect(gtkHost.im, "commit", G_CALLBACK(onCommit), nullptr);
  g_signal_connect(gtkHost.im, "preedit-start", G_CALLBACK(onPreeditStart), nullptr);
  g_signal_connect(gtkHost.im, "preedit-end", G_CALLBACK(onPreeditEnd), nullptr);
}

}  // namespace tarn::linux_host
