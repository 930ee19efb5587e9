#!/usr/bin/env python3
"""The login dialog at start-up end to end: a profile whose password an earlier version kept in
the clear logs in (wrong password first) and its saved account logs in on the demo site; a new
profile made in the dialog; a damaged profile refused and left as it was.

usage: shell_e2e_login.py XINGYOUFANG DEMOSITE_SERVER OUTPUT_FOLDER alice|bob|damaged

Built on shell_harness.py; screenshots are left in OUTPUT_FOLDER.
"""

import json
import os
import shutil
import stat
import subprocess
import time
import xml.etree.ElementTree as ET
from xml.sax.saxutils import quoteattr

from shell_harness import (GAME, OUT, Shell, bitmap_size, click, find_window, grab, message_box_button,
                           press_caption_button, run_cases, screenshot, skin_metrics, wait_for, window_gone, window_ids,
                           xdo)

LOGIN = '用户登录'
FOLDER, GAME_CAPTION = '演示游戏', '仙侠奇缘'
ALICE_PASSWORD = 'alice-pw'
ALICE_ACCOUNT = ('alice_game', 'pw-alice')


class Program(Shell):
    """The shell whose settings name a last profile; `profiles` maps names to the bytes of their
    files in userdata (None: an old profile made through the program's Encrypt verb)."""

    def __init__(self, x, site, name, last, profiles):
        self.last, self.profiles = last, profiles
        super().__init__(x, site, os.path.join(OUT, name), (0, 0, 800, 600))

    def prepare(self):
        with open(self.ini, 'a', newline='\r\n') as f:
            f.write('[General]\nlogin=%s\n' % self.last)
        os.makedirs(self.userdata())
        for name, data in self.profiles.items():
            path = self.profile_path(name)
            with open(path, 'wb') as f:
                f.write(data if data is not None else old_profile_xml().encode())
            if data is None:
                subprocess.run([self.exe, 'Encrypt', path], check=True)

    def userdata(self):
        return os.path.join(self.folder, 'userdata')

    def profile_path(self, name):
        return os.path.join(self.userdata(), name + '.dat')

    def named_profile(self, name):
        """A named profile as XML, unscrambled by the program itself from a copy."""
        copy = os.path.join(self.folder, 'profile-copy.xml')
        shutil.copy2(self.profile_path(name), copy)
        subprocess.run([self.exe, 'Encrypt', copy], check=True)
        return ET.fromstring(open(copy, 'rb').read())


def old_profile_xml():
    """alice as an earlier version stored her: the password in the clear, one saved account and
    the game in her my games list."""
    item = '<item caption=%s location=%s user=%s pass=%s/>' % (
        quoteattr(GAME_CAPTION), quoteattr(GAME), quoteattr(ALICE_ACCOUNT[0]), quoteattr(ALICE_ACCOUNT[1]))
    mine = '<item location=%s caption=%s/>' % (quoteattr(GAME), quoteattr(GAME_CAPTION))
    return ('<?xml version="1.0" encoding="UTF-8"?><folder password=%s><folder>%s</folder>'
            '<folder><folder>%s</folder><folder/></folder></folder>' % (quoteattr(ALICE_PASSWORD), item, mine))


class Dialog:
    """The login dialog's parts on screen, from its window and the skin: the rows of boxes lie
    one pitch apart from client y 72, and the client area is the "登录" button's top + 44 high,
    that button sitting on the third row in login mode."""

    def __init__(self, x):
        self.x = x
        th, b = skin_metrics()
        left, top, w, h = find_window(x, LOGIN)
        self.cx, self.cy = left + b, top + th
        client_h = h - th - b
        self.pitch = (client_h - 44 - 72) // 2
        self.box_h = self.pitch - 11

    def row(self, i, x_offset):
        return self.cx + x_offset, self.cy + 72 + i * self.pitch + self.box_h // 2

    def name_box(self):
        return self.row(0, 56 + 80)

    def password_box(self):
        return self.row(1, 56 + 80)

    def confirm_box(self):
        return self.row(2, 80 + 80)

    def new_profile_button(self):
        return self.cx + 288 + 44, self.cy + 72 + bitmap_size('button.bmp')[1] // 6

    def message_line(self):
        return self.cx + 48, self.cy + 40, 200, 14


def red_pixels(rgb):
    return sum(1 for i in range(0, len(rgb), 3) if rgb[i] > 180 and rgb[i + 1] < 80 and rgb[i + 2] < 80)


def focus_dialog(x):
    """Keyboard focus to the dialog (there is no window manager)."""
    xdo(x, 'windowfocus', '--sync', window_ids(x, LOGIN)[-1])


def type_into_box(x, point, text):
    click(x, point)
    focus_dialog(x)
    xdo(x, 'key', 'ctrl+a', 'BackSpace')
    xdo(x, 'type', '--delay', 30, text)


def wait_message(x, dialog):
    """The message line shows red text, and the dialog stays."""
    wait_for('a message in the dialog', lambda: red_pixels(grab(x, dialog.message_line())) > 10)
    assert window_ids(x, LOGIN), 'the dialog closed'


def sessions(site):
    return json.loads(site.get('api/sessions'))['sessions']


def case_alice(x, site):
    shell = Program(x, site, 'prog-alice', 'alice', {'alice': None})
    try:
        dialog = Dialog(x)
        screenshot(x, 'login-dialog.png')
        # The login comes first: the main window is not on screen while the dialog is.
        assert not window_ids(x, '星游坊'), 'the main window showed before the login'
        # The name is filled in and the focus is in the password box: typing goes there.
        focus_dialog(x)
        xdo(x, 'type', '--delay', 30, 'wrong')
        xdo(x, 'key', 'Return')
        wait_message(x, dialog)
        screenshot(x, 'wrong-password.png')
        time.sleep(0.5)
        assert window_ids(x, LOGIN), 'a wrong password closed the dialog'
        type_into_box(x, dialog.password_box(), ALICE_PASSWORD)
        xdo(x, 'key', 'Return')
        window_gone(x, LOGIN)
        shell.wait_tabs(1, 0)
        assert window_ids(x, '星游坊'), 'the main window is not on screen'
        # The password kept in the clear is stored as Argon2id from now on.
        root = shell.named_profile('alice')
        assert root.get('password', '').startswith('$argon2id$'), root.attrib
        assert shell.setting('login') == 'alice'
        # The side bar shows alice's lists and works on her accounts: her game logs in on the demo site.
        wait_for('alice\'s my games', lambda: my_games(shell) == [GAME_CAPTION], 30)
        row = wait_for('the game folder', lambda: side_row(shell, FOLDER), 30)
        if row[2] == 0:
            click(x, row_point(row))
        game = wait_for('the game', lambda: side_row(shell, GAME_CAPTION), 30)
        xdo(x, 'mousemove', '--sync', *row_point(game))
        xdo(x, 'click', '--repeat', '2', '--delay', '80', '1')
        shell.wait_tabs(2)
        # Her account predates saved sites: the first fill asks once whether the game's site may have it.
        find_window(x, '提示')
        click(x, message_box_button(x, '提示', 0))  # 是
        window_gone(x, '提示')
        wait_for('alice\'s account logged in', lambda: [s for s in sessions(site) if s.get('user') == ALICE_ACCOUNT[0]],
                 60)
        screenshot(x, 'alice-game.png')
        assert not os.path.exists(os.path.join(shell.folder, 'defaultuser.dat')), 'the default profile was used'
    finally:
        shell.stop()


def side_row(shell, caption):
    """A painted side bar row: (rect, depth, icon)."""
    for key, parts in shell.report.items():
        if key.startswith('siderow ') and ' '.join(parts[8:]) == caption:
            n = [int(p) for p in parts[:8]]
            return n[:4], n[4], n[5]
    return None


def row_point(row):
    x, y, w, h = row[0]
    return x + 60, y + h // 2


def my_games(shell):
    """The captions of the rows shown under "我的游戏" in the side bar."""
    rows = []
    for key, parts in shell.report.items():
        if key.startswith('siderow '):
            rows.append((int(key.split()[1]), int(parts[4]), ' '.join(parts[8:])))
    found, inside = [], False
    for _, depth, caption in sorted(rows):
        if depth == 0:
            inside = caption == '我的游戏'
        elif inside:
            found.append(caption)
    return found


def case_bob(x, site):
    shell = Program(x, site, 'prog-bob', 'alice', {'alice': None})
    try:
        dialog = Dialog(x)
        height = find_window(x, LOGIN)[3]
        click(x, dialog.new_profile_button())
        wait_for('new-profile mode', lambda: find_window(x, LOGIN)[3] > height)
        screenshot(x, 'new-profile.png')
        type_into_box(x, dialog.name_box(), 'bob')
        type_into_box(x, dialog.password_box(), 'bob-pw')
        type_into_box(x, dialog.confirm_box(), 'bob-pw')
        xdo(x, 'key', 'Return')
        window_gone(x, LOGIN)
        shell.wait_tabs(1, 0)
        path = shell.profile_path('bob')
        root = shell.named_profile('bob')
        assert root.get('password', '').startswith('$argon2id$'), root.attrib
        assert [c.tag for c in root] == ['folder', 'folder'] and len(list(root[1])) == 2, ET.tostring(root)
        assert stat.S_IMODE(os.stat(path).st_mode) == 0o600, oct(os.stat(path).st_mode)
        assert shell.setting('login') == 'bob'
    finally:
        shell.stop()


DAMAGED = b'\x9c\x01not a profile at all\xff' * 40


def case_damaged(x, site):
    shell = Program(x, site, 'prog-damaged', 'carol', {'carol': DAMAGED})
    try:
        dialog = Dialog(x)
        focus_dialog(x)
        xdo(x, 'type', '--delay', 30, 'any')
        xdo(x, 'key', 'Return')
        wait_message(x, dialog)
        screenshot(x, 'damaged-login.png')
        with open(shell.profile_path('carol'), 'rb') as f:
            assert f.read() == DAMAGED, 'the damaged profile was touched'
        # Esc: no profile chosen, the shell goes on with the default one.
        focus_dialog(x)
        xdo(x, 'key', 'Escape')
        window_gone(x, LOGIN)
        shell.wait_tabs(1, 0)
        wait_for('the side bar', lambda: side_row(shell, FOLDER), 30)
        assert my_games(shell) == [], my_games(shell)
        with open(shell.profile_path('carol'), 'rb') as f:
            assert f.read() == DAMAGED, 'the damaged profile was touched'
        assert shell.setting('login') == 'carol'
    finally:
        shell.stop()


def switch_profile(x, shell):
    """"登录帐号" from the caption's menu button: the login dialog."""
    press_caption_button(x, shell, 3)
    wait_for('the main menu', lambda: shell.numbers('menu 登录帐号'))
    click(x, shell.centre('menu 登录帐号'))
    return Dialog(x)


def case_switch(x, site):
    shell = Program(x, site, 'prog-switch', 'alice', {'alice': None})
    try:
        Dialog(x)
        focus_dialog(x)
        xdo(x, 'type', '--delay', 30, ALICE_PASSWORD)
        xdo(x, 'key', 'Return')
        window_gone(x, LOGIN)
        shell.wait_tabs(1, 0)
        wait_for("alice's my games", lambda: my_games(shell) == [GAME_CAPTION], 30)
        # Cancel: the default profile, whose lists are empty; the tabs stay.
        switch_profile(x, shell)
        focus_dialog(x)
        xdo(x, 'key', 'Escape')
        window_gone(x, LOGIN)
        wait_for("the default profile's lists", lambda: my_games(shell) == [], 30)
        assert shell.tabs()[0] == 1, shell.tabs()
        # Back to alice by name and password.
        dialog = switch_profile(x, shell)
        type_into_box(x, dialog.name_box(), 'alice')
        type_into_box(x, dialog.password_box(), ALICE_PASSWORD)
        xdo(x, 'key', 'Return')
        window_gone(x, LOGIN)
        row = wait_for('我的游戏', lambda: side_row(shell, '我的游戏'), 30)
        if not my_games(shell):
            click(x, row_point(row))
        wait_for("alice's my games again", lambda: my_games(shell) == [GAME_CAPTION], 30)
        assert shell.tabs()[0] == 1, shell.tabs()
        assert shell.setting('login') == 'alice'
        screenshot(x, 'switched.png')
    finally:
        shell.stop()


if __name__ == '__main__':
    run_cases({'alice': case_alice, 'bob': case_bob, 'damaged': case_damaged, 'switch': case_switch})
