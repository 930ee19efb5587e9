#!/usr/bin/env python3
"""The shell's menus and dialogs by pointer and keyboard: every menu painted from the skin (the
tab menu with its submenu, the refresh and account drop-downs, the side bar's game menu), Enter
and Esc in the skinned dialogs that wait (close prompt, save-account prompt), and the account
menu's export and import through GTK's file choosers.

usage: shell_e2e_menus.py XINGYOUFANG DEMOSITE_SERVER OUTPUT_FOLDER paint|keys|transfer

Built on shell_harness.py; screenshots are left in OUTPUT_FOLDER.
"""

import os
import shutil
import stat
import subprocess
import time
import xml.etree.ElementTree as ET
from xml.sax.saxutils import quoteattr

from shell_harness import (BINARY, GAME, OUT, Shell, account_menu_item, click, dialog_button, find_window, focus,
                           grab, log_in, open_tab_menu, open_tool_menu, press_close_button, run_cases, screenshot,
                           skin_metrics, wait_for, window_gone, window_ids, xdo)
from shell_e2e_sidebar import Program, open_folder, open_game_menu


def ini_colour(key):
    """A colour of the default skin's INI file ($00BBGGRR) as (r, g, b)."""
    path = os.path.join(os.path.dirname(BINARY), 'skin', 'default', 'default.ini')
    for line in open(path, encoding='utf-8'):
        k, _, v = line.strip().partition('=')
        if k == key:
            n = int(v[1:], 16)
            return n & 0xFF, (n >> 8) & 0xFF, (n >> 16) & 0xFF
    raise AssertionError('no colour ' + key)


def bmp_pixel(name, px, py):
    """One pixel (r, g, b) of a 24- or 32-bit skin bitmap, y counted from the top."""
    data = open(os.path.join(os.path.dirname(BINARY), 'skin', 'default', name), 'rb').read()
    offset = int.from_bytes(data[10:14], 'little')
    w = int.from_bytes(data[18:22], 'little', signed=True)
    h = int.from_bytes(data[22:26], 'little', signed=True)
    bpp = int.from_bytes(data[28:30], 'little')
    assert bpp in (24, 32), bpp
    stride = (w * bpp // 8 + 3) & ~3
    row = py if h < 0 else abs(h) - 1 - py
    i = offset + row * stride + px * bpp // 8
    return data[i + 2], data[i + 1], data[i]


def pixel(x, point):
    return tuple(grab(x, (point[0], point[1], 1, 1))[:3])


def near(a, b, tolerance=3):
    return all(abs(p - q) <= tolerance for p, q in zip(a, b))


def menu_rect(shell, caption):
    return shell.numbers('menu ' + caption)[-4:]


def check_item_paint(x, shell, caption, image):
    """An item that is not selected: the face right of the icon column, the icon column left,
    and an image drawn into the column exactly when the item has one. Polled: the menu may
    still be painting when it reports its items."""
    face, column = ini_colour('MenuFace'), ini_colour('MenuShadow')
    mx, my, mw, mh = menu_rect(shell, caption)

    def painted():
        cell = grab(x, (mx + 3, my + (mh - 16) // 2, 16, 16))
        plain = all(near(tuple(cell[i:i + 3]), column) for i in range(0, len(cell), 3))
        return (near(pixel(x, (mx + mw - 3, my + 2)), face) and near(pixel(x, (mx + 1, my + 1)), column)
                and plain != image)
    wait_for('%s painted (image %s)' % (caption, image), painted, 10)


def check_selected(x, shell, caption):
    """The pointer on an item: bg_menuitem.bmp across the whole row, the icon column included."""
    mx, my, mw, mh = menu_rect(shell, caption)
    xdo(x, 'mousemove', '--sync', mx + mw // 2, my + mh // 2)
    probe = (mx + 10, my + mh // 2)   # in the icon column, inside the bitmap's stretched middle
    want = bmp_pixel('bg_menuitem.bmp', 5, mh // 2)
    wait_for(caption + ' highlighted', lambda: near(pixel(x, probe), want, 6), 10)


def check_separator(x, shell, above, below):
    """The separator between two items: 8 pixels high, a line in MenuShadow at its middle from
    24 pixels right of the item's left edge to 2 pixels left of its right edge, face elsewhere."""
    face, column = ini_colour('MenuFace'), ini_colour('MenuShadow')
    ax, ay, aw, ah = menu_rect(shell, above)
    bx, by, bw, bh = menu_rect(shell, below)
    assert by - (ay + ah) == 8, (ay + ah, by)
    line = ay + ah + 4

    def painted():
        return (near(pixel(x, (ax + aw // 2, line)), column) and near(pixel(x, (ax + aw // 2, line - 2)), face)
                and near(pixel(x, (ax + 22, line)), face) and near(pixel(x, (ax + 24, line)), column)
                and near(pixel(x, (ax + aw - 3, line)), column) and near(pixel(x, (ax + aw - 2, line)), face))
    wait_for('separator between %s and %s' % (above, below), painted, 10)


def close_menus(x, shell):
    for _ in range(3):
        if not any(k.startswith('menu ') for k in shell.report):
            break
        xdo(x, 'key', 'Escape')
        time.sleep(0.3)
    wait_for('menus to close', lambda: not any(k.startswith('menu ') for k in shell.report))


def case_paint(x, site):
    shell = Program(x, site, 'prog-paint', (0, 0, 900, 640))
    try:
        shell.wait_tabs(1, 0)
        shell.launch(GAME)
        shell.wait_tabs(2, 1)

        # Tab menu: images for "锁定标签" and "保护标签" only, the submenu painted the same way.
        open_tab_menu(x, shell, 1)
        check_item_paint(x, shell, '关闭标签', False)
        check_item_paint(x, shell, '锁定标签', True)
        check_item_paint(x, shell, '保护标签', True)
        rx, ry, rw, rh = menu_rect(shell, '自动刷新')
        xdo(x, 'mousemove', '--sync', rx + rw // 2, ry + rh // 2)
        wait_for('the refresh submenu', lambda: shell.numbers('menu 启用'), 10)
        time.sleep(0.5)
        check_item_paint(x, shell, '设置刷新频率', False)
        screenshot(x, 'menu-tab.png')
        check_selected(x, shell, '设置刷新频率')
        screenshot(x, 'menu-tab-submenu-selected.png')
        close_menus(x, shell)
        # A checked item shows the check image in place of its own.
        open_tab_menu(x, shell, 1)
        lx, ly, lw, lh = menu_rect(shell, '锁定标签')
        lock_icon = grab(x, (lx + 3, ly + (lh - 16) // 2, 16, 16))
        click(x, (lx + lw // 2, ly + lh // 2))
        wait_for('menu to close', lambda: not any(k.startswith('menu ') for k in shell.report))
        open_tab_menu(x, shell, 1)
        assert shell.numbers('menu 锁定标签')[0] == 1
        lx, ly, lw, lh = menu_rect(shell, '锁定标签')
        assert grab(x, (lx + 3, ly + (lh - 16) // 2, 16, 16)) != lock_icon, 'no check image'
        screenshot(x, 'menu-tab-locked.png')
        close_menus(x, shell)

        # Refresh drop-down.
        open_tool_menu(x, shell, 5, '全部刷新')
        for caption in ('全部刷新', '设置刷新频率', '启用自动刷新'):
            check_item_paint(x, shell, caption, False)
        _, y0, _, h0 = menu_rect(shell, '全部刷新')
        assert h0 == 24 and menu_rect(shell, '设置刷新频率')[1] == y0 + h0, 'items as high as bg_menuitem.bmp'
        screenshot(x, 'menu-refresh.png')
        close_menus(x, shell)

        # Account menu: four items in order with a separator line before the last.
        open_tool_menu(x, shell, 7, '导入游戏帐号')
        tops = [menu_rect(shell, c)[1] for c in ('导入游戏帐号', '导出游戏帐号', '保存当前帐号')]
        assert tops == sorted(tops), tops
        check_separator(x, shell, '导出游戏帐号', '保存当前帐号')
        check_selected(x, shell, '导出游戏帐号')
        check_item_paint(x, shell, '导入游戏帐号', False)
        screenshot(x, 'menu-account.png')
        close_menus(x, shell)

        # The side bar's game menu, with its two separators around the account entries.
        game = open_folder(x, shell)
        open_game_menu(x, shell, game)
        check_item_paint(x, shell, '收藏游戏', False)
        check_separator(x, shell, '添加帐号', '登录：[zhangsan]')
        check_selected(x, shell, '游戏资讯')
        screenshot(x, 'menu-game.png')
        close_menus(x, shell)
    finally:
        shell.stop()


def case_keys(x, site):
    shell = Shell(x, site, os.path.join(OUT, 'prog-keys'), (0, 0, 800, 600))
    try:
        shell.wait_tabs(1, 0)
        th, b = skin_metrics()

        # Save-account prompt: Esc answers Cancel, nothing is stored.
        shell.launch(GAME)
        shell.wait_tabs(2, 1)
        wait_for('game page', lambda: shell.numbers('panel'))
        time.sleep(1.5)
        log_in(x, shell, 'zhangsan', 'pw-one')
        find_window(x, '保存帐号')
        focus(x, '保存帐号')
        xdo(x, 'key', 'Escape')
        window_gone(x, '保存帐号', 10)
        assert shell.proc.poll() is None
        assert not any(a.get('user') == 'zhangsan' for a in shell.accounts()), shell.accounts()

        # Enter with the focus on "以后不再询问": OK, the box not ticked (pressed twice to hold the focus).
        shell.launch(GAME)
        shell.wait_tabs(3, 2)
        time.sleep(1.5)
        log_in(x, shell, 'lisi', 'pw-two')
        left, top, _, _ = find_window(x, '保存帐号')
        box = (left + b + 16 + 8, top + th + 50 + 9)
        click(x, box)
        click(x, box)
        screenshot(x, 'save-prompt-box-focused.png')
        focus(x, '保存帐号')
        xdo(x, 'key', 'Return')
        window_gone(x, '保存帐号', 10)
        wait_for('account stored by Enter', lambda: any(a.get('user') == 'lisi' for a in shell.accounts()))
        assert shell.setting('SaveForm') in (None, '1'), shell.setting('SaveForm')

        # Close prompt: Esc with the focus on a radio button answers Cancel; the shell stays.
        press_close_button(x, shell)
        left, top, _, _ = find_window(x, '关闭提示')
        click(x, (left + b + 24 + 8, top + th + 16 + 9))   # the first action's radio button
        focus(x, '关闭提示')
        xdo(x, 'key', 'Escape')
        window_gone(x, '关闭提示', 10)
        time.sleep(0.5)
        assert shell.proc.poll() is None, 'Esc closed the shell'

        # Enter with the focus on "以后不再询问": OK closes the shell and the box stays unticked.
        press_close_button(x, shell)
        left, top, _, _ = find_window(x, '关闭提示')
        box = (left + b + 24 + 8, top + th + 104 + 9)
        click(x, box)
        click(x, box)
        screenshot(x, 'close-prompt-box-focused.png')
        focus(x, '关闭提示')
        xdo(x, 'key', 'Return')
        wait_for('shell to end by Enter', lambda: shell.proc.poll() is not None, 20)
        assert shell.setting('AskClose') in (None, '1'), 'Enter ticked the box: AskClose=%s' % shell.setting('AskClose')
    finally:
        shell.stop()


# The accounts of the import file: one the profile has with other values, one it has, one it lacks.
IMPORTED = [('zhangsan', '张三 新', 'pw-new'), ('lisi', '李四 新', 'pw-new2'), ('wangwu', '王五', 'pw-five')]


def type_path(x, title, path):
    """A path into GTK's file chooser by keys: its location box (ctrl+L), then Enter."""
    find_window(x, title)
    time.sleep(1.0)
    focus(x, title)
    xdo(x, 'key', 'ctrl+l')
    time.sleep(0.3)
    xdo(x, 'key', 'ctrl+a')
    xdo(x, 'type', '--delay', '20', path)
    time.sleep(0.8)  # completion settles before Enter accepts
    screenshot(x, 'chooser-%s.png' % ('save' if title == '另存为' else 'open'))
    xdo(x, 'key', 'Return')
    window_gone(x, title, 10)


def case_transfer(x, site):
    shell = Program(x, site, 'prog-transfer')
    try:
        shell.wait_tabs(1, 0)
        exported = os.path.join(OUT, 'exported accounts.dat')
        if os.path.exists(exported):
            os.remove(exported)

        # Export: the save dialog, the message, a private file with the profile's bytes.
        account_menu_item(x, shell, '导出游戏帐号')
        type_path(x, '另存为', exported)
        find_window(x, '提示')
        screenshot(x, 'exported.png')
        click(x, dialog_button(x, '提示', 1))
        window_gone(x, '提示')
        wait_for('exported file', lambda: os.path.exists(exported))
        assert stat.S_IMODE(os.stat(exported).st_mode) == 0o600, oct(os.stat(exported).st_mode)
        # The profile's document, passwords included (the profile file itself is the test's own
        # writing, not the program's, so the two are compared as documents).
        copy = os.path.join(OUT, 'exported-copy.xml')
        shutil.copy2(exported, copy)
        subprocess.run([shell.exe, 'Encrypt', copy], check=True)
        root = ET.fromstring(open(copy, 'rb').read())
        assert [dict(i.attrib) for i in list(root)[0]] == shell.accounts(), 'the account file is not the profile'

        # Import a file of another installation: 是 for zhangsan, 否 for lisi, wangwu without a
        # question, its favourite into my games.
        incoming = os.path.join(OUT, 'incoming accounts.dat')
        items = ''.join('<item caption=%s location=%s user=%s pass=%s/>' % (
            quoteattr(c), quoteattr(GAME), quoteattr(u), quoteattr(p)) for u, c, p in IMPORTED)
        with open(incoming, 'w', encoding='utf-8') as f:
            f.write('<?xml version="1.0" encoding="UTF-8"?><folder password="x"><folder>%s</folder>'
                    '<folder><folder><item location=%s/></folder><folder/></folder></folder>' % (items, quoteattr(GAME)))
        subprocess.run([shell.exe, 'Encrypt', incoming], check=True)
        account_menu_item(x, shell, '导入游戏帐号')
        type_path(x, '打开', incoming)
        # At 800 pixels the account button lies on the overflow bar, still open.
        assert shell.numbers('button overflow 7'), 'the account button was not on the overflow bar'
        for answer in (0, 1):  # 是 sits where OK would, 否 where Cancel would
            find_window(x, '确认')
            [box] = window_ids(x, '确认')
            if answer == 0:
                # A key the message box does not answer changes nothing there; any key going down
                # hides the overflow bar.
                focus(x, '确认')
                xdo(x, 'key', 'a')
                wait_for('overflow bar hidden by a key', lambda: shell.numbers('button overflow 7') is None)
                time.sleep(0.5)
                assert window_ids(x, '确认') == [box], 'a letter answered the message box'
            screenshot(x, 'overwrite-%d.png' % answer)
            click(x, dialog_button(x, '确认', answer))
            # The next question comes in a window of its own, under the same title.
            wait_for('question answered', lambda: box not in window_ids(x, '确认'))
        find_window(x, '提示')
        screenshot(x, 'imported.png')
        click(x, dialog_button(x, '提示', 1))
        window_gone(x, '提示')

        def by_user():
            return {a['user']: (a.get('caption'), a.get('pass')) for a in shell.accounts()}
        wait_for('imported accounts in the profile file', lambda: 'wangwu' in by_user())
        assert by_user() == {'zhangsan': ('张三 新', 'pw-new'), 'lisi': ('仙侠奇缘', 'pw-two'),
                             'wangwu': ('王五', 'pw-five')}, by_user()
        root = shell.profile()
        assert [e.get('location') for e in list(list(root)[1])[0]] == [GAME], 'favourite not imported'
        assert [e.get('user') for e in list(root)[0]] == ['zhangsan', 'lisi', 'wangwu']

        # A FIFO is no account file: the failure message at once, the shell goes on.
        fifo = os.path.join(OUT, 'pipe.dat')
        if os.path.exists(fifo):
            os.remove(fifo)
        os.mkfifo(fifo)
        account_menu_item(x, shell, '导入游戏帐号')
        type_path(x, '打开', fifo)
        find_window(x, '提示', 10)
        screenshot(x, 'import-fifo.png')
        click(x, dialog_button(x, '提示', 1))
        window_gone(x, '提示')
        assert shell.proc.poll() is None
    finally:
        shell.stop()


if __name__ == '__main__':
    run_cases({'paint': case_paint, 'keys': case_keys, 'transfer': case_transfer})
