// The native services with GTK's own dialogs: message boxes, file choosers,
// the colour chooser, the beep, the key state and the cache directory.
// Each dialog is modal to the window and holds `modal` while it runs, so its
// nested main loop never re-enters the interface (the tick pauses, a close
// request is ignored).
#include <algorithm>
#include <cmath>

#include "platform/gtk/dialog_rules.h"
#include "platform/gtk/gtk_host.h"
#include "ui/app.h"
#include "ui/host.h"
#include "ui/locale.h"

namespace tarn::linux_host {

namespace {

constexpr const char* kGtkDomain = "gtk30";  // GTK's own translations of its button labels

const char* gtkText(const char* text) { return g_dgettext(kGtkDomain, text); }

// Holds `modal` for the life of a dialog and puts back what it was.
struct ModalScope {
  bool was = app.modal;
  ModalScope() { app.modal = true; }
  ~ModalScope() {
    app.modal = was;
    app.redraw = true;
  }
};

GtkWindow* owner() { return gtkHost.window ? GTK_WINDOW(gtkHost.window) : nullptr; }

GtkMessageType messageType(BoxStyle::Icon icon) {
  switch (icon) {
    case BoxStyle::error: return GTK_MESSAGE_ERROR;
    case BoxStyle::question: return GTK_MESSAGE_QUESTION;
    case BoxStyle::warning: return GTK_MESSAGE_WARNING;
    case BoxStyle::info: return GTK_MESSAGE_INFO;
    default: return GTK_MESSAGE_OTHER;
  }
}

const char* iconName(BoxStyle::Icon icon) {
  switch (icon) {
    case BoxStyle::error: return "dialog-error";
    case BoxStyle::question: return "dialog-question";
    case BoxStyle::warning: return "dialog-warning";
    case BoxStyle::info: return "dialog-information";
    default: return nullptr;
  }
}

const char* buttonLabel(int answer) {
  switch (answer) {
    case kAnswerYes: return gtkText("_Yes");
    case kAnswerNo: return gtkText("_No");
    case kAnswerOk: return gtkText("_OK");
    default: return gtkText("_Cancel");
  }
}

// A message box; secondary text may be empty.
int messageBox(const std::string& text, const std::string& secondary, int flags) {
  ModalScope modal;
  BoxStyle style = boxStyle(flags);
  GtkWidget* d = gtk_message_dialog_new(owner(), GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                                        messageType(style.icon), GTK_BUTTONS_NONE, "%s", text.c_str());
  if (!secondary.empty())
    gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(d), "%s", secondary.c_str());
  gtk_window_set_title(GTK_WINDOW(d), kBoxCaption);
  if (const char* icon = iconName(style.icon)) {
    // GTK 3 no longer shows the message type's icon by itself.
    GtkWidget* image = gtk_image_new_from_icon_name(icon, GTK_ICON_SIZE_DIALOG);
    gtk_widget_show(image);
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    gtk_message_dialog_set_image(GTK_MESSAGE_DIALOG(d), image);
    G_GNUC_END_IGNORE_DEPRECATIONS
  }
  for (int a : style.answers) gtk_dialog_add_button(GTK_DIALOG(d), buttonLabel(a), a);
  gtk_dialog_set_default_response(GTK_DIALOG(d), style.defaultAnswer);
  if (GtkWidget* def = gtk_dialog_get_widget_for_response(GTK_DIALOG(d), style.defaultAnswer))
    gtk_widget_grab_focus(def);
  int r = gtk_dialog_run(GTK_DIALOG(d));
  gtk_widget_destroy(d);
  // Escape or the window's close button: the answer that never proceeds.
  bool answered = std::find(style.answers.begin(), style.answers.end(), r) != style.answers.end();
  return answered ? r : style.closedAnswer;
}

// Replacing an existing file asks first, as the Windows dialog's
// overwrite prompt does (after the default extension was added).
bool mayReplace(const std::string& path) {
  if (!g_file_test(path.c_str(), G_FILE_TEST_EXISTS)) return true;
  gchar* base = g_filename_display_basename(path.c_str());
  gchar* text = g_strdup_printf(gtkText("A file named “%s” already exists.  Do you want to replace it?"), base);
  int r = messageBox(text, "", kAskYesNo);
  g_free(text);
  g_free(base);
  return r == kAnswerYes;
}

std::string chooseFile(const std::string& kind, bool opening) {
  ModalScope modal;
  GtkWidget* d = gtk_file_chooser_dialog_new(
      tr(opening ? "Abrir" : "Guardar").c_str(), owner(),
      opening ? GTK_FILE_CHOOSER_ACTION_OPEN : GTK_FILE_CHOOSER_ACTION_SAVE, gtkText("_Cancel"),
      GTK_RESPONSE_CANCEL, gtkText(opening ? "_Open" : "_Save"), GTK_RESPONSE_ACCEPT, nullptr);
  GtkFileChooser* fc = GTK_FILE_CHOOSER(d);
  gtk_file_chooser_set_local_only(fc, TRUE);
  gtk_file_chooser_set_do_overwrite_confirmation(fc, FALSE);  // asked below, with the extension added
  gtk_dialog_set_default_response(GTK_DIALOG(d), GTK_RESPONSE_ACCEPT);
  GtkFileFilter* filter = gtk_file_filter_new();
  gtk_file_filter_set_name(filter, filterLabel(kind).c_str());
  for (const std::string& g : filterGlobs(kind)) gtk_file_filter_add_pattern(filter, g.c_str());
  gtk_file_chooser_add_filter(fc, filter);
  gtk_file_chooser_set_filter(fc, filter);
  if (!gtkHost.folder.empty()) gtk_file_chooser_set_current_folder(fc, gtkHost.folder.c_str());

  std::string chosen;
  while (gtk_dialog_run(GTK_DIALOG(d)) == GTK_RESPONSE_ACCEPT) {
    gchar* name = gtk_file_chooser_get_filename(fc);
    if (!name) continue;  // nothing local chosen: the dialog stays
    std::string path = opening ? std::string(name) : withDefaultExtension(name, kind);
    g_free(name);
    if (opening || mayReplace(path)) {
      chosen = path;
      break;
    }
  }
  gtk_widget_destroy(d);
  if (!chosen.empty()) {
    gchar* dir = g_path_get_dirname(chosen.c_str());
    gtkHost.folder = dir;
    g_free(dir);
  }
  return chosen;
}

uint8_t channel(double v) { return uint8_t(std::lround(std::clamp(v, 0.0, 1.0) * 255)); }

std::optional<RGBA> chooseColour(RGBA initial) {
  ModalScope modal;
  GtkWidget* d = gtk_color_chooser_dialog_new(tr("Color").c_str(), owner());
  GtkColorChooser* cc = GTK_COLOR_CHOOSER(d);
  gtk_color_chooser_set_use_alpha(cc, FALSE);
  GdkRGBA start{initial.R / 255.0, initial.G / 255.0, initial.B / 255.0, 1.0};
  gtk_color_chooser_set_rgba(cc, &start);
  std::optional<RGBA> out;
  if (gtk_dialog_run(GTK_DIALOG(d)) == GTK_RESPONSE_OK) {
    GdkRGBA c;
    gtk_color_chooser_get_rgba(cc, &c);
    out = RGBA{channel(c.red), channel(c.green), channel(c.blue), 255};
  }
  gtk_widget_destroy(d);
  return out;
}

}  // namespace

void installServices() {
  host.ask = [](const std::string& text, int flags) { return messageBox(text, "", flags); };
  host.choose = chooseFile;
  host.chooseColor = chooseColour;
  host.beep = [](int) { gdk_display_beep(gdk_display_get_default()); };
  host.keyDown = keyHeld;
  host.present = [] {
    // Painted as while a dialog is open: kit.screen as it is, no layout.
    GdkWindow* w = gtk_widget_get_window(gtkHost.area);
    if (!w) return;
    bool was = app.modal;
    app.modal = true;
    gtk_widget_queue_draw(gtkHost.area);
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    gdk_window_process_updates(w, FALSE);
    G_GNUC_END_IGNORE_DEPRECATIONS
    app.modal = was;
  };
  // No capture call: the press's implicit grab already brings the moves
  // and the release from outside the window until the button is let go.
  host.cacheDir = g_get_user_cache_dir();
  // The user's preferred message language, from the locale settings.
  const gchar* const* names = g_get_language_names();
  host.systemLanguage = names && names[0] ? languageOf(names[0]) : 0;
}

}  // namespace tarn::linux_host
