#!/usr/bin/env python3
"""The main window end to end: tabs activated and closed (a locked one asks first), the tab menu,
the overflow bar, full screen by button and keys, the home tab after the last tab, the minimum
size, the close prompt, and the placement written at the end. Further cases: keys typed in a tab
host's page reach that page, F11 switches full screen from there too, Esc in the search box,
the status bar's size grip, and the tab menu of a tab whose host does not answer.

usage: shell_e2e_window.py XINGYOUFANG DEMOSITE_SERVER OUTPUT_FOLDER CASE

CASE is window, keys, grip or tab_menu.

Built on shell_harness.py; screenshots are left in OUTPUT_FOLDER.
"""

import os
import signal
import time

from shell_harness import (GAME, OUT, Shell, bitmap_size, click, close_button, dialog_button, drag, find_window,
                           open_tab_menu, press_caption_button, press_close_button, run_cases, screenshot, skin_metrics, wait_for, window_gone,
                           window_ids, xdo)


def case_window(x, site):
    shell = Shell(x, site, os.path.join(OUT, 'prog-window'), (40, 30, 800, 600))
    try:
        shell.wait_tabs(1, 0)
        shell.launch(GAME)
        shell.launch(GAME)
        shell.wait_tabs(3, 2)
        wait_for('titles', lambda: shell.numbers('tab 2'))
        time.sleep(2.0)
        screenshot(x, 'window-three-tabs.png')

        # Activation by click; the previous-tab button.
        click(x, shell.centre('tab 0'))
        shell.wait_tabs(3, 0)
        click(x, shell.centre('tab 2'))
        shell.wait_tabs(3, 2)
        click(x, shell.centre('tabbutton 1'))
        shell.wait_tabs(3, 1)

        # Tab menu (by keyboard, it holds the grab): "锁定标签" on the active tab. Closing the locked
        # tab asks; No keeps it, Yes closes it and its host process ends.
        open_tab_menu(x, shell, 1)
        xdo(x, 'key', 'Down', 'Down', 'Return')
        time.sleep(0.3)
        click(x, shell.centre('tabbutton 0'))
        find_window(x, '确认')
        click(x, dialog_button(x, '确认', 1))
        window_gone(x, '确认')
        time.sleep(0.5)
        assert shell.tabs()[0] == 3 and all(h.poll() is None for h in shell.hosts)
        click(x, shell.centre('tabbutton 0'))
        find_window(x, '确认')
        click(x, dialog_button(x, '确认', 0))
        shell.wait_tabs(2)
        wait_for('closed host to end', lambda: sum(h.poll() is not None for h in shell.hosts) == 1)

        # "复制并新开" on the game's tab: the copy is a new tab.
        open_tab_menu(x, shell, 1)
        xdo(x, 'key', 'Down', 'Down', 'Down', 'Down', 'Return')
        shell.wait_tabs(3, 2)

        # At 800 pixels the full-screen button does not fit: the overflow bar shows it.
        assert shell.numbers('button main 9') is None
        click(x, shell.centre('button main 10'))
        wait_for('overflow bar', lambda: shell.numbers('button overflow 9'))
        time.sleep(0.5)
        screenshot(x, 'overflow-bar.png')
        click(x, shell.centre('button overflow 9'))
        wait_for('full screen', lambda: shell.tabs()[2] == 1)
        wait_for('toolbar hidden', lambda: shell.numbers('button main 0') is None or shell.tabs()[2] == 1)
        wait_for('leave-full-screen button', lambda: shell.numbers('tabbutton 3'))
        time.sleep(0.5)
        screenshot(x, 'full-screen.png')
        click(x, shell.centre('tabbutton 3'))
        wait_for('normal mode', lambda: shell.tabs()[2] == 0 and shell.numbers('tabbutton 3') is None)
        # F11 and Esc toggle it too while the shell has the keyboard: here the in-process home
        # tab's page. (A tab host's page that takes the keyboard, as a loading page may, keeps
        # them: they belong to that host's process; see case_keys.)
        click(x, shell.centre('tab 0'))
        shell.wait_tabs(3, 0)
        click(x, shell.panel_point(300, 200))
        for key, state in (('F11', 1), ('F11', 0), ('Escape', 1), ('Escape', 0)):
            xdo(x, 'mousemove', '--sync', *shell.centre('tab 0'))
            xdo(x, 'key', key)
            wait_for('full screen %d after %s' % (state, key), lambda: shell.tabs()[2] == state)
        if x.wm:
            # Full screen left the window maximised; the caption's button gives its place back.
            wait_for('maximised', lambda: shell.numbers('window') == [0, 0, 1280, 800])
            press_caption_button(x, shell, 1)
            wait_for('restored', lambda: shell.numbers('window') == [40, 30, 800, 600], 30,
                     lambda: shell.numbers('window'))

        # Closing every tab brings the home page back, in a new tab; every host has ended. The new
        # tab opens the home site's address; only the start-up tab opens its game list.
        for left in (2, 1):
            click(x, shell.centre('tabbutton 0'))
            shell.wait_tabs(left)
        assert site.hits('/') == 0 and site.hits('/?cid=1') == 1, (site.hits('/'), site.hits('/?cid=1'))
        click(x, shell.centre('tabbutton 0'))
        wait_for('tab hosts to end', lambda: all(h.poll() is not None for h in shell.hosts), 30)
        shell.wait_tabs(1, 0)
        wait_for('home tab drawn', lambda: shell.numbers('tab 0'))
        wait_for('the home site opened', lambda: site.hits('/') == 1)
        assert site.hits('/?cid=1') == 1, 'the home tab opened the game list again'

        # Dragging the window's corner far inwards stops at the minimum size; dragging it out again
        # gives the old size back.
        wx, wy, ww, wh = shell.numbers('window')
        drag(x, (wx + ww - 3, wy + wh - 3), (wx + 300, wy + 200))
        wait_for('minimum size', lambda: shell.numbers('window')[2:] == [790, 550])
        close_button(x, shell)  # the drag has let go of the pointer: the next press is the window's
        drag(x, (wx + 790 - 3, wy + 550 - 3), (wx + ww - 3, wy + wh - 3))
        wait_for('size restored', lambda: shell.numbers('window')[2:] == [ww, wh])

        # Close prompt: Cancel keeps the shell and remembers the choice; OK ends it.
        th, b = skin_metrics()
        press_close_button(x, shell)
        left, top, _, _ = find_window(x, '关闭提示')
        click(x, (left + b + 24 + 8, top + th + 40 + 9))   # "导出帐号信息并关闭"
        click(x, dialog_button(x, '关闭提示', 1))           # "取消"
        window_gone(x, '关闭提示')
        assert shell.proc.poll() is None, 'cancelled close ended the shell'
        wait_for('actClose written', lambda: shell.setting('actClose') == '1')
        press_close_button(x, shell)
        left, top, _, _ = find_window(x, '关闭提示')
        click(x, (left + b + 24 + 8, top + th + 64 + 9))   # "仅仅只是关闭"
        click(x, (left + b + 24 + 8, top + th + 104 + 9))  # "下次不再提示"
        screenshot(x, 'close-prompt.png')
        click(x, dialog_button(x, '关闭提示', 0))           # "确定"
        wait_for('shell to end', lambda: shell.proc.poll() is not None, 45)
        assert shell.setting('actClose') == '2' and shell.setting('askClose') == '0', \
            (shell.setting('actClose'), shell.setting('askClose'))
        # Placement saved in the normal state.
        assert (shell.setting('Left'), shell.setting('Top'), shell.setting('Width'), shell.setting('Height')) == \
            ('40', '30', '800', '600'), open(shell.ini).read()
        assert shell.setting('State') == '0'
    finally:
        shell.stop()


NOTICE = '按 F11 退出全屏'


def keys_seen(site):
    return site.get('api/keys').decode().split()


def tab_bar_point(shell):
    """A point on the tab bar right of the last tab: on the main window, off every page."""
    x, y, w, h = shell.numbers('tab %d' % (shell.tabs()[0] - 1))[-4:]
    return x + w + 40, y + h // 2


def notice_shown(x, shell):
    """The full-screen notice, at the top centre of the main window; its geometry."""
    nx, ny, nw, nh = find_window(x, NOTICE, 10)
    wx, wy, ww, _ = shell.numbers('window')
    assert abs((nx + nw // 2) - (wx + ww // 2)) <= 1 and wy <= ny < wy + 60, ((nx, ny, nw, nh), (wx, wy, ww))
    return nx, ny, nw, nh


def case_keys(x, site):
    """Keys typed while a tab host's page has the keyboard are that page's (a letter, Esc), except
    F11, which switches full screen wherever the keyboard is: with the pointer off the page (the
    key reaches the main window first) and over it (the page's process gets it and hands it to
    the shell). Entering full screen shows for a few seconds how to leave it. With an in-process
    tab or the main window itself F11 and Esc switch full screen; Esc typed into the search box
    empties the box instead."""
    shell = Shell(x, site, os.path.join(OUT, 'prog-keys'), (40, 30, 800, 600))
    try:
        shell.wait_tabs(1, 0)
        wait_for('home tab drawn', lambda: shell.numbers('tab 0'))
        shell.launch(site.base + 'keys')
        shell.wait_tabs(2, 1)
        wait_for('key page served', lambda: site.hits('/keys') == 1)
        wait_for('tab drawn', lambda: shell.numbers('tab 1'))
        xdo(x, 'windowfocus', '--sync', window_ids(x, '星游坊')[-1])
        page = lambda: shell.panel_point(300, 200)  # noqa: E731 - the panel moves with full screen
        outside = lambda: tab_bar_point(shell)  # noqa: E731

        # The page takes the keyboard by a click into it; a plain key shows it has it.
        def page_has_keyboard():
            if 'a' in keys_seen(site):
                return True
            click(x, page())
            xdo(x, 'mousemove', '--sync', *outside())
            xdo(x, 'key', 'a')
            time.sleep(0.5)
            return 'a' in keys_seen(site)
        wait_for('the page to take keys', page_has_keyboard, 30)

        # A letter and Esc reach the page, with the pointer off the page and over it.
        for where in (outside, page):
            for key, name in (('Escape', 'Escape'), ('b', 'b')):
                seen = keys_seen(site).count(name)
                xdo(x, 'mousemove', '--sync', *where())
                xdo(x, 'key', key)
                wait_for('%s in the page' % name, lambda: keys_seen(site).count(name) == seen + 1, 45)
                assert shell.tabs()[2] == 0, '%s in the page switched full screen' % name

        # F11 switches full screen, the page never sees it; the notice says how to leave.
        for where, state in ((outside, 1), (outside, 0), (page, 1), (page, 0)):
            xdo(x, 'mousemove', '--sync', *where())
            pressed = time.time()
            xdo(x, 'key', 'F11')
            wait_for('full screen %d after F11' % state, lambda: shell.tabs()[2] == state, 45)
            if state == 1:
                notice_shown(x, shell)
                screenshot(x, 'full-screen-notice.png')
                window_gone(x, NOTICE, 20)
                print('notice gone %.1f s after F11' % (time.time() - pressed))
            else:
                assert not window_ids(x, NOTICE)
        assert 'F11' not in keys_seen(site), keys_seen(site)
        # The page still has the keyboard after all this.
        seen = keys_seen(site).count('c')
        xdo(x, 'key', 'c')
        wait_for('c in the page', lambda: keys_seen(site).count('c') == seen + 1, 45)
        screenshot(x, 'keys-page.png')

        # The in-process home tab: F11 and Esc are the shell's.
        click(x, shell.centre('tab 0'))
        shell.wait_tabs(2, 0)
        click(x, shell.panel_point(300, 200))
        time.sleep(0.5)
        seen = len(keys_seen(site))
        for key, state in (('F11', 1), ('Escape', 0), ('F11', 1), ('F11', 0)):
            xdo(x, 'mousemove', '--sync', *tab_bar_point(shell))
            xdo(x, 'key', key)
            wait_for('full screen %d after %s' % (state, key), lambda: shell.tabs()[2] == state)
        if x.wm:
            # Full screen left the window maximised; the caption's button gives its place back.
            wait_for('maximised', lambda: shell.numbers('window') == [0, 0, 1280, 800])
            press_caption_button(x, shell, 1)
            wait_for('restored', lambda: shell.numbers('window') == [40, 30, 800, 600], 30,
                     lambda: shell.numbers('window'))
        assert len(keys_seen(site)) == seen, 'keys for the home tab reached the other page'

        # Esc typed into the search box empties it and leaves full screen alone; the placeholder
        # comes back when the box loses the keyboard. Esc in the tree is the window's again.
        sx, sy, sw, sh = shell.numbers('sidesearch')
        click(x, (sx + sw // 2, sy + sh // 2))
        wait_for('the search box emptied', lambda: shell.report.get('sidesearchtext') == [])
        xdo(x, 'type', '--delay', '60', 'abc')
        wait_for('typed', lambda: shell.report.get('sidesearchtext') == ['abc'])
        xdo(x, 'key', 'Escape')
        wait_for('Esc empties the box', lambda: shell.report.get('sidesearchtext') == [])
        time.sleep(0.5)
        assert shell.tabs()[2] == 0, 'Esc in the search box switched full screen'
        xdo(x, 'key', 'Tab')
        wait_for('the placeholder back', lambda: shell.report.get('sidesearchtext') == ['请输入游戏名称关键字'])
        xdo(x, 'key', 'Escape')
        wait_for('Esc in the tree: full screen', lambda: shell.tabs()[2] == 1)
        xdo(x, 'key', 'Escape')
        wait_for('and back', lambda: shell.tabs()[2] == 0)
    finally:
        shell.stop()


def case_grip(x, site):
    """The size grip at the status bar's right end resizes the window, from the grip's middle
    (away from the window's border); the minimum size holds."""
    shell = Shell(x, site, os.path.join(OUT, 'prog-grip'), (40, 30, 800, 600))
    try:
        shell.wait_tabs(1, 0)
        wait_for('status bar', lambda: shell.numbers('statusbar'))
        _, b = skin_metrics()
        g = bitmap_size('bg_statusbar.bmp')[0] // 2

        def grip():
            sx, sy, sw, sh = shell.numbers('statusbar')[-4:]
            wx, wy, ww, wh = shell.numbers('window')
            point = (sx + sw - g // 2, sy + sh // 2)
            assert point[0] < wx + ww - b and point[1] < wy + wh - b, 'the grip lies in the border'
            return point

        start = grip()
        drag(x, start, (start[0] + 150, start[1] + 100))
        wait_for('window grown by the grip', lambda: shell.numbers('window')[2:] == [950, 700], 45)
        time.sleep(0.5)
        screenshot(x, 'grip-grown.png')
        close_button(x, shell)  # the drag has let go of the pointer
        start = grip()
        drag(x, start, (start[0] - 400, start[1] - 300))
        wait_for('minimum size', lambda: shell.numbers('window')[2:] == [790, 550], 45)
    finally:
        shell.stop()


def case_tab_menu(x, site):
    """The tab menu of a tab whose host is stopped opens at once; its refresh submenu shows the
    state the shell knows of the host."""
    shell = Shell(x, site, os.path.join(OUT, 'prog-tab-menu'), (40, 30, 800, 600))
    try:
        shell.wait_tabs(1, 0)
        host = shell.launch(GAME)
        shell.wait_tabs(2, 1)
        wait_for('game page served', lambda: site.hits('/games/plain/') == 1)
        # Both pages loaded and the report quiet before the host stops.
        last = [None, time.time()]

        def settled():
            report = dict(shell.report)
            if report != last[0]:
                last[:] = [report, time.time()]
            return shell.numbers('tab 1') and shell.numbers('statusbar')[0] == 0 and time.time() - last[1] > 1.5
        wait_for('the pages to load', settled, 30)
        os.kill(host.pid, signal.SIGSTOP)
        try:
            xdo(x, 'mousemove', '--sync', *shell.centre('tab 1'))
            time.sleep(0.15)
            xdo(x, 'click', 3)
            clicked = time.time()
            wait_for('the tab menu while its host is stopped', lambda: shell.numbers('menu 保护标签'), 2.5)
            print('tab menu open %.2f s after the click' % (time.time() - clicked))
            screenshot(x, 'tab-menu-host-stopped.png')
        finally:
            os.kill(host.pid, signal.SIGCONT)
        # The submenu shows the host's state (auto-refresh is off).
        mx, my, mw, mh = shell.numbers('menu 自动刷新')[-4:]
        xdo(x, 'mousemove', '--sync', mx + mw // 2, my + mh // 2)
        wait_for('the refresh submenu', lambda: shell.numbers('menu 启用'), 45)
        assert shell.numbers('menu 启用')[0] == 0, shell.numbers('menu 启用')
        xdo(x, 'key', 'Escape')
        xdo(x, 'key', 'Escape')
        wait_for('menu to close', lambda: not any(k.startswith('menu ') for k in shell.report))
    finally:
        shell.stop()


if __name__ == '__main__':
    run_cases({'window': case_window, 'keys': case_keys, 'grip': case_grip, 'tab_menu': case_tab_menu})
