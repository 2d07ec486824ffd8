// The session's end on Linux. A session manager that speaks
// org.gnome.SessionManager over D-Bus asks whether the session may end
// (QueryEndSession) and then ends it (EndSession, Stop); other session
// managers and systemd end what is left with SIGTERM, a closed terminal
// with SIGHUP. Each time the work goes to rescue copies and the settings
// are written (appEndSession), nothing is asked, and the process ends.
#include <gio/gio.h>
#include <glib-unix.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/gtk/gtk_host.h"
#include "ui/app.h"

namespace tarn::linux_host {

namespace {

constexpr const char* kManager = "org.gnome.SessionManager";
constexpr const char* kManagerPath = "/org/gnome/SessionManager";
constexpr const char* kClientInterface = "org.gnome.SessionManager.ClientPrivate";

struct SessionClient {
  GDBusConnection* bus = nullptr;
  std::string path;  // this program's client object at the session manager
};
SessionClient client;

// The copies and settings are on disk: the process ends at once, also from
// inside a dialog's own loop.
[[noreturn]] void endProcess() {
  std::fflush(nullptr);
  std::exit(0);
}

// Answers the manager, and waits until the answer has left.
void respond(bool ok) {
  GVariant* r = g_dbus_connection_call_sync(client.bus, kManager, client.path.c_str(), kClientInterface,
                                            "EndSessionResponse", g_variant_new("(bs)", ok, ""), nullptr,
                                            G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, nullptr);
  if (r) g_variant_unref(r);
}

void onClientSignal(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* name, GVariant*,
                    gpointer) {
  if (std::strcmp(name, "QueryEndSession") == 0) {
    appEndSession();
    respond(true);  // nothing is left to lose; the session may end
  } else if (std::strcmp(name, "EndSession") == 0) {
    appEndSession();  // nothing new when the query already copied this state
    respond(true);
    endProcess();
  } else if (std::strcmp(name, "Stop") == 0) {
    appEndSession();
    endProcess();
  }
  // CancelEndSession: the session goes on, and so does the work.
}

void registered(GObject* source, GAsyncResult* result, gpointer) {
  GVariant* r = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr);
  if (!r) return;  // no session manager of this kind
  const gchar* path = nullptr;
  g_variant_get(r, "(&o)", &path);
  client.path = path;
  g_dbus_connection_signal_subscribe(client.bus, kManager, kClientInterface, nullptr, client.path.c_str(), nullptr,
                                     G_DBUS_SIGNAL_FLAGS_NONE, onClientSignal, nullptr, nullptr);
  g_variant_unref(r);
}

gboolean onTerminate(gpointer) {
  appEndSession();
  endProcess();
}

// A session bus to ask, without starting one (autolaunch) where there is none.
bool haveSessionBus() {
  if (g_getenv("DBUS_SESSION_BUS_ADDRESS")) return true;
  const char* runtime = g_getenv("XDG_RUNTIME_DIR");
  return runtime && g_file_test((std::string(runtime) + "/bus").c_str(), G_FILE_TEST_EXISTS);
}

}  // namespace

void connectSession() {
  g_unix_signal_add(SIGTERM, onTerminate, nullptr);
  g_unix_signal_add(SIGHUP, onTerminate, nullptr);
  if (!haveSessionBus()) return;
  client.bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (!client.bus) return;
  const char* startup = g_getenv("DESKTOP_AUTOSTART_ID");
  g_dbus_connection_call(client.bus, kManager, kManagerPath, kManager, "RegisterClient",
                         g_variant_new("(ss)", kAppId, startup ? startup : ""), G_VARIANT_TYPE("(o)"),
                         G_DBUS_CALL_FLAGS_NO_AUTO_START, -1, nullptr, registered, nullptr);
  g_unsetenv("DESKTOP_AUTOSTART_ID");  // not handed on to programs started from here
}

}  // namespace tarn::linux_host
