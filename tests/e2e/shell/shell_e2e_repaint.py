#!/usr/bin/env python3
"""Every area repaints when a menu or a dialog that covered it goes: a game page (a tab host's
window embedded in the shell) and the home tab (a page of the shell's own), each shown again by a
switch of tabs without a click into the page, then covered by the tab menu, the "帐号" drop-down
and the tab password dialog, each closed by Esc. Without a compositor (bare X, openbox) nothing
keeps the covered pixels: the page has to paint them again.

usage: shell_e2e_repaint.py XINGYOUFANG DEMOSITE_SERVER OUTPUT_FOLDER pages

Built on shell_harness.py; screenshots are left in OUTPUT_FOLDER.
"""

import os
import time

from shell_harness import (GAME, OUT, SCREEN_H, SCREEN_W, Shell, click, find_window, grab, open_tab_menu, open_tool_menu, run_cases,
                           screenshot, still, wait_for, window_gone, xdo)
from shell_e2e_menus import close_menus

PASS_CAPTION = '请输入解除标签保护密码'


def colours(pixels):
    return len({pixels[i:i + 3] for i in range(0, len(pixels), 3)}) if pixels else 0


def differing(a, b):
    return sum(1 for i in range(0, len(a), 3) if a[i:i + 3] != b[i:i + 3])


def show_tab(x, shell, index):
    """The other tab, then this one, by the tab bar: the page comes back without a click into it."""
    click(x, shell.centre('tab %d' % (1 - index)))
    shell.wait_tabs(2, 1 - index)
    click(x, shell.centre('tab %d' % index))
    shell.wait_tabs(2, index)
    wait_for('tab %d shown' % index, lambda: shell.numbers('shown') == [index])


def cover(x, shell, index, how):
    if how == 'tab menu':
        open_tab_menu(x, shell, index)
    elif how == 'account menu':
        open_tool_menu(x, shell, 7, '保存当前帐号')
    else:
        open_tab_menu(x, shell, index)
        mx, my, mw, mh = shell.numbers('menu 保护标签')[-4:]
        click(x, (mx + mw // 2, my + mh // 2))
        find_window(x, PASS_CAPTION)
        time.sleep(0.5)


def uncover(x, shell, how):
    if how == 'password dialog':
        xdo(x, 'key', 'Escape')
        window_gone(x, PASS_CAPTION)
    else:
        close_menus(x, shell)


def case_pages(x, site):
    shell = Shell(x, site, os.path.join(OUT, 'prog-pages'), (40, 30, 900, 640))
    try:
        shell.wait_tabs(1, 0)
        shell.launch(GAME)
        shell.wait_tabs(2, 1)
        area = tuple(shell.numbers('panel')[-4:])
        # Both pages loaded and drawn: a page still loading is a blank of one colour.
        for index in (0, 1):
            click(x, shell.centre('tab %d' % index))
            shell.wait_tabs(2, index)
            wait_for('tab %d\'s page drawn' % index, lambda: colours(still(x, area)) > 20, 60)
        for index in (1, 0):  # the game page, then the home tab
            for how in ('tab menu', 'account menu', 'password dialog'):
                show_tab(x, shell, index)
                # Off the window: over the page the pointer changes its hover look, over a bar it
                # brings up a tooltip.
                xdo(x, 'mousemove', SCREEN_W - 5, SCREEN_H - 5)
                before = wait_for('the page settled', lambda: still(x, area), 60)
                screenshot(x, 'tab%d-%s-before.png' % (index, how.replace(' ', '-')))
                cover(x, shell, index, how)
                name = 'tab%d-%s' % (index, how.replace(' ', '-'))
                screenshot(x, name + '-covered.png')
                assert grab(x, area) != before, how + ' did not cover the page'
                uncover(x, shell, how)
                xdo(x, 'mousemove', SCREEN_W - 5, SCREEN_H - 5)

                def repainted():
                    return grab(x, area) == before
                try:
                    wait_for('the page repainted after the %s of tab %d' % (how, index), repainted, 15)
                except AssertionError:
                    screenshot(x, name + '-after.png')
                    raise AssertionError('%d pixels of tab %d differ after the %s closed'
                                         % (differing(before, grab(x, area)), index, how))
    finally:
        shell.stop()


if __name__ == '__main__':
    run_cases({'pages': case_pages})
