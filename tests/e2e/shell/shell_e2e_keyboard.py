#!/usr/bin/env python3
"""The shell without a mouse: the game tree by keys (moving, opening, launching, the game menu,
search + Enter + Enter), and the dialogs that answer Enter, Space, Esc, Tab and the arrow keys
(the message box, a Yes/No question, the about dialog).

usage: shell_e2e_keyboard.py XINGYOUFANG DEMOSITE_SERVER OUTPUT_FOLDER CASE

CASE is tree or dialogs.

Built on shell_harness.py; screenshots are left in OUTPUT_FOLDER.
"""

import os
import subprocess
import time

from shell_harness import (GAME, OUT, Shell, bitmap_size, click, find_window, focus, grab, open_tab_menu,
                           press_caption_button, run_cases, screenshot, skin_metrics, still, wait_for, window_gone,
                           window_ids, xdo)

ACCOUNTS = [('zhangsan', 'pw-one'), ('lisi', 'pw-two')]
FOLDER, GAME_CAPTION = '演示游戏', '仙侠奇缘'
FILLER = 40  # games of a folder long enough to scroll the tree


class Program(Shell):
    """The shell with two saved accounts of the plain demo game, and one more folder of games
    than the tree shows at once."""

    def __init__(self, x, site, name):
        super().__init__(x, site, os.path.join(OUT, name), (0, 0, 800, 600))

    def prepare(self):
        self.store_accounts({'caption': GAME_CAPTION, 'location': GAME, 'user': u, 'pass': p} for u, p in ACCOUNTS)
        games = os.path.join(self.folder, 'games.xml')
        text = self.site.get('games.xml').decode()
        filler = ''.join('<game caption="游戏%02d" url="%sgames/plain/"/>' % (i, self.site.base) for i in range(FILLER))
        text = text.replace('</games>', '<folder caption="更多游戏">%s</folder></games>' % filler)
        with open(games, 'w', encoding='utf-8') as f:
            f.write(text)
        subprocess.run([self.exe, 'Encrypt', games], check=True)

    def rows(self):
        """The painted rows in display order: (index, rect, depth, icon, selected, caption)."""
        found = []
        for key, parts in self.report.items():
            if key.startswith('siderow '):
                n = [int(p) for p in parts[:8]]
                found.append((int(key.split()[1]), n[:4], n[4], n[5], n[6], ' '.join(parts[8:])))
        return sorted(found)

    def selected(self):
        return [r[5] for r in self.rows() if r[4]]

    def row(self, caption):
        return next((r for r in self.rows() if r[5] == caption), None)


def keys(x, *names):
    for name in names:
        xdo(x, 'key', name)
        time.sleep(0.15)


def wait_selected(shell, captions, what=None):
    wait_for(what or 'selection %s' % captions, lambda: shell.selected() == captions, 30,
             state=lambda: shell.selected())


def case_tree(x, site):
    shell = Program(x, site, 'prog-tree')
    try:
        shell.wait_tabs(1, 0)
        wait_for('the tree', lambda: shell.row(FOLDER))
        xdo(x, 'windowfocus', '--sync', window_ids(x, '星游坊')[-1])
        # From the search box, Tab gives the tree the keyboard.
        sx, sy, sw, sh = shell.numbers('sidesearch')
        click(x, (sx + sw // 2, sy + sh // 2))
        wait_for('the search box focused', lambda: shell.report.get('sidefocus') == ['search'])
        keys(x, 'Tab')
        wait_for('the tree focused', lambda: shell.report.get('sidefocus') == ['tree'])
        keys(x, 'Down')
        wait_selected(shell, ['最近玩过的游戏'])
        keys(x, 'Down', 'Down')
        wait_selected(shell, [FOLDER])
        keys(x, 'Right')
        wait_for('the folder opened', lambda: shell.row(FOLDER)[3] == 1 and shell.row(GAME_CAPTION))
        keys(x, 'Right')
        wait_selected(shell, [GAME_CAPTION], 'its first child')
        keys(x, 'Left')
        wait_selected(shell, [FOLDER], 'up to the folder')
        keys(x, 'Left')
        wait_for('the folder closed', lambda: shell.row(FOLDER)[3] == 0 and not shell.row(GAME_CAPTION))

        # The long folder: End goes to its last game, scrolled into view; Home back to the top.
        keys(x, 'End', 'Right', 'End')
        wait_selected(shell, ['游戏%02d' % (FILLER - 1)], 'the last game in view')
        assert not shell.row('最近玩过的游戏'), 'the tree did not scroll'
        keys(x, 'Home')
        wait_selected(shell, ['最近玩过的游戏'], 'the first row in view')
        keys(x, 'Page_Down')
        wait_for('a page down', lambda: shell.selected() and shell.selected()[0].startswith('游戏'))
        keys(x, 'Page_Up')
        wait_selected(shell, ['最近玩过的游戏'], 'a page up')

        # The focused tree marks its selected row; the mark goes with the focus.
        keys(x, 'Down', 'Down')
        wait_selected(shell, [FOLDER])
        time.sleep(0.5)
        rect = shell.row(FOLDER)[1]
        focused = wait_for('the row drawn', lambda: still(x, rect))
        keys(x, 'Tab')
        wait_for('the search box focused', lambda: shell.report.get('sidefocus') == ['search'])
        wait_for('the focus mark gone', lambda: still(x, rect) not in (None, focused))
        keys(x, 'shift+Tab')
        wait_for('the tree focused', lambda: shell.report.get('sidefocus') == ['tree'])
        wait_for('the focus mark back', lambda: grab(x, rect) == focused)
        screenshot(x, 'tree-focused.png')

        # The game menu by the menu key and by Shift+F10, for the selected game.
        keys(x, 'Right', 'Right')
        wait_selected(shell, [GAME_CAPTION])
        for key in ('Menu', 'shift+F10'):
            keys(x, key)
            wait_for('the game menu by %s' % key, lambda: shell.numbers('menu 收藏游戏'))
            time.sleep(0.5)
            screenshot(x, 'game-menu-by-keys.png')
            keys(x, 'Escape')
            wait_for('the menu closed', lambda: not any(k.startswith('menu ') for k in shell.report))
            wait_selected(shell, [GAME_CAPTION], 'the game still selected')

        # Enter launches as a double-click does: two saved accounts ask which to use; Esc starts none.
        keys(x, 'Return')
        find_window(x, '请选择登录帐号')
        focus(x, '请选择登录帐号')
        keys(x, 'Escape')
        window_gone(x, '请选择登录帐号')
        time.sleep(1.0)
        assert shell.tabs()[0] == 1, shell.tabs()
        # With no window manager nothing gives the main window the keyboard back.
        xdo(x, 'windowfocus', '--sync', window_ids(x, '星游坊')[-1])

        # Search, Enter, Enter: the game plays.
        click(x, (sx + sw // 2, sy + sh // 2))
        xdo(x, 'type', '--delay', '60', '三国')
        keys(x, 'Return')
        wait_selected(shell, ['三国烽火'])
        wait_for('the tree focused', lambda: shell.report.get('sidefocus') == ['tree'])
        keys(x, 'Return')
        shell.wait_tabs(2, 1)
        wait_for('the game page', lambda: site.hits('/games/check/') >= 1, 30)
    finally:
        shell.stop()


def button_rect(x, title, which):
    """Rectangle of a dialog button counted from the right (0 the rightmost)."""
    _, b = skin_metrics()
    width, height = bitmap_size('button.bmp')[0], bitmap_size('button.bmp')[1] // 3
    left, top, w, h = find_window(x, title)
    right = left + w - 16 - (width + 8) * which
    return right - width, top + h - b - 8 - height, width, height


def case_dialogs(x, site):
    shell = Program(x, site, 'prog-dialogs')
    try:
        shell.wait_tabs(1, 0)
        sx, sy, sw, sh = shell.numbers('sidesearch')

        # The message box: Enter, Space and Esc each close it.
        for key in ('Return', 'space', 'Escape'):
            click(x, (sx + sw // 2, sy + sh // 2))
            xdo(x, 'key', 'ctrl+a')
            xdo(x, 'type', '--delay', '60', 'zzz')
            xdo(x, 'key', 'Return')
            find_window(x, '提示')
            focus(x, '提示')
            time.sleep(0.3)
            if key == 'Return':
                screenshot(x, 'message-box-focused.png')
            xdo(x, 'key', key)
            window_gone(x, '提示', 10)
            assert shell.proc.poll() is None

        # A Yes/No question: closing a locked tab. "是" has the focus and its mark; the arrows and
        # Tab move it to "否"; Enter presses the focused button, Esc cancels.
        shell.launch(GAME)
        shell.wait_tabs(2, 1)
        open_tab_menu(x, shell, 1)
        xdo(x, 'key', 'Down', 'Down', 'Return')
        time.sleep(0.3)
        for keys_pressed, closes in ((['Right', 'Return'], False), (['Tab', 'shift+Tab', 'Tab', 'space'], False),
                                     (['Escape'], False), (['Left', 'Left', 'Return'], True)):
            click(x, shell.centre('tabbutton 0'))
            find_window(x, '确认')
            focus(x, '确认')
            yes, no = button_rect(x, '确认', 1), button_rect(x, '确认', 0)
            yes_focused = wait_for('the question drawn', lambda: still(x, yes))
            no_plain = grab(x, no)
            if keys_pressed[0] == 'Right':
                xdo(x, 'key', 'Right')
                wait_for('the focus mark on 否', lambda: grab(x, yes) != yes_focused and grab(x, no) != no_plain)
                screenshot(x, 'question-no-focused.png')
                keys_pressed = keys_pressed[1:]
            for k in keys_pressed:
                xdo(x, 'key', k)
                time.sleep(0.15)
            window_gone(x, '确认', 10)
            if closes:
                shell.wait_tabs(1)
            else:
                time.sleep(0.5)
                assert shell.tabs()[0] == 2, 'the tab closed after %s' % keys_pressed

        # The about dialog: Space, Enter and Esc close it.
        for key in ('space', 'Return', 'Escape'):
            press_caption_button(x, shell, 3)
            wait_for('the main menu', lambda: shell.numbers('menu 关于游戏大厅...'))
            time.sleep(0.3)
            click(x, shell.centre('menu 关于游戏大厅...'))
            find_window(x, '关于')
            focus(x, '关于')
            time.sleep(0.3)
            if key == 'space':
                screenshot(x, 'about-focused.png')
            xdo(x, 'key', key)
            window_gone(x, '关于', 10)
        assert shell.proc.poll() is None
    finally:
        shell.stop()


if __name__ == '__main__':
    run_cases({'tree': case_tree, 'dialogs': case_dialogs})
