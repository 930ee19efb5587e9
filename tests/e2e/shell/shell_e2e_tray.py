#!/usr/bin/env python3
"""The notification area, the main window's own menus and the about dialog.

usage: shell_e2e_tray.py XINGYOUFANG DEMOSITE_SERVER OUTPUT_FOLDER CASE

Cases: tray (a tray host from Debian, trayer, on the test's display: hiding to it and coming
back, the tray menu, "退出"), click (a single click on the icon shows, raises and hides), sni (a
StatusNotifierItem watcher with a host on a session bus of the test's own and no XEmbed tray: the
item registers, its menu holds the tray menu's rows, its items act), no_tray (no notification area:
the window stays reachable), about
(the caption's menu button, the main menu, the about dialog and its link).

Built on shell_harness.py; screenshots are left in OUTPUT_FOLDER.
"""

import json
import os
import re
import subprocess
import threading
import time

from shell_harness import (GAME, OUT, Shell, bitmap_size, caption_button, click, dialog_button, find_window, grab, hover,
                           press_caption_button, run_cases, screenshot, skin_metrics, still, wait_for, window_gone,
                           window_ids, xdo)

# The host side runs under the system's Python, which has the GObject bindings.
SYSTEM_PYTHON = '/usr/bin/python3'

TRAY_MENU = ['显示/隐藏', '关于游戏大厅...', '关于云帆游戏...', '-', '云帆游戏首页', '云帆游戏社区', '-', '检查新版本', '-', '退出']
MAIN_MENU = ['登录帐号', '-', '关于游戏大厅...', '关于云帆游戏...', '-', '云帆游戏首页', '云帆游戏社区', '-', '全部静音', '-',
             '检查新版本', '在线帮助']


class TrayShell(Shell):
    """A shell whose close and minimise buttons go to the tray, and which asks before closing."""

    def prepare(self):
        with open(self.ini, 'w', newline='\r\n') as f:
            f.write('[General]\nHomeSite=%s\nCloseToTray=1\nMiniToTray=1\naskClose=1\n'
                    '[Window]\nLeft=0\nTop=0\nWidth=800\nHeight=600\nState=0\n' % self.site.base)


class Trayer:
    """A notification area on the display, in the screen's top right corner."""

    def __init__(self, x):
        self.proc = subprocess.Popen(
            ['trayer', '--edge', 'top', '--align', 'right', '--widthtype', 'request', '--height', '24',
             '--SetDockType', 'false', '--SetPartialStrut', 'false', '--transparent', 'false', '--tint', '0xd0d0d0'],
            env=x.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.x = x
        # It owns the system tray selection once it runs.
        wait_for('the tray host', lambda: self.owns_selection(), 20)

    def owns_selection(self):
        if self.proc.poll() is not None:
            raise AssertionError('trayer ended: %s' % self.proc.returncode)
        r = subprocess.run(['xdotool', 'search', '--class', 'trayer'], env=self.x.env, stdout=subprocess.PIPE, text=True)
        return bool(r.stdout.split())

    def stop(self):
        if self.proc.poll() is None:
            self.proc.terminate()
        try:
            self.proc.wait(10)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()


def main_window_id(x, shell):
    """The X window of the main window: titled like the tray icon, so told apart by its place."""
    wx, wy, ww, wh = shell.numbers('window')

    def look():
        for wid in window_ids(x, '星游坊'):
            g = dict(l.split('=') for l in xdo(x, 'getwindowgeometry', '--shell', wid).split())
            if (int(g['X']), int(g['Y']), int(g['WIDTH']), int(g['HEIGHT'])) == (wx, wy, ww, wh):
                return wid
        return None
    return wait_for('the main window', look)


def map_state(x, wid):
    out = subprocess.run(['xwininfo', '-id', wid], env=x.env, stdout=subprocess.PIPE, text=True, check=True).stdout
    return [l.split(':', 1)[1].strip() for l in out.splitlines() if 'Map State' in l][0]


def wm_states(x, wid):
    out = subprocess.run(['xprop', '-id', wid, '_NET_WM_STATE'], env=x.env, stdout=subprocess.PIPE, text=True,
                         check=True).stdout
    return out.split('=', 1)[1].replace(',', ' ').split() if '=' in out else []


def icon_sizes(x, wid):
    """The sizes of the window's icon images (_NET_WM_ICON), as xprop lists them."""
    # Read whole: xprop stops at a few kilobytes by default.
    out = subprocess.run(['xprop', '-len', '4000000', '-id', wid, '_NET_WM_ICON'], env=x.env, stdout=subprocess.PIPE,
                         text=True, check=True).stdout
    return sorted({int(w) for w, h in re.findall(r'Icon \((\d+) x (\d+)\)', out) if w == h})


ICON_SIZES = [16, 22, 24, 32, 48, 64, 128, 256]


def open_menu(shell):
    """The rows of the open menu top to bottom, captions and '-' for separators."""
    rows = []
    for key, value in shell.report.items():
        if key.startswith('menu '):
            rows.append((int(value[2]), key[5:]))
        elif key.startswith('menusep '):
            rows.append((int(value[1]), '-'))
    return [caption for _, caption in sorted(rows)]


def menu_item(shell, caption):
    x, y, w, h = shell.numbers('menu ' + caption)[-4:]
    return x + w // 2, y + h // 2


def tray_point(shell):
    n = shell.numbers('tray')
    assert n and n[0] == 1, 'the tray icon is not shown: %s' % n
    x, y, w, h = n[1:5]
    return x + w // 2, y + h // 2


def wait_hidden(x, shell, wid):
    wait_for('the window hidden', lambda: 'hidden' in shell.report and map_state(x, wid) == 'IsUnMapped')
    # A window manager takes the state off a withdrawn window (which no taskbar lists anyway).
    if not x.wm:
        assert '_NET_WM_STATE_SKIP_TASKBAR' in wm_states(x, wid), wm_states(x, wid)
    assert shell.proc.poll() is None, 'the shell ended'


def wait_back(x, shell, wid):
    wait_for('the window back', lambda: 'window' in shell.report and map_state(x, wid) == 'IsViewable')
    assert '_NET_WM_STATE_SKIP_TASKBAR' not in wm_states(x, wid), wm_states(x, wid)


def double_click_tray(x, shell):
    point = tray_point(shell)
    xdo(x, 'mousemove', '--sync', point[0], point[1])
    time.sleep(0.2)
    xdo(x, 'click', '--repeat', 2, '--delay', 80, 1)


def case_tray(x, site):
    tray = Trayer(x)
    shell = TrayShell(x, site, os.path.join(OUT, 'prog-tray'), (0, 0, 800, 600))
    try:
        shell.wait_tabs(1, 0)
        host = shell.launch(GAME)
        shell.wait_tabs(2, 1)
        wait_for('the tray icon embedded', lambda: (shell.numbers('tray') or [0])[0] == 1, 30)
        wid = main_window_id(x, shell)
        assert map_state(x, wid) == 'IsViewable'

        # The close button with CloseToTray: hidden, no taskbar button, no close prompt.
        press_caption_button(x, shell, 0)
        wait_hidden(x, shell, wid)
        assert not window_ids(x, '关闭提示'), 'the close prompt came up'
        double_click_tray(x, shell)
        wait_back(x, shell, wid)

        # The minimise button with MiniToTray: the same routine.
        press_caption_button(x, shell, 2)
        wait_hidden(x, shell, wid)
        # A second start of the program brings the hidden window back in full.
        second = subprocess.run([shell.exe], env=shell.env, timeout=60)
        assert second.returncode == 0, second.returncode
        wait_back(x, shell, wid)

        # The tray menu by the right button, while the window is hidden; its items in order.
        press_caption_button(x, shell, 0)
        wait_hidden(x, shell, wid)
        click(x, tray_point(shell), button=3)
        wait_for('the tray menu', lambda: open_menu(shell) == TRAY_MENU)
        time.sleep(0.5)
        screenshot(x, 'tray-menu.png')
        # "显示/隐藏" shows the window, and from there hides it again.
        click(x, menu_item(shell, '显示/隐藏'))
        wait_back(x, shell, wid)
        click(x, tray_point(shell), button=3)
        wait_for('the tray menu', lambda: open_menu(shell) == TRAY_MENU)
        time.sleep(0.3)
        click(x, menu_item(shell, '显示/隐藏'))
        wait_hidden(x, shell, wid)

        # "退出": the shell ends at once, with askClose set and no prompt; every tab host ends.
        click(x, tray_point(shell), button=3)
        wait_for('the tray menu', lambda: open_menu(shell) == TRAY_MENU)
        time.sleep(0.3)
        click(x, menu_item(shell, '退出'))
        wait_for('the shell to end', lambda: shell.proc.poll() is not None, 30)
        assert shell.proc.returncode == 0, shell.proc.returncode
        assert not window_ids(x, '关闭提示'), 'the close prompt came up'
        wait_for('the tab host to end', lambda: host.poll() is not None, 20)
        assert shell.setting('askClose') == '1', 'the close prompt was answered'
    finally:
        shell.stop()
        tray.stop()


def focused_window(x):
    return xdo(x, 'getwindowfocus').strip()


def click_tray(x, shell):
    """One left click on the tray icon, apart in time from any click before it."""
    time.sleep(0.6)  # longer than a double-click takes
    point = tray_point(shell)
    xdo(x, 'mousemove', '--sync', point[0], point[1])
    time.sleep(0.2)
    xdo(x, 'click', 1)


def case_click(x, site):
    """A single click on the tray icon hides the window that is active on screen, brings a hidden
    one back, and brings one that another window keeps behind to the front; a double-click still
    brings the window back."""
    tray = Trayer(x)
    shell = TrayShell(x, site, os.path.join(OUT, 'prog-click'), (0, 0, 800, 600))
    try:
        shell.wait_tabs(1, 0)
        wait_for('the tray icon embedded', lambda: (shell.numbers('tray') or [0])[0] == 1, 30)
        wid = main_window_id(x, shell)
        xdo(x, 'windowfocus', '--sync', wid)
        click_tray(x, shell)
        wait_hidden(x, shell, wid)
        click_tray(x, shell)
        wait_back(x, shell, wid)
        wait_for('the window active', lambda: focused_window(x) == wid)

        # Another window has the keyboard: a click brings the shell's window forward, it stays.
        other = subprocess.run(['xdotool', 'search', '--onlyvisible', '--class', 'trayer'], env=x.env,
                               stdout=subprocess.PIPE, text=True).stdout.split()[0]
        xdo(x, 'windowfocus', '--sync', other)
        wait_for('the other window active', lambda: focused_window(x) == other)
        click_tray(x, shell)
        wait_for('the window active again', lambda: focused_window(x) == wid)
        assert map_state(x, wid) == 'IsViewable' and 'hidden' not in shell.report

        # The double-click on the active window leaves it shown.
        time.sleep(0.6)
        double_click_tray(x, shell)
        time.sleep(1.5)
        wait_back(x, shell, wid)
        screenshot(x, 'tray-click.png')
    finally:
        shell.stop()
        tray.stop()


WATCHER = [SYSTEM_PYTHON, os.path.join(os.path.dirname(os.path.abspath(__file__)), 'sni_watcher.py')]


class SessionBus:
    """A private D-Bus session bus with a StatusNotifierItem watcher on it that reports a host."""

    def __init__(self):
        self.daemon = subprocess.Popen(['dbus-daemon', '--session', '--nofork', '--print-address=1'],
                                       stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        self.watcher = None
        self.items = []
        try:
            self.address = self.daemon.stdout.readline().strip()
            assert self.address, 'dbus-daemon gave no address'
            self.env = dict(os.environ, DBUS_SESSION_BUS_ADDRESS=self.address)
            self.watcher = subprocess.Popen(WATCHER, env=self.env, stdout=subprocess.PIPE, text=True)
            assert self.watcher.stdout.readline().strip() == 'ready', 'the watcher did not start'
        except BaseException:
            self.stop()
            raise
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.watcher.stdout:
            parts = line.split()
            if parts and parts[0] == 'item':
                self.items.append((parts[1], parts[2]))

    def item(self, name, path):
        """The item's title, icon file and menu rows ([caption or '-', id, enabled]), as a host reads them."""
        out = subprocess.run(WATCHER + ['item', name, path], env=self.env, stdout=subprocess.PIPE, text=True,
                             check=True, timeout=60).stdout
        return json.loads(out)

    def click(self, name, path, caption):
        subprocess.run(WATCHER + ['click', name, path, caption], env=self.env, check=True, timeout=60)

    def secondary(self, name, path):
        subprocess.run(WATCHER + ['secondary', name, path], env=self.env, check=True, timeout=60)

    def stop(self):
        for p in (self.watcher, self.daemon):
            if p is None:
                continue
            if p.poll() is None:
                p.terminate()
            try:
                p.wait(10)
            except subprocess.TimeoutExpired:
                p.kill()
                p.wait()


def case_sni(x, site):
    bus = SessionBus()
    os.environ['DBUS_SESSION_BUS_ADDRESS'] = bus.address
    shell = TrayShell(x, site, os.path.join(OUT, 'prog-sni'), (0, 0, 800, 600))
    try:
        shell.wait_tabs(1, 0)
        name, path = wait_for('the item registered', lambda: bus.items and bus.items[0], 30)
        wait_for('the item reported shown', lambda: shell.numbers('tray') == [2], 30)
        item = bus.item(name, path)
        assert item['title'] == '星游坊', item
        assert os.path.getsize(item['icon']) > 0, item
        # The tray menu's rows, every one enabled while no update check runs.
        assert [r[0] for r in item['rows']] == TRAY_MENU, item['rows']
        assert all(r[2] for r in item['rows']), item['rows']
        wid = main_window_id(x, shell)

        # With only the host's item, the close button with CloseToTray still hides the window; the
        # item's secondary activation (a host has no double-click) brings it back.
        press_caption_button(x, shell, 0)
        wait_hidden(x, shell, wid)
        bus.secondary(name, path)
        wait_back(x, shell, wid)
        press_caption_button(x, shell, 0)
        wait_hidden(x, shell, wid)
        # "显示/隐藏" from the host's menu brings it back, and hides it again.
        bus.click(name, path, '显示/隐藏')
        wait_back(x, shell, wid)
        bus.click(name, path, '显示/隐藏')
        wait_hidden(x, shell, wid)
        # "退出" ends the shell at once, with askClose set and no prompt.
        bus.click(name, path, '退出')
        wait_for('the shell to end', lambda: shell.proc.poll() is not None, 30)
        assert shell.proc.returncode == 0, shell.proc.returncode
        assert not window_ids(x, '关闭提示'), 'the close prompt came up'
        assert not os.path.exists(item['icon']), 'the icon file was left behind'
    finally:
        shell.stop()
        bus.stop()
        os.environ.pop('DBUS_SESSION_BUS_ADDRESS', None)


def case_no_tray(x, site):
    shell = TrayShell(x, site, os.path.join(OUT, 'prog-no-tray'), (0, 0, 800, 600))
    try:
        shell.wait_tabs(1, 0)
        wait_for('the tray state', lambda: shell.numbers('tray') == [0])
        wid = main_window_id(x, shell)
        # Without a notification area, hiding would leave the window out of reach: the close and
        # minimise buttons minimise it instead. With no window manager on the display, a minimise
        # is a request to one (XIconifyWindow): the window stays mapped and keeps its taskbar state.
        for button in (0, 2):
            press_caption_button(x, shell, button)
            time.sleep(1.0)
            assert 'hidden' not in shell.report, 'hidden with no tray'
            assert map_state(x, wid) == 'IsViewable', map_state(x, wid)
            assert '_NET_WM_STATE_SKIP_TASKBAR' not in wm_states(x, wid), wm_states(x, wid)
            assert not window_ids(x, '关闭提示'), 'the close prompt came up'
            assert shell.proc.poll() is None, 'the shell ended'
        screenshot(x, 'no-tray.png')
    finally:
        shell.stop()


def case_about(x, site):
    shell = TrayShell(x, site, os.path.join(OUT, 'prog-about'), (0, 0, 800, 600))
    try:
        shell.wait_tabs(1, 0)
        time.sleep(1.0)
        # Every window carries the program icon in all its sizes.
        assert icon_sizes(x, main_window_id(x, shell)) == ICON_SIZES, icon_sizes(x, main_window_id(x, shell))
        # The caption's menu button opens the main menu under it; Esc closes it, and the caption
        # buttons answer the pointer again.
        press_caption_button(x, shell, 3)
        wait_for('the main menu', lambda: open_menu(shell) == MAIN_MENU)
        time.sleep(0.5)
        screenshot(x, 'main-menu.png')
        xdo(x, 'key', 'Escape')
        wait_for('the menu closed', lambda: not open_menu(shell))
        caption_button(x, shell, 0)

        # "关于云帆游戏..." opens the site's about page in a tab.
        press_caption_button(x, shell, 3)
        wait_for('the main menu', lambda: open_menu(shell) == MAIN_MENU)
        time.sleep(0.3)
        click(x, menu_item(shell, '关于云帆游戏...'))
        shell.wait_tabs(2, 1)
        wait_for('the about page', lambda: site.hits('/about') >= 1, 30)

        # "关于游戏大厅...": the about dialog; its link opens the home site in a tab behind it.
        press_caption_button(x, shell, 3)
        wait_for('the main menu', lambda: open_menu(shell) == MAIN_MENU)
        time.sleep(0.3)
        click(x, menu_item(shell, '关于游戏大厅...'))
        left, top, w, h = find_window(x, '关于')
        th, b = skin_metrics()
        assert (w, h) == (b + 322 + b, th + 176 + b), (w, h)
        assert icon_sizes(x, window_ids(x, '关于')[-1]) == ICON_SIZES
        time.sleep(0.5)
        screenshot(x, 'about.png')
        # The link stands just above the copyright line, underlined while the pointer is over it.
        link = (left + b + 32 + 10, top + th + 112 - 5 - 8)
        underline = (left + b + 32, top + th + 112 - 5 - 1, 60, 1)
        away = (left + b + 24, top + th + 80)
        xdo(x, 'mousemove', '--sync', *away)
        plain = wait_for('the link drawn', lambda: still(x, underline))
        hover(x, link, 'the link underlined', lambda: grab(x, underline) != plain)
        homes = site.hits('/')
        xdo(x, 'click', 1)
        shell.wait_tabs(3, 2)
        wait_for('the home page', lambda: site.hits('/') > homes, 30)
        time.sleep(0.5)
        assert window_ids(x, '关于'), 'the about dialog closed'
        hover(x, away, 'the underline gone', lambda: grab(x, underline) == plain)
        click(x, dialog_button(x, '关于', 1))  # its only button sits where Cancel would
        window_gone(x, '关于')
        assert shell.proc.poll() is None
    finally:
        shell.stop()


if __name__ == '__main__':
    run_cases({'tray': case_tray, 'click': case_click, 'sni': case_sni, 'no_tray': case_no_tray, 'about': case_about})
