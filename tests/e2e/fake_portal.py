#!/usr/bin/python3
"""A stand-in for the desktop portal's file chooser on a private session bus: it owns
org.freedesktop.portal.Desktop and answers OpenFile by choosing the file named on its
command line ("none": it answers that the parent closed the chooser)."""
import sys

from gi.repository import Gio, GLib

CHOSEN = sys.argv[1]
XML = """<node><interface name="org.freedesktop.portal.FileChooser">
<method name="OpenFile"><arg type="s" direction="in"/><arg type="s" direction="in"/>
<arg type="a{sv}" direction="in"/><arg type="o" direction="out"/></method>
</interface></node>"""


def on_call(connection, sender, path, interface, method, parameters, invocation):
    options = parameters.unpack()[2]
    token = options.get("handle_token", "t")
    handle = "/org/freedesktop/portal/desktop/request/%s/%s" % (sender[1:].replace(".", "_"), token)
    invocation.return_value(GLib.Variant("(o)", (handle,)))
    if CHOSEN == "none":
        results = (1, {})
    else:
        results = (0, {"uris": GLib.Variant("as", [Gio.File.new_for_path(CHOSEN).get_uri()])})
    connection.emit_signal(sender, handle, "org.freedesktop.portal.Request", "Response",
                           GLib.Variant("(ua{sv})", results))


def on_bus(connection, name):
    info = Gio.DBusNodeInfo.new_for_xml(XML).interfaces[0]
    connection.register_object("/org/freedesktop/portal/desktop", info, on_call, None, None)


def on_name(connection, name):
    print("ready", flush=True)


Gio.bus_own_name(Gio.BusType.SESSION, "org.freedesktop.portal.Desktop", Gio.BusNameOwnerFlags.NONE,
                 on_bus, on_name, None)
GLib.MainLoop().run()
