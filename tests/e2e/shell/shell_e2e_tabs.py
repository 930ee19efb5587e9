#!/usr/bin/env python3
"""Tab protection, per-tab auto-refresh and the status bar's progress track, end to end: the
real program and its tab hosts under a private Xvfb, with the demo site.

usage: shell_e2e_tabs.py XINGYOUFANG DEMOSITE_SERVER OUTPUT_FOLDER CASE

Built on shell_harness.py. The shell's report also names the tab that Panel2 shows, the status
bar with its progress track and text, and the items of an open menu; pixels are read from
screenshots of the virtual screen.
"""

import os
import re
import subprocess
import time

from shell_harness import (GAME, OUT, Shell, click, dialog_button, find_window, focus, run_cases, screenshot,
                           skin_metrics, wait_for, window_gone, window_ids, xdo)

PASS_CAPTION = '请输入解除标签保护密码'
# Window titles are looked up as regular expressions.
REFRESH_CAPTION = re.escape('设置刷新频率(秒)')


class TabShell(Shell):
    """The shell, with the report's tab, status bar and menu lines read out."""

    def shown(self):
        n = self.numbers('shown')
        return n[0] if n else None

    def status_text(self):
        parts = self.report.get('statustext')
        return ' '.join(parts) if parts is not None else None

    def progress(self):
        n = self.numbers('statusbar')
        return n[0] if n else None

    def rect(self, key):
        n = self.numbers(key)
        return tuple(n[-4:]) if n else None


class Shot:
    """One screenshot of the whole virtual screen, read as RGB pixels."""

    def __init__(self, x, name=None):
        data = subprocess.run(['import', '-window', 'root', '-depth', '8', 'ppm:-'], env=dict(os.environ, DISPLAY=x.display),
                              check=True, stdout=subprocess.PIPE).stdout
        fields, pos = [], 0
        while len(fields) < 4:  # P6, width, height, maximum
            while data[pos:pos + 1].isspace():
                pos += 1
            end = pos
            while not data[end:end + 1].isspace():
                end += 1
            fields.append(data[pos:end])
            pos = end
        assert fields[0] == b'P6' and fields[3] == b'255', fields
        self.width, self.height = int(fields[1]), int(fields[2])
        self.pixels = data[pos + 1:]
        if name:
            screenshot(x, name)

    def region(self, rect):
        """Rows of the rectangle (x, y, w, h) as bytes."""
        x, y, w, h = rect
        return [self.pixels[((y + r) * self.width + x) * 3:((y + r) * self.width + x + w) * 3] for r in range(h)]

    def colours(self, rect, step=3):
        x, y, w, h = rect
        found = set()
        for row in self.region(rect)[::step]:
            for i in range(0, len(row), 3 * step):
                found.add(row[i:i + 3])
        return found


def panel_blank(x, shell):
    """Panel2 shows no page: its upper part is one plain colour (a page has its blue header)."""
    px, py, pw, ph = shell.rect('panel')
    return len(Shot(x).colours((px + 2, py + 2, pw - 4, min(ph - 4, 160)))) == 1


def dialog_edit(x, title, text):
    """Replaces the text of the dialog's edit box, which has the keyboard focus when the
    dialog is the focused window."""
    find_window(x, title)
    focus(x, title)
    xdo(x, 'key', 'ctrl+a', 'BackSpace')
    if text:
        xdo(x, 'type', '--delay', 30, text)


def answer(x, title, text, button):
    """Fills the dialog's edit box and presses OK (0) or Cancel (1)."""
    dialog_edit(x, title, text)
    click(x, dialog_button(x, title, button))
    window_gone(x, title)


def labels_beside_edit(x, title):
    """Dark text pixels left and right of the edit box on the dialog's first row: the box is
    the longest run of white on the rows it spans."""
    th, b = skin_metrics()
    left, top, w, _ = find_window(x, title)
    cx, cy = left + b, top + th
    shot = Shot(x)
    box = (0, 0)
    for y in range(cy + 10, cy + 48):
        row = shot.region((cx, y, w - 2 * b, 1))[0]
        run = 0
        for i in range(0, len(row), 3):
            run = run + 1 if row[i:i + 3] == b'\xff\xff\xff' else 0
            if run > box[1] - box[0]:
                box = (i // 3 - run + 1, i // 3 + 1)
    assert box[1] - box[0] > 30, 'no edit box found'

    def dark(x0, x1):
        return sum(1 for row in shot.region((cx + x0, cy + 10, max(0, x1 - x0), 36))
                   for i in range(0, len(row), 3) if max(row[i:i + 3]) < 150)
    return dark(4, box[0] - 4), dark(box[1] + 4, w - 2 * b - 4)


def menu_item(shell, caption):
    """(check state, rectangle) of an item of the open menu; -1 for a plain item."""
    n = wait_for('menu item ' + caption, lambda: shell.numbers('menu ' + caption))
    return n[0], tuple(n[-4:])


def click_menu(x, shell, caption):
    _, (mx, my, mw, mh) = menu_item(shell, caption)
    click(x, (mx + mw // 2, my + mh // 2))


def hover_menu(x, shell, caption):
    _, (mx, my, mw, mh) = menu_item(shell, caption)
    xdo(x, 'mousemove', '--sync', mx + mw // 2, my + mh // 2)


def close_menu(x, shell):
    xdo(x, 'key', 'Escape')
    wait_for('menu to close', lambda: not any(k.startswith('menu ') for k in shell.report))


def tab_menu(x, shell, index):
    click(x, shell.centre('tab %d' % index), button=3)
    menu_item(shell, '保护标签')


def refresh_menu(x, shell):
    """The drop-down part (right 12 pixels) of the toolbar's refresh button. The pointer comes
    from elsewhere: a menu takes the release of the press that opened it, and the bar counts a
    second press on the same item without the pointer leaving it as releasing that item."""
    bx, by, bw, bh = shell.rect('button main 5')
    xdo(x, 'mousemove', '--sync', *shell.panel_point(20, 20))
    time.sleep(0.2)
    click(x, (bx + bw - 5, by + bh // 2))
    menu_item(shell, '启用自动刷新')


def activate(x, shell, index):
    click(x, shell.centre('tab %d' % index))


# ---- cases --------------------------------------------------------------------------------------

def case_protect(x, site):
    # 1000 pixels wide: the full-screen button is on the toolbar.
    shell = TabShell(x, site, os.path.join(OUT, 'prog-protect'), (0, 0, 1000, 640))
    try:
        shell.wait_tabs(1, 0)
        host = shell.launch(GAME)
        shell.wait_tabs(2, 1)
        wait_for('game page in Panel2', lambda: shell.shown() == 1 and not panel_blank(x, shell), 30)

        # "保护标签" asks with its own caption; OK hides the tab, which stays the active one.
        tab_menu(x, shell, 1)
        assert menu_item(shell, '保护标签')[0] == 0
        click_menu(x, shell, '保护标签')
        find_window(x, PASS_CAPTION)
        time.sleep(0.3)
        screenshot(x, 'password-dialog.png')
        answer(x, PASS_CAPTION, 'Secret1', 0)
        wait_for('protected tab hidden', lambda: shell.shown() == -1 and panel_blank(x, shell))
        assert shell.tabs()[:2] == (2, 1), shell.tabs()
        screenshot(x, 'protected-tab.png')
        assert host.poll() is None, 'the protected tab\'s host ended'

        # A new size of Panel2 (full screen and back) does not show the protected tab.
        click(x, shell.centre('button main 9'))
        wait_for('full screen', lambda: shell.tabs()[2] == 1 and shell.numbers('tabbutton 3'))
        click(x, shell.centre('tabbutton 3'))
        wait_for('normal mode', lambda: shell.tabs()[2] == 0 and shell.numbers('button main 9'))
        time.sleep(0.5)
        assert shell.shown() == -1 and panel_blank(x, shell), 'a resize showed the protected tab'

        # Activating it asks again; a wrong text (letter case counts, empty) or Cancel keeps it
        # hidden, the tab active, and says nothing.
        for text, button in (('secret1', 0), ('', 0), ('Secret1', 1)):
            activate(x, shell, 0)
            wait_for('home tab shown', lambda: shell.shown() == 0 and shell.tabs()[1] == 0)
            activate(x, shell, 1)
            answer(x, PASS_CAPTION, text, button)
            wait_for('protected tab active', lambda: shell.tabs()[1] == 1)
            time.sleep(0.5)
            assert shell.shown() == -1 and panel_blank(x, shell), (text, button, shell.shown())
            assert not window_ids(x, '提示'), 'a message after a wrong password'
            assert host.poll() is None

        # The right text shows the page and ends the protection: the next activation asks nothing.
        activate(x, shell, 0)
        wait_for('home tab shown', lambda: shell.shown() == 0)
        activate(x, shell, 1)
        answer(x, PASS_CAPTION, 'Secret1', 0)
        wait_for('tab shown again', lambda: shell.shown() == 1 and not panel_blank(x, shell))
        activate(x, shell, 0)
        wait_for('home tab shown', lambda: shell.shown() == 0)
        activate(x, shell, 1)
        wait_for('tab shown without a password', lambda: shell.shown() == 1, 45)
        assert not window_ids(x, PASS_CAPTION)

        # An empty password hides the tab but protects nothing.
        tab_menu(x, shell, 1)
        click_menu(x, shell, '保护标签')
        answer(x, PASS_CAPTION, '', 0)
        wait_for('tab hidden', lambda: shell.shown() == -1)
        activate(x, shell, 0)
        wait_for('home tab shown', lambda: shell.shown() == 0)
        activate(x, shell, 1)
        wait_for('tab shown without a password', lambda: shell.shown() == 1, 45)
        assert not window_ids(x, PASS_CAPTION)
        assert host.poll() is None
    finally:
        shell.stop()


def case_refresh(x, site):
    shell = TabShell(x, site, os.path.join(OUT, 'prog-refresh'), (0, 0, 1000, 640))
    page = '/help?tab=refresh'
    try:
        shell.wait_tabs(1, 0)
        wait_for('home page', lambda: site.hits('/?cid=1') == 1)
        shell.launch(site.base + page[1:])
        shell.wait_tabs(2, 1)
        wait_for('page loaded', lambda: site.hits(page) == 1 and shell.progress() == 0, 30)

        # Auto-refresh starts off; "全部刷新" reloads every tab once.
        refresh_menu(x, shell)
        assert menu_item(shell, '启用自动刷新')[0] == 0
        click_menu(x, shell, '全部刷新')
        wait_for('every tab reloaded', lambda: site.hits(page) == 2 and site.hits('/?cid=1') == 2)

        # Cancel in the interval dialog changes nothing (an interval would switch it on).
        refresh_menu(x, shell)
        click_menu(x, shell, '设置刷新频率')
        answer(x, REFRESH_CAPTION, '30', 1)
        refresh_menu(x, shell)
        assert menu_item(shell, '启用自动刷新')[0] == 0, 'Cancel switched auto-refresh on'
        close_menu(x, shell)

        # An interval below the minimum becomes 20 seconds and switches auto-refresh on.
        refresh_menu(x, shell)
        click_menu(x, shell, '设置刷新频率')
        find_window(x, REFRESH_CAPTION)
        time.sleep(0.3)
        screenshot(x, 'refresh-dialog.png')
        before, after = labels_beside_edit(x, REFRESH_CAPTION)
        assert before > 8 and after > 8, 'labels hidden by the edit box: %d, %d' % (before, after)
        answer(x, REFRESH_CAPTION, '5', 0)
        start = time.time()
        refresh_menu(x, shell)
        assert menu_item(shell, '启用自动刷新')[0] == 1
        close_menu(x, shell)
        tab_menu(x, shell, 1)
        hover_menu(x, shell, '自动刷新')
        assert menu_item(shell, '启用')[0] == 1
        close_menu(x, shell)
        tab_menu(x, shell, 0)
        hover_menu(x, shell, '自动刷新')
        assert menu_item(shell, '启用')[0] == 0, 'the home tab is not refreshing'
        close_menu(x, shell)

        def reloaded():
            n = site.hits(page)
            assert n <= 3, 'more than one automatic reload'
            return n == 3
        wait_for('automatic reload', reloaded, 40)
        fired = time.time() - start
        print('first automatic reload after %.1f s' % fired)
        assert fired > 15, 'reloaded after %.1f s: the interval was not raised to 20' % fired

        # "启用" in the tab menu switches it off: no reload for more than an interval.
        tab_menu(x, shell, 1)
        hover_menu(x, shell, '自动刷新')
        click_menu(x, shell, '启用')
        wait_for('menu to close', lambda: not any(k.startswith('menu ') for k in shell.report))
        refresh_menu(x, shell)
        assert menu_item(shell, '启用自动刷新')[0] == 0
        close_menu(x, shell)
        time.sleep(max(0.0, start + fired + 24 - time.time()))
        assert site.hits(page) == 3, 'reloaded after auto-refresh was switched off'
        assert site.hits('/?cid=1') == 2, 'the home tab reloaded by itself'
    finally:
        shell.stop()


def case_progress(x, site):
    shell = TabShell(x, site, os.path.join(OUT, 'prog-progress'), (0, 0, 800, 600))
    try:
        shell.wait_tabs(1, 0)
        wait_for('home page loaded', lambda: site.hits('/?cid=1') == 1 and shell.progress() == 0
                 and shell.shown() == 0, 30)
        time.sleep(1.0)
        assert shell.rect('track') is None
        idle = Shot(x)

        # A page that keeps loading: the track appears with the tab's progress.
        shell.launch(site.base + 'slow?hold=one')
        shell.wait_tabs(2, 1)
        wait_for('progress track', lambda: (shell.progress() or 0) > 0 and shell.rect('track'), 30)
        track = shell.rect('track')
        time.sleep(0.5)
        assert Shot(x).region(track) != idle.region(track), 'no track drawn'

        # The pointer over the page's link: its address is the status text.
        px, py, pw, ph = shell.rect('panel')
        sx, sy, sw, sh = shell.rect('statusbar')
        text_area = (sx + 3, sy + 2, track[0] - 6 - sx - 3, sh - 2)
        xdo(x, 'mousemove', '--sync', px + pw // 2, py + 200)
        wait_for('status text', lambda: shell.status_text() == site.base + 'about')
        time.sleep(0.5)
        loading = Shot(x, 'progress.png')
        assert loading.region(text_area) != idle.region(text_area), 'status text not drawn'
        assert loading.region(track) != idle.region(track)

        # The progress is the tab's own: the home tab shows none, the loading tab shows it again.
        activate(x, shell, 0)
        wait_for('no track on the home tab', lambda: shell.tabs()[1] == 0 and shell.rect('track') is None)
        time.sleep(0.5)
        assert Shot(x).region(track) == idle.region(track), 'track left on the home tab'
        activate(x, shell, 1)
        wait_for('track back', lambda: shell.tabs()[1] == 1 and shell.rect('track'))
        time.sleep(0.5)
        assert Shot(x).region(track) != idle.region(track)

        # The page completes: the track goes.
        site.post('api/release?name=one')
        wait_for('load complete', lambda: shell.progress() == 0 and shell.rect('track') is None, 45)
        time.sleep(0.5)
        assert Shot(x, 'progress-done.png').region(track) == idle.region(track), 'track left after loading'

        # A page that never completes: once its document has come in (past the 10 per cent of
        # a load's start), the toolbar's Stop ends the load, and the track goes.
        shell.launch(site.base + 'slow')
        shell.wait_tabs(3, 2)
        wait_for('page under way', lambda: (shell.progress() or 0) > 20 and shell.rect('track'), 30)
        click(x, shell.centre('button main 4'))
        wait_for('load stopped', lambda: shell.progress() == 0 and shell.rect('track') is None, 45)
        time.sleep(0.5)
        assert Shot(x).region(track) == idle.region(track), 'track left after Stop'
    finally:
        shell.stop()


if __name__ == '__main__':
    run_cases({'protect': case_protect, 'refresh': case_refresh, 'progress': case_progress})
