#!/usr/bin/env python3
"""Hostile pages end to end: pages of the demo site written to attack the program.

usage: shell_e2e_hostile.py XINGYOUFANG DEMOSITE_SERVER OUTPUT_FOLDER CASE

Cases:
  banner   the banner's script clicks links and opens windows by itself: nothing opens; a real
           click whose handler clicks 50 more links opens one tab
  popups   a click handler that calls window.open 200 times and clicks 50 new-window links opens
           one tab and says what it blocked; a tab host holds at most 20 tabs
  prompts  two tabs capture their logins at once: one save prompt, then the other, answered by
           Enter and by Esc

Built on shell_harness.py; screenshots are left in OUTPUT_FOLDER.
"""

import os
import subprocess
import time

from shell_harness import (OUT, Shell, click, focus, hover, run_cases, screenshot, wait_for, window_gone, window_ids,
                           xdo)

BLOCKED = '已阻止弹出窗口'
MAX_TABS = 20  # tabs one tab host may hold
FOLDER = '恶意页面'
POPUPS = FOLDER + '\\弹窗轰炸\\'
ALPHA = FOLDER + '\\自动登录甲\\'
BETA = FOLDER + '\\自动登录乙\\'


class HostileShell(Shell):
    """A shell whose catalogue also lists the hostile pages as games."""

    def prepare(self):
        base = self.site.base
        games = os.path.join(self.folder, 'games.xml')
        xml = self.site.get('games.xml').decode('utf-8')
        extra = ('  <folder caption="%s">\n'
                 '    <game caption="弹窗轰炸" url="%shostile/popups"/>\n'
                 '    <game caption="自动登录甲" url="%shostile/autologin?user=alpha"/>\n'
                 '    <game caption="自动登录乙" url="%shostile/autologin?user=beta"/>\n'
                 '  </folder>\n' % (FOLDER, base, base, base))
        with open(games, 'w', encoding='utf-8') as f:
            f.write(xml.replace('</games>', extra + '</games>'))
        subprocess.run([self.exe, 'Encrypt', games], check=True)


def stays(what, pred, seconds):
    """pred holds all through `seconds` (polled): for what must not happen."""
    deadline = time.time() + seconds
    while time.time() < deadline:
        assert pred(), what
        time.sleep(0.1)


def case_banner(x, site):
    site.post('api/banner?kind=hostile')
    shell = HostileShell(x, site, os.path.join(OUT, 'prog-banner'), (0, 0, 1000, 640))
    try:
        shell.wait_tabs(1, 0)
        wait_for('banner on screen', lambda: shell.numbers('banner'), 30)
        # From its load on, five rounds of 50 plain links, 50 new-window links and 50 window.open
        # calls, all by script, 200 ms apart: none becomes a tab, none is even requested.
        wait_for('the banner page loaded', lambda: site.hits('/hostile/done?what=banner') >= 1, 60)
        stays('no tab from script clicks', lambda: shell.tabs()[0] == 1, 4)
        assert site.hits('/?ad=hostile&plain0=0') == 0 and site.hits('/?ad=hostile&blank0=0') == 0
        assert site.hits('/?ad=hostile&open0=0') == 0

        # A real click on "详情": its capturing handler clicks 50 plain links first. One tab, for
        # the first navigation of that click.
        bx, by, _, _ = shell.numbers('banner')
        click(x, (bx + 1 + 475 - 8 - 15, by + 18))
        shell.wait_tabs(2, 1)
        wait_for('the first link of the click requested', lambda: site.hits('/?ad=hostile&click=0') == 1)
        stays('one tab for one click', lambda: shell.tabs()[0] == 2, 3)
        assert site.hits('/?ad=hostile&click=1') == 0 and site.hits('/about?ad=475x36') == 0
        screenshot(x, 'hostile-banner.png')
    finally:
        shell.stop()


def case_popups(x, site):
    shell = HostileShell(x, site, os.path.join(OUT, 'prog-popups'), (0, 0, 1000, 700))
    try:
        shell.wait_tabs(1, 0)
        shell.launch(POPUPS)
        shell.wait_tabs(2, 1)
        wait_for('the page loaded', lambda: site.hits('/hostile/popups') == 1)
        point = shell.panel_point(300, 250)  # on the page's wide button
        link = shell.panel_point(300, 30)    # on its link strip

        def press(loads, tabs):
            """One real click once `loads` pages have loaded; then `tabs` tabs."""
            wait_for('page %d loaded' % loads, lambda: site.hits('/hostile/done?what=loaded') >= loads)
            done = site.hits('/hostile/done?what=popups')
            if loads == 1:
                click(x, point)
            else:
                xdo(x, 'click', 1)  # the pointer is there already (a move onto it would wait)
            wait_for('the click handler done', lambda: site.hits('/hostile/done?what=popups') > done)
            shell.wait_tabs(tabs, tabs - 1)

        # One click: 200 window.open calls and 50 new-window links give one tab, and the status
        # bar says the rest were blocked.
        press(1, 3)
        wait_for('blocked said', lambda: shell.report.get('statustext') == [BLOCKED],
                 state=lambda: shell.report.get('statustext'))
        stays('one tab for one click', lambda: shell.tabs()[0] == 3, 3)
        assert site.hits('/hostile/popups?open=0') == 1 and site.hits('/hostile/popups?open=1') == 0
        assert site.hits('/hostile/popups?link=0') == 0
        screenshot(x, 'hostile-popups.png')

        # Every new tab holds the same page and the same handler: one more tab per click until
        # the tab host holds 20; the next click opens nothing and says so.
        for n in range(2, MAX_TABS):
            press(n, n + 2)
        wait_for('page %d loaded' % MAX_TABS, lambda: site.hits('/hostile/done?what=loaded') >= MAX_TABS)
        assert shell.tabs() == (MAX_TABS + 1, MAX_TABS, 0), shell.tabs()
        # The status bar shows something else first: the link's address under the pointer.
        hover(x, link, 'the link in the status bar', lambda: shell.report.get('statustext') == [site.base + 'about'])
        done = site.hits('/hostile/done?what=popups')
        click(x, point)
        wait_for('the click handler done', lambda: site.hits('/hostile/done?what=popups') > done)
        wait_for('blocked said at the cap', lambda: shell.report.get('statustext') == [BLOCKED],
                 state=lambda: shell.report.get('statustext'))
        stays('the cap holds', lambda: shell.tabs()[0] == MAX_TABS + 1, 3)
        assert site.hits('/hostile/popups?open=0') == MAX_TABS - 1
        screenshot(x, 'hostile-cap.png')
    finally:
        shell.stop()


def case_prompts(x, site):
    def prompts_open():
        return len(window_ids(x, '保存帐号'))

    shell = HostileShell(x, site, os.path.join(OUT, 'prog-prompts'), (0, 0, 900, 640))
    try:
        shell.wait_tabs(1, 0)
        # The first tab's login is captured: its prompt opens and names its game.
        shell.launch(ALPHA)
        wait_for('the first prompt', lambda: shell.report.get('saveprompt') == ['自动登录甲'],
                 state=lambda: shell.report.get('saveprompt'))
        # The second tab logs in while it is open: its record waits, no second prompt.
        shell.launch(BETA)
        wait_for('the second login sent', lambda: site.hits('/hostile/autologin/login?user=beta') == 1 or
                 prompts_open() > 1, 60)
        stays('one prompt at a time', lambda: prompts_open() == 1 and
              shell.report.get('saveprompt') == ['自动登录甲'], 2)
        screenshot(x, 'hostile-prompt-first.png')
        # Enter answers the first prompt with OK: alpha is stored.
        focus(x, '保存帐号')
        xdo(x, 'key', 'Return')
        wait_for('alpha stored', lambda: [a['user'] for a in shell.accounts()] == ['alpha'])
        # Then the second prompt, for the other game; Esc answers it with Cancel.
        wait_for('the second prompt', lambda: shell.report.get('saveprompt') == ['自动登录乙'],
                 state=lambda: shell.report.get('saveprompt'))
        assert prompts_open() == 1
        screenshot(x, 'hostile-prompt-second.png')
        focus(x, '保存帐号')
        xdo(x, 'key', 'Escape')
        window_gone(x, '保存帐号')
        wait_for('no prompt reported', lambda: 'saveprompt' not in shell.report)
        [alpha] = shell.accounts()
        assert {k: alpha.get(k) for k in ('caption', 'location', 'user', 'pass')} == \
            {'caption': '自动登录 alpha', 'location': ALPHA, 'user': 'alpha', 'pass': 'ahpla'}, alpha
    finally:
        shell.stop()


if __name__ == '__main__':
    run_cases({'banner': case_banner, 'popups': case_popups, 'prompts': case_prompts})
