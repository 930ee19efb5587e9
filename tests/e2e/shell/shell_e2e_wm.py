#!/usr/bin/env python3
"""What a window manager does to the main window, and the same cases on bare X: a saved place
off the screen, coming back from the tray where it was, and full screen.

usage: shell_e2e_wm.py XINGYOUFANG DEMOSITE_SERVER OUTPUT_FOLDER CASE

Cases: placement (Left=1800, Top=900 on a 1280x800 screen: the window comes up wholly on the
work area, its size capped to it), tray_place (hidden to the tray and back by a double-click on
the icon: same place, same size), full_screen (F11 covers the whole monitor, panel included, in
the manager's full-screen state; F11 again leaves it maximised under a manager, at its old
rectangle without one), caption (a double-click on the caption maximises, the next one gives the
place and size before back; a drag past the threshold moves the window), hints (the close
button's hint of a window at the screen's right edge stays on the screen), overflow (a short click
outside the toolbar's overflow bar closes it), hint_restore (after maximise and restore by the caption button the close button's hint comes up at the
pointer), first_frame (the first frame is at the saved size with the side bar's search box laid out). Under openbox (XYF_E2E_WM=openbox) a panel with a strut along the bottom
edge takes room from the work area.

Built on shell_harness.py; screenshots are left in OUTPUT_FOLDER.
"""

import os
import subprocess
import time

from shell_harness import (CAPTION_HINTS, OUT, SCREEN_H, SCREEN_W, Shell, bitmap_size, caption_button, click, drag,
                           find_window, hover, press_caption_button, run_cases,
                           screenshot, skin_metrics, wait_for, window_ids, xdo)
from shell_e2e_tray import Trayer, double_click_tray, main_window_id, wait_back, wait_hidden, wm_states

PANEL_H = 24


class Panel:
    """A dock along the bottom edge that reserves its strip (trayer as a panel)."""

    def __init__(self, x):
        self.proc = subprocess.Popen(
            ['trayer', '--edge', 'bottom', '--align', 'left', '--widthtype', 'percent', '--width', '100',
             '--height', str(PANEL_H), '--SetDockType', 'true', '--SetPartialStrut', 'true', '--transparent', 'false',
             '--tint', '0x808080'], env=x.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_for('the panel\'s work area', lambda: work_area(x)[3] == SCREEN_H - PANEL_H, 30)

    def stop(self):
        self.proc.terminate()
        try:
            self.proc.wait(10)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()


def work_area(x):
    """The desktop's work area as the manager announces it, else the whole screen."""
    out = subprocess.run(['xprop', '-root', '_NET_WORKAREA'], env=x.env, stdout=subprocess.PIPE, text=True).stdout
    if '=' not in out:
        return 0, 0, SCREEN_W, SCREEN_H
    return tuple(int(v) for v in out.split('=', 1)[1].replace(',', ' ').split()[:4])


def with_panel(x, run):
    """Runs the case with a panel when a manager can honour its strut."""
    panel = Panel(x) if x.wm else None
    try:
        run()
    finally:
        if panel:
            panel.stop()


class PlacedShell(Shell):
    """A shell whose close and minimise buttons go to the tray, without a close prompt."""

    def prepare(self):
        text = open(self.ini, newline='').read()
        with open(self.ini, 'w', newline='') as f:
            f.write(text.replace('[Window]', 'CloseToTray=1\r\nMiniToTray=1\r\naskClose=0\r\n[Window]'))


def window_rect(shell):
    return tuple(shell.numbers('window'))


def case_placement(x, site):
    def run():
        shell = Shell(x, site, os.path.join(OUT, 'prog-placement'), (1800, 900, 1100, 780))
        try:
            shell.wait_tabs(1, 0)
            left, top, width, height = work_area(x)
            expected = (left + width - 1100, top + max(0, height - 780), 1100, min(780, height))
            wait_for('the window wholly on the work area at %s' % (expected,),
                     lambda: shell.numbers('window') and window_rect(shell) == expected, 30, lambda: window_rect(shell))
            screenshot(x, 'placement.png')
        finally:
            shell.stop()
    with_panel(x, run)


def case_tray_place(x, site):
    tray = Trayer(x)
    place = (150, 80, 800, 600)
    shell = PlacedShell(x, site, os.path.join(OUT, 'prog-tray-place'), place)
    try:
        shell.wait_tabs(1, 0)
        wait_for('the tray icon embedded', lambda: (shell.numbers('tray') or [0])[0] == 1, 30)
        wait_for('the window at its place', lambda: window_rect(shell) == place, 30, lambda: window_rect(shell))
        wid = main_window_id(x, shell)
        for button in (2, 0):  # minimise, then close: both go to the tray
            press_caption_button(x, shell, button)
            wait_hidden(x, shell, wid)
            double_click_tray(x, shell)
            wait_back(x, shell, wid)
            wait_for('the window back at its place', lambda: window_rect(shell) == place, 30,
                     lambda: window_rect(shell))
    finally:
        shell.stop()
        tray.stop()


def case_full_screen(x, site):
    def run():
        place = (40, 30, 800, 600)
        shell = Shell(x, site, os.path.join(OUT, 'prog-full-screen'), place)
        try:
            shell.wait_tabs(1, 0)
            wait_for('the window at its place', lambda: window_rect(shell) == place, 30, lambda: window_rect(shell))
            wid = main_window_id(x, shell)
            click(x, shell.panel_point(300, 200))
            xdo(x, 'key', 'F11')
            wait_for('full screen over the whole monitor',
                     lambda: shell.tabs()[2] == 1 and window_rect(shell) == (0, 0, SCREEN_W, SCREEN_H), 30,
                     lambda: (shell.tabs(), window_rect(shell)))
            if x.wm:
                assert '_NET_WM_STATE_FULLSCREEN' in wm_states(x, wid), wm_states(x, wid)
            screenshot(x, 'full-screen.png')
            xdo(x, 'key', 'F11')
            # Leaving keeps the window maximised (under a manager); without one it has no such
            # state and gets its rectangle back.
            after = work_area(x) if x.wm else place
            wait_for('full screen left', lambda: shell.tabs()[2] == 0 and window_rect(shell) == after, 30,
                     lambda: (shell.tabs(), window_rect(shell)))
            if x.wm:
                states = wm_states(x, wid)
                assert '_NET_WM_STATE_FULLSCREEN' not in states and '_NET_WM_STATE_MAXIMIZED_VERT' in states, states
        finally:
            shell.stop()
    with_panel(x, run)


def case_caption(x, site):
    def run():
        place = (100, 60, 800, 600)
        shell = Shell(x, site, os.path.join(OUT, 'prog-caption'), place)
        try:
            shell.wait_tabs(1, 0)
            wait_for('the window at its place', lambda: window_rect(shell) == place, 30, lambda: window_rect(shell))
            th, _ = skin_metrics()
            wid = main_window_id(x, shell)

            def caption_point():
                wx, wy, _, _ = window_rect(shell)
                return wx + 300, wy + th // 2
            if x.wm:
                for expected in (work_area(x), place):
                    point = caption_point()
                    xdo(x, 'mousemove', '--sync', point[0], point[1])
                    time.sleep(0.6)  # past the double-click time: the next two clicks are a pair of their own
                    xdo(x, 'click', '--repeat', 2, '--delay', 80, 1)
                    maximised = expected != place
                    # The rectangle and the manager's state both settled before the next pair.
                    wait_for('the window at %s after a double-click' % (expected,),
                             lambda: window_rect(shell) == expected and
                             ('_NET_WM_STATE_MAXIMIZED_VERT' in wm_states(x, wid)) == maximised, 30,
                             lambda: (window_rect(shell), wm_states(x, wid)))
            point = caption_point()
            drag(x, point, (point[0] + 100, point[1] + 50))
            moved = (place[0] + 100, place[1] + 50, place[2], place[3])
            wait_for('the window moved by its caption', lambda: window_rect(shell) == moved, 30,
                     lambda: window_rect(shell))
        finally:
            shell.stop()
    with_panel(x, run)


def case_hints(x, site):
    place = (SCREEN_W - 800, 0, 800, 600)
    shell = Shell(x, site, os.path.join(OUT, 'prog-hints'), place)
    try:
        shell.wait_tabs(1, 0)
        wait_for('the window at its place', lambda: window_rect(shell) == place, 30, lambda: window_rect(shell))
        caption_button(x, shell, 0)
        left, top, width, height = find_window(x, '关闭')
        screenshot(x, 'close-hint.png')
        assert 0 <= left and left + width <= SCREEN_W and 0 <= top and top + height <= SCREEN_H, \
            (left, top, width, height)
    finally:
        shell.stop()


def case_overflow(x, site):
    """The toolbar's overflow bar closes on a short click elsewhere: on the tab bar (the shell's own
    window) and on the home page."""
    shell = Shell(x, site, os.path.join(OUT, 'prog-overflow'), (40, 30, 800, 600))
    try:
        shell.wait_tabs(1, 0)
        wait_for('the window at its place', lambda: window_rect(shell) == (40, 30, 800, 600), 30,
                 lambda: window_rect(shell))
        tab = shell.numbers('tab 0')[-4:]
        for where in ((tab[0] + tab[2] + 60, tab[1] + tab[3] // 2), shell.panel_point(300, 300)):
            click(x, shell.centre('button main 10'))
            wait_for('the overflow bar', lambda: shell.numbers('button overflow 9'))
            xdo(x, 'mousemove', '--sync', where[0], where[1])
            xdo(x, 'click', 1)
            wait_for('the overflow bar closed by a click at %s' % (where,),
                     lambda: shell.numbers('button overflow 9') is None, 10)
    finally:
        shell.stop()


def case_hint_restore(x, site):
    """Maximised and restored by the caption button, the pointer then straight onto the button at its
    new place and on to the close button: each hint that shows is that button's, at the pointer, and
    no other hint stays."""
    assert x.wm, 'maximising asks a window manager'
    place = (100, 60, 800, 600)
    shell = Shell(x, site, os.path.join(OUT, 'prog-hint-restore'), place)
    try:
        shell.wait_tabs(1, 0)
        wait_for('the window at its place', lambda: window_rect(shell) == place, 30, lambda: window_rect(shell))
        th, b = skin_metrics()
        bw = bitmap_size('btn_window.bmp')[0] // 5

        def hint_at_pointer(index):
            wx, wy, ww, _ = window_rect(shell)
            point = (wx + ww - b - bw * index - bw // 2, wy + th // 2)
            hint = CAPTION_HINTS[index]
            hover(x, point, hint + '\'s hint', lambda: window_ids(x, hint))
            left, top, width, height = find_window(x, hint)
            # Twenty pixels below the pointer, moved left only as far as the monitor needs.
            assert top == point[1] + 20 and left <= point[0] < left + width and left + width <= SCREEN_W, \
                (hint, (left, top, width, height), point)
            for other in CAPTION_HINTS:
                assert other == hint or not window_ids(x, other), other + ' still shown'

        for _ in range(2):  # maximise, then restore
            before = window_rect(shell)
            press_caption_button(x, shell, 1)
            wait_for('the window resized by its button', lambda: window_rect(shell) != before, 30)
            time.sleep(0.5)  # the manager's second configure, if any, lands too
            hint_at_pointer(1)
            hint_at_pointer(0)
            screenshot(x, 'close-hint-%dx%d.png' % window_rect(shell)[2:])
    finally:
        shell.stop()


def case_first_frame(x, site):
    """The first frame the window paints is at its saved size with the side bar's search box as wide
    and high as the laid-out window has it."""
    place = (60, 10, 1100, 780)
    shell = Shell(x, site, os.path.join(OUT, 'prog-first-frame'), place)
    try:
        shell.wait_tabs(1, 0)
        wait_for('the window at its place', lambda: window_rect(shell) == place, 30, lambda: window_rect(shell))
        wait_for('the first frame reported', lambda: shell.first_frame, 30)
        search = shell.numbers('sidesearch')[-2:]
        assert shell.first_frame == [1100, 780, 'search'] + search, (shell.first_frame, search)
    finally:
        shell.stop()


if __name__ == '__main__':
    run_cases({'placement': case_placement, 'tray_place': case_tray_place, 'full_screen': case_full_screen,
               'caption': case_caption, 'hints': case_hints, 'overflow': case_overflow,
               'hint_restore': case_hint_restore, 'first_frame': case_first_frame})
