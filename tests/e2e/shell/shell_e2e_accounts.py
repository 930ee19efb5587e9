#!/usr/bin/env python3
"""The account manager page end to end: "管理帐号数据" from the account menu opens the settings
dialog with the page; an account is expanded, edited and saved (profile file), another deleted
after 否 then 是; captions, users and passwords with markup and line breaks come back exactly and
run nothing.

usage: shell_e2e_accounts.py XINGYOUFANG DEMOSITE_SERVER OUTPUT_FOLDER CASE

Cases: edit (the above), add ("添加帐号" with the game picker), page (the page's own web process
killed and the page back; the context menu in text boxes only; Enter in a box ends the dialog
without saving the box).

Built on shell_harness.py; screenshots are left in OUTPUT_FOLDER.
"""

import os
import signal
import time

from shell_e2e_login import FOLDER, GAME_CAPTION, row_point, sessions, side_row
from shell_harness import (GAME, OUT, Shell, account_menu_item, click, dialog_button, find_window, focus, grab,
                           run_cases, screenshot, skin_metrics, still, wait_for, web_processes, window_gone,
                           window_ids, xdo)

TITLE = '游戏大厅设置'
NASTY = 'a"b<c&d</td><img src=x onerror=alert(1)>\nline2'
ACCOUNTS = [(NASTY + ' caption', NASTY + ' user', NASTY + ' pass'), ('plain', 'lisi', 'pw-two')]

# The page's fixed layout, in the web view's coordinates: a header row of 24 pixels, then the open
# detail row with three lines of boxes, the account's site and a line of links, 24 pixels each.
VIEW_LEFT, VIEW_TOP = 128 + 16, 8 + 80 + 24  # the account page, its slot, the list under its first line


class Program(Shell):
    def __init__(self, x, site, name):
        super().__init__(x, site, os.path.join(OUT, name), (0, 0, 800, 600))

    def prepare(self):
        # quoteattr writes line breaks as character references, which the parser gives back whole.
        self.store_accounts({'location': GAME, 'user': u, 'caption': c, 'pass': p} for c, u, p in ACCOUNTS)


def view_origin(x):
    th, b = skin_metrics()
    left, top, _, _ = find_window(x, TITLE)
    return left + b + VIEW_LEFT, top + th + VIEW_TOP


def open_account_page(x, shell):
    """"管理帐号数据": the options dialog on its account page; the list's origin once its first row
    is drawn."""
    account_menu_item(x, shell, '管理帐号数据')
    find_window(x, TITLE)
    view = view_origin(x)
    wait_for('the first row', lambda: has_text(x, (view[0] + 12, view[1] + 8, 200, 20)))
    return view


def at(origin, dx, dy):
    return origin[0] + dx, origin[1] + dy


def has_text(x, rect):
    """Some dark pixels (text) in the rectangle."""
    data = grab(x, rect)
    return any(max(data[i:i + 3]) < 100 for i in range(0, len(data), 3))


def case_edit(x, site):
    shell = Program(x, site, 'edit')
    try:
        shell.wait_tabs(1, 0)
        # The rows come up with their captions drawn as text.
        view = open_account_page(x, shell)
        wait_for('the second row', lambda: has_text(x, (view[0] + 12, view[1] + 32, 200, 20)))
        screenshot(x, 'accounts-listed.png')
        assert not window_ids(x, '提示'), 'a script of the account data ran'

        # Expand the first account, replace its caption, save: only the caption changes, the user and
        # password go back exactly as they were, line breaks included.
        click(x, at(view, 60, 18))
        wait_for('the open row', lambda: has_text(x, (view[0] + 12, view[1] + 36, 40, 20)))
        caption_box = at(view, 150, 46)
        click(x, caption_box)
        time.sleep(0.5)
        click(x, caption_box)
        xdo(x, 'key', 'ctrl+a')
        xdo(x, 'type', '--delay', 30, 'new<i>&"</td>')
        screenshot(x, 'accounts-edited.png')
        click(x, at(view, 82, 142))
        want = {'location': GAME, 'user': ACCOUNTS[0][1], 'caption': 'new<i>&"</td>', 'pass': ACCOUNTS[0][2]}
        wait_for('the edited account in the profile', lambda: want in shell.accounts(), 30, lambda: shell.accounts())

        # Delete the second account: 否 keeps it, 是 removes it. Its header follows the first one's.
        click(x, at(view, 60, 42))
        delete = at(view, 30, 24 + 24 + 4 + 96 + 12)
        wait_for('the second open row', lambda: has_text(x, (view[0] + 12, view[1] + 60, 40, 20)))
        for answer, kept in ((1, True), (0, False)):
            click(x, delete)
            find_window(x, '提示')
            screenshot(x, 'accounts-delete-%d.png' % answer)
            click(x, dialog_button(x, '提示', answer))
            window_gone(x, '提示')
            if kept:
                time.sleep(1.0)
                assert any(a['user'] == 'lisi' for a in shell.accounts()), shell.accounts()
        wait_for('the deleted account gone', lambda: all(a['user'] != 'lisi' for a in shell.accounts()), 30,
                 lambda: shell.accounts())
        assert shell.accounts() == [want], shell.accounts()

        click(x, dialog_button(x, TITLE, 1))
        window_gone(x, TITLE)
        assert not window_ids(x, '提示'), 'a script of the account data ran'
    finally:
        shell.stop()


def case_add(x, site):
    """"添加帐号" on the page: the account box and the game are required; the game comes from the
    picker (its first row is the demo folder, the next its first game); a second add of the same
    account asks before it overwrites, and 是 updates the one entry."""
    shell = Program(x, site, 'add')
    try:
        shell.wait_tabs(1, 0)
        view = open_account_page(x, shell)
        for password, overwrite in (('pw-1', False), ('pw-2', True)):
            th, b = skin_metrics()
            # "添加帐号" ends at the view's right edge, on the label line above it.
            click(x, (view[0] + 401 - 20, view[1] - 24 + 8))
            find_window(x, '添加帐号')
            click(x, dialog_button(x, '添加帐号', 0))
            find_window(x, '提示')
            click(x, dialog_button(x, '提示', 1))
            window_gone(x, '提示')
            xdo(x, 'type', '--delay', 30, 'newuser')
            click(x, dialog_button(x, '添加帐号', 0))
            find_window(x, '提示')
            screenshot(x, 'add-no-game.png')
            click(x, dialog_button(x, '提示', 1))
            window_gone(x, '提示')
            # The drop-down button at the right end of the game box.
            dl, dt, _, _ = find_window(x, '添加帐号')
            drop = (dl + b + 16 + 64 + 201 - 12, dt + th + 12 + 36 + 8 + 10)
            click(x, drop)
            find_window(x, '请选择游戏')
            if not overwrite:
                # Another window activated (what a window manager does on a click there): it hides.
                focus(x, '添加帐号')
                window_gone(x, '请选择游戏')
                click(x, drop)
                find_window(x, '请选择游戏')
            screenshot(x, 'add-picker.png')
            xdo(x, 'key', 'Down')
            xdo(x, 'key', 'Return')
            window_gone(x, '请选择游戏')
            xdo(x, 'key', 'Tab')
            xdo(x, 'type', '--delay', 30, password)
            screenshot(x, 'add-filled.png')
            click(x, dialog_button(x, '添加帐号', 0))
            if overwrite:
                find_window(x, '提示')
                click(x, dialog_button(x, '提示', 0))
                window_gone(x, '提示')
            window_gone(x, '添加帐号')
            wait_for('the added account', lambda: any(a['user'] == 'newuser' and a['pass'] == password
                                                      for a in shell.accounts()), 30, lambda: shell.accounts())
            added = [a for a in shell.accounts() if a['user'] == 'newuser']
            assert len(added) == 1 and added[0]['location'] == GAME, added
        screenshot(x, 'add-listed.png')
        click(x, dialog_button(x, TITLE, 1))
        window_gone(x, TITLE)

        # The added account launches from the side bar's game menu; the demo site sees its login.
        folder = wait_for('the game folder', lambda: side_row(shell, FOLDER), 30)
        if folder[2] == 0:
            click(x, row_point(folder))
        game = wait_for('the game', lambda: side_row(shell, GAME_CAPTION), 30)
        click(x, row_point(game), button=3)
        wait_for('the game menu', lambda: shell.numbers('menu 登录：[newuser]'))
        click(x, shell.centre('menu 登录：[newuser]'))
        shell.wait_tabs(2)
        wait_for('newuser logged in', lambda: [s for s in sessions(site) if s.get('user') == 'newuser'], 60)
        screenshot(x, 'add-launched.png')
    finally:
        shell.stop()


def case_page(x, site):
    shell = Program(x, site, 'page')
    try:
        shell.wait_tabs(1, 0)
        before = shell.accounts()
        others = set(web_processes(shell.proc.pid))
        view = open_account_page(x, shell)
        first_header, second_header = (view[0] + 12, view[1] + 8, 200, 20), (view[0] + 12, view[1] + 32, 200, 20)
        password_line = (view[0] + 60, view[1] + 76, 190, 20)  # the open row's password box
        wait_for('the second row', lambda: has_text(x, second_header))
        # The page runs in a web process of its own, started with it.
        [page] = wait_for('the page\'s web process', lambda: list(set(web_processes(shell.proc.pid)) - others))
        click(x, at(view, 60, 18))
        wait_for('the open row', lambda: has_text(x, password_line))

        # Its web process dies: the page comes back in a new one, its rows listed and closed again.
        os.kill(page, signal.SIGKILL)
        wait_for('a new web process for the page',
                 lambda: set(web_processes(shell.proc.pid)) - others - {page})
        wait_for('the page reloaded', lambda: has_text(x, first_header) and has_text(x, second_header)
                 and not has_text(x, password_line))
        screenshot(x, 'page-reloaded.png')
        click(x, at(view, 60, 18))
        wait_for('the open row after the reload', lambda: has_text(x, password_line))

        # The right button over the header row opens nothing; in a text box it opens the edit menu.
        # Had the first press opened a menu, that menu would take the second press and no menu
        # would open over the text box.
        caption_box = at(view, 150, 46)
        under_menu = (caption_box[0] + 10, caption_box[1] + 16, 80, 40)
        plain = wait_for('the page at rest', lambda: still(x, under_menu))
        click(x, at(view, 250, 12), button=3)
        click(x, caption_box, button=3)
        wait_for('the text box\'s menu', lambda: grab(x, under_menu) != plain)
        screenshot(x, 'page-menu.png')
        xdo(x, 'key', 'Escape')
        wait_for('the menu closed', lambda: grab(x, under_menu) == plain)
        assert window_ids(x, TITLE), 'Esc in the menu reached the dialog'

        # Enter in a box ends the dialog as OK; what was typed into the box is not saved.
        box = (caption_box[0] - 90, caption_box[1] - 8, 200, 16)
        click(x, caption_box)
        typed = wait_for('the box focused', lambda: still(x, box))
        xdo(x, 'type', '--delay', 30, 'zz')
        wait_for('the typed text', lambda: grab(x, box) != typed)
        xdo(x, 'key', 'Return')
        window_gone(x, TITLE, 10)
        time.sleep(0.5)
        assert shell.accounts() == before, shell.accounts()
        assert shell.proc.poll() is None
    finally:
        shell.stop()


if __name__ == '__main__':
    run_cases({'edit': case_edit, 'add': case_add, 'page': case_page})
