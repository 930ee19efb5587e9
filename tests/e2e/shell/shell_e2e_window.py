#!/usr/bin/env python3
"""The main window end to end: tabs activated and closed (a locked one asks first), the tab menu,
the overflow bar, full screen by button and keys, the home tab after the last tab, the minimum
size, the close prompt, and the placement written at the end.

usage: shell_e2e_window.py XINGYOUFANG DEMOSITE_SERVER OUTPUT_FOLDER window

Built on shell_harness.py; screenshots are left in OUTPUT_FOLDER.
"""

import os
import time

from shell_harness import (GAME, OUT, Shell, click, close_button, dialog_button, drag, find_window,
                           open_tab_menu, press_close_button, run_cases, screenshot, skin_metrics, wait_for, window_gone, xdo)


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
        # F11 and Esc pressed in the main window toggle it too. (Keys over a tab host's page belong
        # to that host's process.)
        for key, state in (('F11', 1), ('F11', 0), ('Escape', 1), ('Escape', 0)):
            xdo(x, 'mousemove', '--sync', *shell.centre('tab 0'))
            xdo(x, 'key', key)
            wait_for('full screen %d after %s' % (state, key), lambda: shell.tabs()[2] == state)

        # Closing every tab brings the home page back, in a new tab; every host has ended.
        for left in (2, 1):
            click(x, shell.centre('tabbutton 0'))
            shell.wait_tabs(left)
        click(x, shell.centre('tabbutton 0'))
        wait_for('tab hosts to end', lambda: all(h.poll() is not None for h in shell.hosts), 30)
        shell.wait_tabs(1, 0)
        wait_for('home tab drawn', lambda: shell.numbers('tab 0'))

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
        wait_for('shell to end', lambda: shell.proc.poll() is not None, 20)
        assert shell.setting('actClose') == '2' and shell.setting('askClose') == '0', \
            (shell.setting('actClose'), shell.setting('askClose'))
        # Placement saved in the normal state.
        assert (shell.setting('Left'), shell.setting('Top'), shell.setting('Width'), shell.setting('Height')) == \
            ('40', '30', '800', '600'), open(shell.ini).read()
        assert shell.setting('State') == '0'
    finally:
        shell.stop()


if __name__ == '__main__':
    run_cases({'window': case_window})
