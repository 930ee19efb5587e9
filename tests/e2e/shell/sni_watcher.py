#!/usr/bin/env python3
"""A StatusNotifierItem watcher with a host registered, on the session bus the environment names,
and the host's side of an item's menu.

usage: sni_watcher.py                      the watcher: prints "ready" once it owns its name,
                                           then "item SENDER PATH" for every item that registers;
                                           ends on SIGTERM
       sni_watcher.py item SENDER PATH     the item's title, icon file and menu rows, as JSON
       sni_watcher.py click SENDER PATH CAPTION   sends "clicked" to the menu row of that caption
       sni_watcher.py secondary SENDER PATH      the item's secondary activation (a middle click)

Runs under the system's Python, which has the GObject bindings (python3-gi).
"""

import json
import os
import signal
import sys

from gi.repository import Gio, GLib

XML = '''<node><interface name="org.kde.StatusNotifierWatcher">
  <method name="RegisterStatusNotifierItem"><arg name="service" type="s" direction="in"/></method>
  <method name="RegisterStatusNotifierHost"><arg name="service" type="s" direction="in"/></method>
  <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
  <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
  <property name="ProtocolVersion" type="i" access="read"/>
  <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
  <signal name="StatusNotifierHostRegistered"/>
</interface></node>'''

items = []


def on_call(conn, sender, path, iface, method, params, invocation):
    if method == 'RegisterStatusNotifierItem':
        service = params.unpack()[0]
        # An item names its object path, or a bus name with the default path.
        item_path = service if service.startswith('/') else '/StatusNotifierItem'
        name = sender if service.startswith('/') else service
        items.append(name + item_path)
        print('item', name, item_path, flush=True)
        conn.emit_signal(None, '/StatusNotifierWatcher', 'org.kde.StatusNotifierWatcher',
                         'StatusNotifierItemRegistered', GLib.Variant('(s)', (name + item_path,)))
    invocation.return_value(None)


def on_get(conn, sender, path, iface, prop):
    return {'RegisteredStatusNotifierItems': GLib.Variant('as', items),
            'IsStatusNotifierHostRegistered': GLib.Variant('b', True),
            'ProtocolVersion': GLib.Variant('i', 0)}.get(prop)


def item(name, path):
    conn = Gio.bus_get_sync(Gio.BusType.SESSION, None)

    def call(obj, iface, method, args, signature):
        return conn.call_sync(name, obj, iface, method, GLib.Variant(signature, args), None, Gio.DBusCallFlags.NONE,
                              10000, None).unpack()

    def prop(p):
        return call(path, 'org.freedesktop.DBus.Properties', 'Get', ('org.kde.StatusNotifierItem', p), '(ss)')[0]

    menu = prop('Menu')
    _, (_, _, children) = call(menu, 'com.canonical.dbusmenu', 'GetLayout', (0, -1, []), '(iias)')
    rows = [['-' if props.get('type') == 'separator' else props.get('label', ''), row, props.get('enabled', True)]
            for row, props, _ in children if props.get('visible', True)]
    return {'title': prop('Title'), 'icon': os.path.join(prop('IconThemePath'), prop('IconName') + '.png'),
            'menu': menu, 'rows': rows}, call


def main():
    if len(sys.argv) > 1:
        found, call = item(sys.argv[2], sys.argv[3])
        if sys.argv[1] == 'secondary':
            call(sys.argv[3], 'org.kde.StatusNotifierItem', 'SecondaryActivate', (0, 0), '(ii)')
        elif sys.argv[1] == 'click':
            row = [r[1] for r in found['rows'] if r[0] == sys.argv[4]][0]
            call(found['menu'], 'com.canonical.dbusmenu', 'Event', (row, 'clicked', GLib.Variant('s', ''), 0), '(isvu)')
        else:
            print(json.dumps(found, ensure_ascii=False))
        return 0
    loop = GLib.MainLoop()
    conn = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    info = Gio.DBusNodeInfo.new_for_xml(XML).interfaces[0]
    conn.register_object('/StatusNotifierWatcher', info, on_call, on_get, None)

    def acquired(*_):
        print('ready', flush=True)

    Gio.bus_own_name_on_connection(conn, 'org.kde.StatusNotifierWatcher', Gio.BusNameOwnerFlags.NONE, acquired,
                                   lambda *_: loop.quit())
    GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGTERM, loop.quit)
    loop.run()


if __name__ == '__main__':
    sys.exit(main())
