#!/usr/bin/env python3
"""The options dialog ("游戏大厅设置") and start with the session.

usage: shell_e2e_options.py XINGYOUFANG DEMOSITE_SERVER OUTPUT_FOLDER CASE

Cases: options (the toolbar's "游戏大厅设置": ticking by pointer, Enter with a check box focused,
the settings file and the autostart entry written; Esc applies nothing; "管理帐号数据" opens the
account page, whose OK leaves the general keys and the autostart entry as they were, and so does
the main part of "帐号"), minitray
(MiniToTray ticked and OK: the minimise button hides to the tray at once, with trayer as the
tray host).

XDG_CONFIG_HOME points at the case's own folder. Built on shell_harness.py; screenshots are left in
OUTPUT_FOLDER.
"""

import os
import subprocess
import time

from shell_harness import (OUT, Shell, account_menu_item, click, dialog_button, find_window, focus,
                           press_caption_button, run_cases, screenshot, skin_metrics, wait_for, window_gone, xdo)
from shell_e2e_tray import Trayer, main_window_id, map_state, wait_hidden

TITLE = '游戏大厅设置'
CLIENT = (568, 357)
PAGE = (128, 8)  # both pages' top-left corner in the client area
# Check boxes on their page: (left, top).
AUTOSTART, MINI_TO_TRAY, CLOSE_TO_TRAY = (16, 24), (16, 64), (16, 88)
SAVE_FORM, FILL_FORM = (16, 24), (16, 48)
# Wide enough that "游戏大厅设置" fits on the toolbar.
PLACEMENT = (0, 0, 1100, 650)
OTHER_ENTRY = '[Desktop Entry]\nType=Application\nName=Other\nExec=/usr/bin/other-program\n'


class OptionsShell(Shell):
    """A shell whose configuration folder (autostart entries) is the case's own."""

    def prepare(self):
        self.config = os.path.join(self.folder, 'config home')
        self.env['XDG_CONFIG_HOME'] = self.config
        self.entry = os.path.join(self.config, 'autostart', 'xingyoufang.desktop')

    def entry_bytes(self):
        return open(self.entry, 'rb').read() if os.path.exists(self.entry) else None


def open_options(x, shell):
    """The toolbar's "游戏大厅设置"; the dialog's client origin."""
    click(x, shell.centre('button main 8'))
    return client_origin(x)


def client_origin(x):
    th, b = skin_metrics()
    left, top, w, h = find_window(x, TITLE)
    assert (w, h) == (b + CLIENT[0] + b, th + CLIENT[1] + b), (w, h)
    time.sleep(0.8)  # drawn and taking input
    return left + b, top + th


def box_point(origin, box):
    """The middle of a check box's indicator."""
    return origin[0] + PAGE[0] + box[0] + 8, origin[1] + PAGE[1] + box[1] + 10


def case_options(x, site):
    shell = OptionsShell(x, site, os.path.join(OUT, 'prog-options'), PLACEMENT)
    try:
        shell.wait_tabs(1, 0)
        time.sleep(1.0)
        assert not os.path.exists(shell.config), 'a configuration folder before any choice'

        # Tick CloseToTray and start with the session by pointer, then Enter with the focus on
        # the autostart box: OK, the box not toggled by the key.
        origin = open_options(x, shell)
        screenshot(x, 'options-general.png')
        click(x, box_point(origin, CLOSE_TO_TRAY))
        click(x, box_point(origin, AUTOSTART))
        time.sleep(0.3)
        screenshot(x, 'options-ticked.png')
        focus(x, TITLE)
        xdo(x, 'key', 'Return')
        window_gone(x, TITLE, 10)
        wait_for('CloseToTray written', lambda: shell.setting('CloseToTray') == '1')
        assert shell.setting('MiniToTray') == '0', shell.setting('MiniToTray')
        assert shell.setting('CheckUpdate') == '1' and shell.setting('askClose') == '1'
        wait_for('the autostart entry', lambda: shell.entry_bytes() is not None)
        entry = shell.entry_bytes().decode('utf-8')
        exec_lines = [l for l in entry.splitlines() if l.startswith('Exec=')]
        assert exec_lines == ['Exec="%s"' % shell.exe], exec_lines
        v = subprocess.run(['desktop-file-validate', shell.entry], stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                           text=True)
        assert v.returncode == 0 and not v.stdout.strip(), v.stdout
        ini_after_ok = open(shell.ini, 'rb').read()
        entry_after_ok = shell.entry_bytes()

        # Again: the boxes show what is stored; untick both, then Esc: nothing applied.
        origin = open_options(x, shell)
        screenshot(x, 'options-reopened.png')
        click(x, box_point(origin, CLOSE_TO_TRAY))
        click(x, box_point(origin, AUTOSTART))
        focus(x, TITLE)
        xdo(x, 'key', 'Escape')
        window_gone(x, TITLE, 10)
        time.sleep(0.5)
        assert open(shell.ini, 'rb').read() == ini_after_ok, 'Esc wrote the settings'
        assert shell.entry_bytes() == entry_after_ok, 'Esc changed the autostart entry'

        # Untick both again and OK: the entry goes, CloseToTray is 0. So the reopened boxes were
        # ticked (filled from what OK stored), or these clicks would have ticked them.
        origin = open_options(x, shell)
        click(x, box_point(origin, CLOSE_TO_TRAY))
        click(x, box_point(origin, AUTOSTART))
        click(x, dialog_button(x, TITLE, 0))
        window_gone(x, TITLE, 10)
        wait_for('CloseToTray cleared', lambda: shell.setting('CloseToTray') == '0')
        wait_for('the autostart entry deleted', lambda: shell.entry_bytes() is None)

        # Another program's entry in our file's place, then "管理帐号数据": the account page only.
        os.makedirs(os.path.dirname(shell.entry), exist_ok=True)
        with open(shell.entry, 'w') as f:
            f.write(OTHER_ENTRY)
        before = open(shell.ini, 'rb').read()
        account_menu_item(x, shell, '管理帐号数据')
        origin = client_origin(x)
        screenshot(x, 'options-accounts.png')
        click(x, box_point(origin, FILL_FORM))  # untick "自动填写页面中已保存的帐号"
        click(x, dialog_button(x, TITLE, 0))
        window_gone(x, TITLE, 10)
        wait_for('FillForm written', lambda: shell.setting('FillForm') == '0')
        assert shell.setting('SaveForm') == '1', shell.setting('SaveForm')
        after = open(shell.ini, 'rb').read()
        keep = lambda text: [l for l in text.splitlines() if not l.lower().startswith((b'saveform=', b'fillform='))]
        assert keep(after) == keep(before), (before, after)
        assert shell.entry_bytes() == OTHER_ENTRY.encode(), shell.entry_bytes()

        # The main part of "帐号" opens the account page too: its FillForm box ticks again.
        bx, by, bw, bh = shell.numbers('button main 7')[-4:]
        click(x, (bx + 10, by + bh // 2))
        origin = client_origin(x)
        click(x, box_point(origin, FILL_FORM))
        click(x, dialog_button(x, TITLE, 0))
        window_gone(x, TITLE, 10)
        wait_for('FillForm written', lambda: shell.setting('FillForm') == '1')
        assert keep(open(shell.ini, 'rb').read()) == keep(before)
        assert shell.entry_bytes() == OTHER_ENTRY.encode(), shell.entry_bytes()
        assert shell.proc.poll() is None
    finally:
        shell.stop()


def case_minitray(x, site):
    tray = Trayer(x)
    shell = OptionsShell(x, site, os.path.join(OUT, 'prog-minitray'), PLACEMENT)
    try:
        shell.wait_tabs(1, 0)
        wait_for('the tray icon embedded', lambda: (shell.numbers('tray') or [0])[0] == 1, 30)
        wid = main_window_id(x, shell)
        assert shell.setting('MiniToTray') is None

        origin = open_options(x, shell)
        click(x, box_point(origin, MINI_TO_TRAY))
        click(x, dialog_button(x, TITLE, 0))
        window_gone(x, TITLE, 10)
        wait_for('MiniToTray written', lambda: shell.setting('MiniToTray') == '1')
        # No autostart entry was asked for: none written.
        assert shell.entry_bytes() is None

        # The minimise button hides to the tray now, in this run.
        press_caption_button(x, shell, 2)
        wait_hidden(x, shell, wid)
        assert map_state(x, wid) == 'IsUnMapped'
    finally:
        shell.stop()
        tray.stop()


if __name__ == '__main__':
    run_cases({'options': case_options, 'minitray': case_minitray})
