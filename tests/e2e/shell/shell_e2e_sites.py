#!/usr/bin/env python3
"""Saved passwords go only to the site they belong to, end to end against the demo site on two
loopback ports (two origins):

  bound  an account saved on the game's site logs in there by itself, without a question;
  moved  the catalogue sends the game to a page of the other site: nothing is filled, no request
         carries the password, the status bar names both sites; a login there by hand is
         offered for saving as a new account of that site, and that one then logs in by itself;
  ask    an account without a site asks once, naming the page's site: 否 fills nothing,
         是 records the site and fills, and the next launch fills without asking.

usage: shell_e2e_sites.py XINGYOUFANG DEMOSITE_SERVER OUTPUT_FOLDER CASE

Built on shell_harness.py; screenshots are left in OUTPUT_FOLDER.
"""

import os
import subprocess
import time

from shell_harness import (GAME, OUT, Shell, answer_save_prompt, click, find_window, log_in, message_box_button,
                           run_cases, screenshot, wait_for, window_gone, window_ids)

PASSWORD = 'Pw-only-for-a'


def origin(base):
    return base.rstrip('/')


class SiteShell(Shell):
    """A shell whose profile holds the given accounts and whose catalogue, when `moved_to` is
    set, sends the demo games to that address instead of the home site."""

    def __init__(self, x, site, name, accounts, moved_to=None):
        self.saved, self.moved_to = accounts, moved_to
        super().__init__(x, site, os.path.join(OUT, name), (0, 0, 900, 650))

    def prepare(self):
        if self.saved:
            self.store_accounts(self.saved)
        if self.moved_to:
            games = os.path.join(self.folder, 'games.xml')
            text = self.site.get('games.xml').decode('utf-8').replace(self.site.base + 'games/', self.moved_to + 'games/')
            with open(games, 'w', encoding='utf-8') as f:
                f.write(text)
            subprocess.run([self.exe, 'Encrypt', games], check=True)

    def logins_of(self, user):
        return [l for l in self.site.logins() if l[:2] == ['plain', user]]

    def launch_tab(self, user, count):
        self.launch(GAME, user)
        self.wait_tabs(count, count - 1)
        wait_for('game page', lambda: self.numbers('panel'))


def case_bound(x, site):
    account = {'caption': '主号', 'location': GAME, 'user': 'zhangsan', 'pass': PASSWORD, 'origin': origin(site.base)}
    shell = SiteShell(x, site, 'prog-bound', [account])
    try:
        shell.wait_tabs(1, 0)
        shell.launch_tab('zhangsan', 2)
        wait_for('automatic login on the account\'s site', lambda: shell.logins_of('zhangsan'))
        assert not window_ids(x, '提示'), 'asked about an account that has its site'
        screenshot(x, 'bound.png')
    finally:
        shell.stop()


def case_moved(x, site):
    home, other = origin(site.base), origin(site.other)
    account = {'caption': '主号', 'location': GAME, 'user': 'zhangsan', 'pass': PASSWORD, 'origin': home}
    shell = SiteShell(x, site, 'prog-moved', [account], moved_to=site.other)
    try:
        shell.wait_tabs(1, 0)
        shell.launch_tab('zhangsan', 2)
        # The refusal is told on the status bar, naming the page's site and the account's.
        wait_for('the refusal on the status bar',
                 lambda: other in ' '.join(shell.report.get('statustext', [])) and
                 home in ' '.join(shell.report.get('statustext', [])),
                 state=lambda: shell.report.get('statustext'))
        screenshot(x, 'moved-refused.png')
        time.sleep(2.0)  # several auto-fill ticks more
        assert not shell.logins_of('zhangsan'), site.logins()
        assert site.carried(PASSWORD) == 0, 'a request carried the password'
        assert not window_ids(x, '提示'), 'asked about an account that has its site'

        # Logging in there by hand: a new account of that site, offered for saving as usual.
        time.sleep(1.0)
        log_in(x, shell, 'zhangsan', 'pw-of-b')
        find_window(x, '保存帐号')
        answer_save_prompt(x)
        wait_for('the account of the new site', lambda: len([a for a in shell.accounts() if a['user'] == 'zhangsan']) == 2)
        saved = sorted((a['origin'], a['pass']) for a in shell.accounts() if a['user'] == 'zhangsan')
        assert saved == sorted([(home, PASSWORD), (other, 'pw-of-b')]), saved

        # ... which the next launch fills in on that site by itself.
        before = len(shell.logins_of('zhangsan'))
        shell.launch_tab('zhangsan', 3)
        wait_for('automatic login on the new site', lambda: len(shell.logins_of('zhangsan')) > before)
        assert site.carried(PASSWORD) == 0, 'a request carried the first site\'s password'
    finally:
        shell.stop()


def answer_question(x, yes):
    """The message box about an account without a site: 是 or 否."""
    find_window(x, '提示')
    screenshot(x, 'question.png')
    click(x, message_box_button(x, '提示', 0 if yes else 1))
    window_gone(x, '提示')


def case_ask(x, site):
    home = origin(site.base)
    accounts = [{'caption': '旧号', 'location': GAME, 'user': 'zhangsan', 'pass': PASSWORD},
                {'caption': '小号', 'location': GAME, 'user': 'lisi', 'pass': 'pw-lisi'}]
    shell = SiteShell(x, site, 'prog-ask', accounts)
    try:
        shell.wait_tabs(1, 0)
        # 否: nothing is filled this time, nothing recorded, no second question in that tab.
        shell.launch_tab('lisi', 2)
        answer_question(x, yes=False)
        time.sleep(2.5)
        assert not shell.logins_of('lisi'), site.logins()
        assert site.carried('pw-lisi') == 0
        assert not window_ids(x, '提示'), 'asked twice'
        assert 'origin' not in [a for a in shell.accounts() if a['user'] == 'lisi'][0]

        # 是: the page's site is recorded and the account logs in.
        shell.launch_tab('zhangsan', 3)
        answer_question(x, yes=True)
        wait_for('login after 是', lambda: shell.logins_of('zhangsan'))
        [acc] = [a for a in shell.accounts() if a['user'] == 'zhangsan']
        assert acc.get('origin') == home, acc

        # The answer is remembered: the next launch fills without asking.
        shell.launch_tab('zhangsan', 4)
        wait_for('second automatic login', lambda: len(shell.logins_of('zhangsan')) == 2)
        assert not window_ids(x, '提示'), 'asked again after 是'
    finally:
        shell.stop()


if __name__ == '__main__':
    run_cases({'bound': case_bound, 'moved': case_moved, 'ask': case_ask})
