#!/usr/bin/python3
"""A stand-in for org.gnome.SessionManager on a private session bus, for
scripts/linux/session_end.sh.

usage: fake_session_manager.py READY_FILE LOG

Owns the name, takes one RegisterClient, waits for READY_FILE to appear (the
drawing is on screen), then ends the session as gnome-session does: the
signal QueryEndSession to the client, its EndSessionResponse, then
EndSession and its response. Every step is one line of LOG; the process
exits after the end (or after 40 s)."""
import os
import sys

from gi.repository import Gio, GLib

READY, LOG = sys.argv[1], sys.argv[2]
CLIENT = "/org/gnome/SessionManager/Client1"
XML = """
<node>
  <interface name="org.gnome.SessionManager">
    <method name="RegisterClient">
      <arg type="s" name="app_id" direction="in"/>
      <arg type="s" name="client_startup_id" direction="in"/>
      <arg type="o" name="client_id" direction="out"/>
    </method>
  </interface>
  <interface name="org.gnome.SessionManager.ClientPrivate">
    <method name="EndSessionResponse">
      <arg type="b" name="is_ok" direction="in"/>
      <arg type="s" name="reason" direction="in"/>
    </method>
  </interface>
</node>"""
node = Gio.DBusNodeInfo.new_for_xml(XML)
loop = GLib.MainLoop()
state = {"client": None, "stage": "waiting", "conn": None}


def log(line):
    with open(LOG, "a") as f:
        f.write(line + "\n")


def emit(name):
    state["conn"].emit_signal(state["client"], CLIENT, "org.gnome.SessionManager.ClientPrivate", name,
                              GLib.Variant("(u)", (0,)))
    log("sent " + name)


def on_call(conn, sender, path, iface, method, params, invocation):
    if method == "RegisterClient":
        app_id, _ = params.unpack()
        state["client"] = sender
        log("registered " + app_id)
        invocation.return_value(GLib.Variant("(o)", (CLIENT,)))
        GLib.timeout_add(100, wait_ready)
    elif method == "EndSessionResponse":
        ok, reason = params.unpack()
        invocation.return_value(None)
        if state["stage"] == "query":
            log("query answered " + ("true" if ok else "false"))
            state["stage"] = "end"
            emit("EndSession")
        elif state["stage"] == "end":
            log("end answered " + ("true" if ok else "false"))
            GLib.timeout_add(500, loop.quit)


def wait_ready():
    if not os.path.exists(READY):
        return True
    state["stage"] = "query"
    emit("QueryEndSession")
    return False


def on_bus(conn, name):
    state["conn"] = conn
    conn.register_object("/org/gnome/SessionManager", node.interfaces[0], on_call, None, None)
    conn.register_object(CLIENT, node.interfaces[1], on_call, None, None)


def on_name(conn, name):
    log("owned " + name)


Gio.bus_own_name(Gio.BusType.SESSION, "org.gnome.SessionManager", Gio.BusNameOwnerFlags.NONE, on_bus, on_name,
                 lambda *a: log("name lost"))
GLib.timeout_add_seconds(40, loop.quit)
loop.run()
