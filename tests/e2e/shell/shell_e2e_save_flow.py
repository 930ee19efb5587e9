#!/usr/bin/env python3
"""Saving accounts end to end: the first login of an account is offered for saving, a saved one
is not asked again, "以后不再询问" turns the offer off, a tab host started with a saved user logs
in by itself, and the close action that exports the accounts writes the profile file out.

usage: shell_e2e_save_flow.py XINGYOUFANG DEMOSITE_SERVER OUTPUT_FOLDER save_flow

Built on shell_harness.py; screenshots are left in OUTPUT_FOLDER.
"""

import os
import time

from shell_harness import (GAME, GAME_TITLE, OUT, Shell, answer_save_prompt, click, dialog_button, find_window,
                           focus, log_in, press_close_button, run_cases, save_current_account, screenshot, skin_metrics, wait_for,
                           window_gone, window_ids, xdo)


def case_save_flow(x, site):
    shell = Shell(x, site, os.path.join(OUT, 'prog-save'), (0, 0, 800, 600))
    try:
        shell.wait_tabs(1, 0)
        # A tab host for a demo game becomes the second tab; the first login is offered for saving.
        shell.launch(GAME)
        shell.wait_tabs(2, 1)
        wait_for('game page', lambda: shell.numbers('panel'))
        time.sleep(1.5)  # the page's own layout settles before typing into it
        log_in(x, shell, 'zhangsan', 'pw-one')
        find_window(x, '保存帐号')
        screenshot(x, 'save-prompt.png')
        answer_save_prompt(x)
        wait_for('stored account', lambda: any(a.get('user') == 'zhangsan' for a in shell.accounts()))
        [acc] = [a for a in shell.accounts() if a['user'] == 'zhangsan']
        # Tied to the site of the page it was typed into.
        assert acc == {'caption': GAME_TITLE, 'location': GAME, 'user': 'zhangsan', 'pass': 'pw-one',
                       'origin': site.base.rstrip('/')}, acc
        assert shell.setting('SaveForm') in (None, '1'), shell.setting('SaveForm')
        assert any(l[:2] == ['plain', 'zhangsan'] for l in site.logins())

        # The same account again: no prompt (a later login of a new user shows the first prompt).
        shell.launch(GAME)
        shell.wait_tabs(3, 2)
        time.sleep(1.5)
        log_in(x, shell, 'zhangsan', 'pw-one')
        wait_for('second login', lambda: sum(l[:2] == ['plain', 'zhangsan'] for l in site.logins()) == 2)
        time.sleep(1.0)
        assert not window_ids(x, '保存帐号'), 'asked again for a saved account'
        screenshot(x, 'three-tabs.png')

        # A new account with "以后不再询问": stored, and SaveForm off in the file. (A host
        # captures one login only: a new one for each account.)
        shell.launch(GAME)
        shell.wait_tabs(4, 3)
        time.sleep(1.5)
        log_in(x, shell, 'lisi', 'pw-two')
        answer_save_prompt(x, dont_ask=True)
        wait_for('second account', lambda: any(a.get('user') == 'lisi' for a in shell.accounts()))
        wait_for('SaveForm off', lambda: shell.setting('SaveForm') == '0')
        # ... and in memory: the next new account is stored without a prompt.
        shell.launch(GAME)
        shell.wait_tabs(5, 4)
        time.sleep(1.5)
        log_in(x, shell, 'wangwu', 'pw-three')
        wait_for('third account stored silently', lambda: any(a.get('user') == 'wangwu' for a in shell.accounts()))

        # A tab host started with a saved user name fills in and submits the form by itself.
        before = {l[2] for l in site.logins() if l[:2] == ['plain', 'zhangsan']}
        shell.launch(GAME, 'zhangsan')
        shell.wait_tabs(6, 5)
        wait_for('automatic login', lambda: {l[2] for l in site.logins() if l[:2] == ['plain', 'zhangsan']} - before)

        # "保存当前帐号" on the home page, which has no account: the message box says so.
        # Six tabs do not fit: the bar starts at a later tab, and stepping back scrolls it.
        assert shell.numbers('tab 0') is None and shell.numbers('tab 5')
        for active in range(4, -1, -1):
            click(x, shell.centre('tabbutton 1'))
            shell.wait_tabs(6, active)
        wait_for('first tab in view', lambda: shell.numbers('tab 0'))
        save_current_account(x, shell)
        left, top, w, h = find_window(x, '提示')
        screenshot(x, 'no-account.png')
        click(x, dialog_button(x, '提示', 1))  # the message box's only button sits where Cancel would
        window_gone(x, '提示')

        # Close action "导出帐号信息并关闭": the file chosen in the save dialog gets the profile,
        # byte for byte, the message box confirms, and the shell ends.
        target = os.path.join(OUT, 'exported accounts.dat')
        if os.path.exists(target):
            os.remove(target)
        th, b = skin_metrics()
        press_close_button(x, shell)
        left, top, _, _ = find_window(x, '关闭提示')
        click(x, (left + b + 24 + 8, top + th + 40 + 9))   # "导出帐号信息并关闭"
        click(x, dialog_button(x, '关闭提示', 0))           # "确定"
        find_window(x, '另存为')
        time.sleep(1.0)
        focus(x, '另存为')
        xdo(x, 'key', 'ctrl+a')
        xdo(x, 'type', '--delay', '20', target)
        time.sleep(0.8)  # the name box's completion settles before Enter accepts
        screenshot(x, 'save-dialog.png')
        xdo(x, 'key', 'Return')
        find_window(x, '提示')
        screenshot(x, 'exported.png')
        click(x, dialog_button(x, '提示', 1))
        wait_for('shell to end after the export', lambda: shell.proc.poll() is not None, 45)
        with open(target, 'rb') as exported, open(os.path.join(shell.folder, 'defaultuser.dat'), 'rb') as stored:
            assert exported.read() == stored.read(), 'the account file differs from the profile file'
    finally:
        shell.stop()


if __name__ == '__main__':
    run_cases({'save_flow': case_save_flow})
