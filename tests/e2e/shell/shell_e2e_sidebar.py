#!/usr/bin/env python3
"""The side bar end to end: the game tree, launching a game with two saved accounts through the
choose-accounts dialog (one tab and one logged-in session per account), the game menu's login
and favourite, the search, and the pin with auto-hide and the splitter strip.

usage: shell_e2e_sidebar.py XINGYOUFANG DEMOSITE_SERVER OUTPUT_FOLDER launch|menu|frame

Built on shell_harness.py; screenshots are left in OUTPUT_FOLDER.
"""

import json
import os
import time

from shell_harness import (GAME, OUT, Shell, bitmap_size, click, dialog_button, drag, find_window, grab,
                           processes_with, run_cases, screenshot, skin_metrics, wait_for, web_processes, window_gone, xdo)

ACCOUNTS = [('zhangsan', 'pw-one'), ('lisi', 'pw-two')]
FOLDER, GAME_CAPTION = '演示游戏', '仙侠奇缘'


class Program(Shell):
    """The shell with a default profile holding two saved accounts of the plain demo game."""

    def __init__(self, x, site, name, placement=(0, 0, 800, 600)):
        super().__init__(x, site, os.path.join(OUT, name), placement)

    def prepare(self):
        home = self.site.base.rstrip('/')
        self.store_accounts({'caption': GAME_CAPTION, 'location': GAME, 'user': u, 'pass': p, 'origin': home}
                            for u, p in ACCOUNTS)

    def rows(self):
        """The side bar's painted rows in display order: (rect, depth, icon, selected, hot, caption)."""
        found = []
        for key, parts in self.report.items():
            if key.startswith('siderow '):
                n = [int(p) for p in parts[:8]]
                found.append((int(key.split()[1]), (n[:4], n[4], n[5], n[6], n[7], ' '.join(parts[8:]))))
        return [r for _, r in sorted(found)]

    def row(self, caption, depth=None):
        for r in self.rows():
            if r[5] == caption and (depth is None or r[1] == depth):
                return r
        return None

    def wait_row(self, caption, depth=None):
        return wait_for('row ' + caption, lambda: self.row(caption, depth), 30)

    def sidebar(self):
        parts = self.report.get('sidebar')
        return parts[:2] if parts else None


def centre(rect):
    x, y, w, h = rect
    return x + w // 2, y + h // 2


def row_point(row):
    """A point on a row's caption (its left part: the hot button sits at the right end)."""
    x, y, w, h = row[0]
    return x + 60, y + h // 2


def sessions(site):
    return json.loads(site.get('api/sessions'))['sessions']


def logged_in_sessions(site, user):
    return [s for s in sessions(site) if s.get('user') == user]


def open_folder(x, shell):
    folder = shell.wait_row(FOLDER, 0)
    if folder[2] == 0:
        click(x, row_point(folder))
    return shell.wait_row(GAME_CAPTION, 1)


def tick_both(x):
    """Ticks every user of the choose-accounts dialog and presses OK."""
    left, top, _, _ = find_window(x, '请选择登录帐号')
    th, b = skin_metrics()
    first = (left + b + 8 + 14, top + th + 8 + 12)
    for i in range(len(ACCOUNTS)):
        click(x, (first[0], first[1] + i * ROW_PITCH))
    time.sleep(0.3)
    screenshot(x, 'select-login.png')
    click(x, dialog_button(x, '请选择登录帐号', 0))
    window_gone(x, '请选择登录帐号')


ROW_PITCH = 22  # a check box row of the dialog's list, as GTK lays it out


def dismiss_message(x):
    find_window(x, '提示')
    click(x, dialog_button(x, '提示', 1))  # the message box's only button sits where Cancel would
    window_gone(x, '提示')


def case_launch(x, site):
    shell = Program(x, site, 'prog-launch')
    try:
        shell.wait_tabs(1, 0)
        wait_for('side bar', lambda: shell.sidebar() == ['docked', 'expanded'])
        assert [r[5] for r in shell.rows()[:3]] == ['最近玩过的游戏', '我的游戏', FOLDER], shell.rows()
        game = open_folder(x, shell)
        screenshot(x, 'sidebar.png')
        # The tree sits left of Panel2, below the toolbar.
        px, py, _, _ = shell.numbers('panel')
        assert game[0][0] + game[0][2] <= px, (game, px)

        # Double-click: two saved accounts and FillForm on ask which to log in with.
        xdo(x, 'mousemove', '--sync', *row_point(game))
        xdo(x, 'click', '--repeat', '2', '--delay', '80', '1')
        tick_both(x)
        shell.wait_tabs(3)
        for user, _ in ACCOUNTS:
            wait_for(user + ' logged in', lambda u=user: logged_in_sessions(site, u), 60)
        sids = [logged_in_sessions(site, u)[0]['sid'] for u, _ in ACCOUNTS]
        assert sids[0] != sids[1], sids
        screenshot(x, 'two-accounts.png')
    finally:
        shell.stop()


def open_game_menu(x, shell, game):
    click(x, row_point(game), button=3)
    return wait_for('game menu', lambda: shell.numbers('menu 收藏游戏'))


def case_menu(x, site):
    shell = Program(x, site, 'prog-menu')
    try:
        shell.wait_tabs(1, 0)
        game = open_folder(x, shell)
        open_game_menu(x, shell, game)
        for user, _ in ACCOUNTS:
            assert shell.numbers('menu 登录：[%s]' % user), sorted(shell.report)
        assert shell.numbers('menu 删除游戏') is None  # a catalogue game is in no list
        screenshot(x, 'game-menu.png')
        click(x, shell.centre('menu 登录：[lisi]'))
        shell.wait_tabs(2)
        wait_for('lisi logged in', lambda: logged_in_sessions(site, 'lisi'), 60)
        assert not logged_in_sessions(site, 'zhangsan')

        # "收藏游戏": the game lands in the profile's my games list and under "我的游戏".
        game = shell.wait_row(GAME_CAPTION, 1)
        open_game_menu(x, shell, game)
        click(x, shell.centre('menu 收藏游戏'))
        dismiss_message(x)

        def listed():
            root = shell.profile()
            mine = list(list(root)[1])[0] if root is not None and len(root) > 1 else []
            return [dict(e.attrib) for e in mine]
        wait_for('my games entry', lambda: any(e.get('location') == GAME for e in listed()))
        # The entry waits under the closed "我的游戏" row, which opens on a click.
        click(x, row_point(shell.wait_row('我的游戏', 0)))

        def under_my_games():
            rows = shell.rows()
            i = rows.index(shell.row('我的游戏', 0)) if shell.row('我的游戏', 0) else -1
            return i >= 0 and i + 1 < len(rows) and rows[i + 1][5] == GAME_CAPTION and rows[i + 1][1] == 1
        wait_for('game under my games', under_my_games)
        screenshot(x, 'my-games.png')

        # "添加帐号" on the entry: an empty account is refused, a typed one is stored for the game.
        entry = shell.row(GAME_CAPTION, 1)
        assert shell.rows().index(entry) == shell.rows().index(shell.row('我的游戏', 0)) + 1
        open_game_menu(x, shell, entry)
        click(x, shell.centre('menu 添加帐号'))
        find_window(x, '添加帐号')
        screenshot(x, 'add-account.png')
        click(x, dialog_button(x, '添加帐号', 0))
        dismiss_message(x)
        find_window(x, '添加帐号')
        time.sleep(0.5)
        xdo(x, 'type', '--delay', '60', 'wangwu')
        click(x, dialog_button(x, '添加帐号', 0))
        window_gone(x, '添加帐号')
        wait_for('account stored', lambda: [a for a in shell.accounts() if a.get('user') == 'wangwu'])
        [added] = [a for a in shell.accounts() if a.get('user') == 'wangwu']
        assert added['location'] == GAME and added['caption'] == GAME_CAPTION, added

        # "删除游戏" is offered for the list entry and takes it out of the file and the tree.
        open_game_menu(x, shell, shell.row(GAME_CAPTION, 1))
        click(x, shell.centre('menu 删除游戏'))
        wait_for('entry removed from the file', lambda: not listed())
        wait_for('entry removed from the tree', lambda: not under_my_games())
    finally:
        shell.stop()


def case_search(x, site):
    shell = Program(x, site, 'prog-search')
    try:
        shell.wait_tabs(1, 0)
        folder = shell.wait_row(FOLDER, 0)
        assert folder[2] == 0 and shell.row(GAME_CAPTION) is None  # closed
        click(x, centre(shell.numbers('sidesearch')))
        xdo(x, 'type', '--delay', '60', '奇缘')
        xdo(x, 'key', 'Return')
        game = wait_for('match selected', lambda: (shell.row(GAME_CAPTION, 1) or [0] * 4)[3] == 1 and
                        shell.row(GAME_CAPTION, 1))
        assert shell.row(FOLDER, 0)[2] == 1, shell.rows()  # opened
        screenshot(x, 'search.png')
        del game
        # A text that matches nothing says so.
        click(x, centre(shell.numbers('sidesearch')))
        xdo(x, 'key', 'ctrl+a')
        xdo(x, 'type', '--delay', '60', 'zzz')
        xdo(x, 'key', 'Return')
        find_window(x, '提示')
        screenshot(x, 'no-match.png')
        dismiss_message(x)
    finally:
        shell.stop()


def case_frame(x, site):
    shell = Program(x, site, 'prog-frame')
    try:
        shell.wait_tabs(1, 0)
        wait_for('side bar', lambda: shell.sidebar() == ['docked', 'expanded'])
        # A game page in Panel2: its socket window is what a floating side bar must stay above.
        shell.launch(GAME)
        shell.wait_tabs(2, 1)
        wait_for('game page', lambda: site.hits('/games/plain/') >= 1, 30)
        time.sleep(1.0)
        recent = shell.wait_row('最近玩过的游戏', 0)
        docked_pixels = grab(x, recent[0])

        # The collapse button, then the strip's button expands it again.
        click(x, centre(shell.numbers('sidebutton 0')))
        wait_for('collapsed', lambda: shell.sidebar() == ['docked', 'collapsed'])
        click(x, centre(shell.numbers('sidestrip')))
        wait_for('expanded', lambda: shell.sidebar() == ['docked', 'expanded'])

        # Dragging the strip off its button widens the side bar; it never gets as narrow as the
        # title bar's bitmap.
        width = shell.numbers('sidebar')[2]
        sx, sy = centre(shell.numbers('sidestrip'))
        drag(x, (sx, sy - 100), (sx + 60, sy - 100))
        wait_for('wider', lambda: shell.numbers('sidebar')[2] == width + 60)
        drag(x, (sx + 60, sy - 100), (10, sy - 100))
        wait_for('narrowest', lambda: shell.numbers('sidebar')[2] < width)
        assert shell.numbers('sidebar')[2] > bitmap_size('bg_titlebar2.bmp')[0], shell.numbers('sidebar')
        sx, sy = centre(shell.numbers('sidestrip'))
        drag(x, (sx, sy - 100), (sx + width - shell.numbers('sidebar')[2], sy - 100))
        time.sleep(1)
        wait_for('width back', lambda: shell.numbers('sidebar')[2] == width)

        # Full screen collapses the side bar, and leaving it expands it again. The keys are pressed
        # while the in-process home tab is shown: a tab host's page may take the keyboard (a page
        # that loads or focuses a field does), and keys there belong to that host's process.
        click(x, shell.centre('tab 0'))
        shell.wait_tabs(2, 0)
        for state, side in ((1, 'collapsed'), (0, 'expanded')):
            xdo(x, 'mousemove', '--sync', *shell.centre('tab 0'))
            xdo(x, 'key', 'F11')
            wait_for('side bar %s, full screen %d' % (side, state),
                     lambda: shell.tabs()[2] == state and shell.sidebar() == ['docked', side],
                     state=lambda: (shell.tabs(), shell.sidebar()))
        click(x, shell.centre('tab 1'))
        shell.wait_tabs(2, 1)
        wait_for('the game page shown', lambda: shell.numbers('shown') == [1])

        # The pin: floating, written to the settings, and hidden once the pointer left it.
        click(x, centre(shell.numbers('sidebutton 1')))
        wait_for('floating', lambda: shell.sidebar() and shell.sidebar()[0] == 'floating')
        wait_for('AutoSide written', lambda: shell.setting('AutoSide') == '1')
        px, py, pw, ph = shell.numbers('panel')
        xdo(x, 'mousemove', '--sync', px + pw - 40, py + ph // 2)
        wait_for('auto-hidden', lambda: shell.sidebar() == ['floating', 'collapsed'], 45)
        screenshot(x, 'auto-hidden.png')

        # The pointer on the strip brings it back over the game page, painted above the page.
        sx, sy = centre(shell.numbers('sidestrip'))
        xdo(x, 'mousemove', '--sync', sx, sy + 60)
        xdo(x, 'mousemove', '--sync', sx, sy + 62)
        wait_for('expanded again', lambda: shell.sidebar() == ['floating', 'expanded'])
        recent = shell.wait_row('最近玩过的游戏', 0)
        wait_for('floating bar painted over the page', lambda: grab(x, recent[0]) == docked_pixels)
        screenshot(x, 'floating-over-game.png')

        # The pin again docks it; the settings file says so.
        click(x, centre(shell.numbers('sidebutton 1')))
        wait_for('docked', lambda: shell.sidebar() == ['docked', 'expanded'])
        wait_for('AutoSide cleared', lambda: shell.setting('AutoSide') == '0')
    finally:
        shell.stop()


class SpareProgram(Program):
    spare_host = True


def case_spare(x, site):
    """The warm spare tab host: started once the shell is idle, never a tab; "登录：[lisi]" goes to
    it instead of a new process (the account still filled in), a new spare follows, and both end
    with the shell."""
    shell = SpareProgram(x, site, 'prog-spare')
    spare_args = [shell.exe, '--spare-tab-host', shell.container]
    try:
        shell.wait_tabs(1, 0)
        first = wait_for('a spare tab host', lambda: processes_with(spare_args), 60)
        assert len(first) == 1, first
        time.sleep(1)
        assert shell.tabs()[0] == 1, shell.tabs()  # never shown as a tab
        game = open_folder(x, shell)
        click(x, row_point(game), button=3)
        wait_for('game menu', lambda: shell.numbers('menu 登录：[lisi]'))
        # Ready before the launch: the spare says so once its web process has loaded a blank page.
        wait_for('the spare\'s web process', lambda: web_processes(first[0]), 60)
        time.sleep(2)
        click(x, shell.centre('menu 登录：[lisi]'))
        shell.wait_tabs(2)
        wait_for('lisi logged in', lambda: logged_in_sessions(site, 'lisi'), 60)
        # The spare became the tab: no process was started with the launch's own arguments.
        assert not processes_with([shell.exe, shell.container, GAME, 'lisi'])
        wait_for('the next spare', lambda: [p for p in processes_with(spare_args) if p != first[0]], 60)
        # The adopted spare is the tab host now; it keeps the command line it was started with.
        assert first[0] in processes_with(spare_args), 'the adopted spare went away'
        assert shell.tabs()[0] == 2, shell.tabs()
        screenshot(x, 'spare-adopted.png')
    finally:
        shell.stop()
    # The tab it became and the next spare both end with the shell.
    wait_for('spares end with the shell', lambda: not processes_with(spare_args), 30)


if __name__ == '__main__':
    run_cases({'launch': case_launch, 'menu': case_menu, 'search': case_search, 'frame': case_frame,
               'spare': case_spare})
