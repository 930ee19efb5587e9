#!/usr/bin/env python3
"""The tab hosts' browser control end to end through the real shell: registration replies of
every shape, capture in frames and scripted logins, auto-fill with a check field, pages that
open new windows and a web process that dies under its tab.

usage: shell_e2e_host.py XINGYOUFANG DEMOSITE_SERVER OUTPUT_FOLDER CASE

CASE is "capture" (a fresh profile, logins typed by hand) or "fill" (a profile with saved
accounts from the start). Built on shell_harness.py; assertions are on what the demo site
saw, on the profile file and on the shell's windows. Screenshots are left in OUTPUT_FOLDER.
"""

import json
import os
import signal
import time

from shell_harness import (GAME, OUT, Shell, answer_save_prompt, click, find_window, grab, log_in, run_cases,
                           screenshot, type_into, wait_for, web_processes, window_ids, xdo)

PROMPT = '保存帐号'
FRAME_GAME, SCRIPT_GAME = '演示游戏\\江湖霸业\\', '演示游戏\\星际远征\\'
REGISTER_GAME, CHECK_GAME, POPUP_GAME = '演示游戏\\梦幻牧场\\', '演示游戏\\三国烽火\\', '演示游戏\\海岛探险\\'

# Where the demo pages draw their fields, in Panel2 (the demo site's own fixed layout). The plain
# game's fields are shell_harness's; the others have no search box above their form.
FIELDS = {
    'plain': [(223, 307), (223, 345)],
    'script': [(224, 263), (224, 301)],
    'register': [(224, 263), (224, 301), (224, 339)],
    'check': [(224, 263), (224, 301), (224, 339)],
    'frame': [(233, 322), (233, 360)],  # inside the cross-origin frame
}
# Left of the buttons' white captions.
BUTTONS = {'plain': (36, 384), 'script': (36, 340), 'register': (36, 378), 'check': (36, 378), 'frame': (45, 399)}
POPUP_LINK = (90, 253)  # "在新窗口打开登录页"
SITE_BLUE = (58, 123, 213)  # the demo site's buttons
# The document each game's tab loads last (the frame game's login sits in its inner page).
PAGES = {'plain': '/games/plain/', 'script': '/games/script/', 'register': '/games/register/',
         'check': '/games/check/', 'frame': '/games/frame/inner', 'popup': '/games/popup/'}


# ---- what the environment shows -------------------------------------------------------------------

def wait_page(x, shell, site, game, served_before, timeout=30):
    """Waits until this game's page was served once more than served_before times and Panel2
    shows it: the login button drawn where the layout puts it, and the panel still for half a
    second. Until the new page paints, the panel may go on showing the page it showed before,
    which can be the same game's."""
    wait_for('%s page served' % game, lambda: site.hits(PAGES[game]) > served_before, timeout)
    # Above the forms, where no caret blinks.
    px, py, pw, ph = shell.numbers('panel')
    area = (px, py, pw, min(ph, 200))
    button = shell.panel_point(*BUTTONS[game]) if game in BUTTONS else None

    def shown():
        first = grab(x, area)
        if button and not all(abs(a - b) <= 24 for a, b in zip(grab(x, button + (1, 1)), SITE_BLUE)):
            return False
        time.sleep(0.5)
        return grab(x, area) == first
    wait_for('%s page on screen' % game, shown, timeout)


def assert_no_prompt(x, settle=1.5):
    """No save prompt comes up within the time a capture takes (it is sent before the page
    unloads, so it would show while the next page loads)."""
    deadline = time.time() + settle
    while time.time() < deadline:
        assert not window_ids(x, PROMPT), 'a save prompt came up'
        time.sleep(0.1)


def sessions(site):
    return json.loads(site.get('api/sessions'))


def logged_in(site, game, user):
    return any(l[:2] == [game, user] for l in site.logins())


def type_at(x, shell, point, text):
    type_into(x, shell.panel_point(*point), text)


def fill_form(x, shell, game, *values):
    for point, value in zip(FIELDS[game], values):
        type_at(x, shell, point, value)


class Program(Shell):
    """The shell, optionally with a default profile in its folder before it starts."""

    def __init__(self, x, site, folder, accounts=()):
        self.saved = accounts
        super().__init__(x, site, folder, (0, 0, 800, 600))

    def prepare(self):
        if not self.saved:
            return
        self.store_accounts({k: a[k] for k in ('caption', 'location', 'user', 'pass', 'origin') if k in a}
                            for a in self.saved)

    def open(self, location, user, game):
        """A tab host as the side bar starts one; waits for its tab to be the active one and to
        show the game's page."""
        count, served = self.tabs()[0], self.site.hits(PAGES[game])
        host = self.launch(location, user)
        self.wait_tabs(count + 1, count)
        wait_page(self.x, self, self.site, game, served)
        return host

    def stored(self, user):
        return [a for a in self.accounts() if a.get('user') == user]


# ---- cases ------------------------------------------------------------------------------------------

def case_capture(x, site):
    shell = Program(x, site, os.path.join(OUT, 'prog-capture'))
    try:
        shell.wait_tabs(1, 0)

        # Logins that the page submits in a cross-origin frame and by script: the prompt comes up
        # with the page's title, and OK stores the account under it.
        # Each is stored with the site of the document that held the password field.
        for location, game, user, password, title, base in [
                (FRAME_GAME, 'frame', 'frameuser', 'framepw', '江湖霸业 - 框架登录', site.other),
                (SCRIPT_GAME, 'script', 'scripted', 'jspw', '星际远征 - 脚本登录', site.base)]:
            shell.open(location, None, game)
            fill_form(x, shell, game, user, password)
            click(x, shell.panel_point(*BUTTONS[game]))
            find_window(x, PROMPT)
            screenshot(x, 'capture-%s.png' % game)
            answer_save_prompt(x)
            wait_for('%s account stored' % game, lambda: shell.stored(user))
            assert shell.stored(user) == [{'caption': title, 'location': location, 'user': user, 'pass': password,
                                           'origin': base.rstrip('/')}], shell.stored(user)
            wait_for('%s login at the site' % game, lambda: logged_in(site, game, user))

        # A registration form with a repeated password is no login: the site signs the user up,
        # nothing is offered for saving.
        shell.open(REGISTER_GAME, None, 'register')
        fill_form(x, shell, 'register', 'newbie', 'regpw', 'regpw')
        xdo(x, 'key', 'Return')
        wait_for('sign-up at the site', lambda: logged_in(site, 'register', 'newbie'))
        wait_for('the page after the sign-up', lambda: site.hits('/games/register/') == 2)
        assert_no_prompt(x)
        screenshot(x, 'capture-register.png')
        assert not shell.stored('newbie')

        # One automatic capture per tab: the second login in the same tab is not offered.
        plain = shell.open(GAME, None, 'plain')
        log_in(x, shell, 'first', 'pw-first')
        find_window(x, PROMPT)
        answer_save_prompt(x)
        wait_for('first account stored', lambda: shell.stored('first'))
        wait_page(x, shell, site, 'plain', 1)
        log_in(x, shell, 'second', 'pw-second')
        wait_for('second login at the site', lambda: logged_in(site, 'plain', 'second'))
        assert_no_prompt(x)
        screenshot(x, 'capture-second-login.png')
        assert not shell.stored('second') and len(shell.accounts()) == 3, shell.accounts()

        # The web process of that tab dies: the tab, its host process and the shell stay, and the
        # toolbar's refresh brings the page back in a new web process, where a login works (and
        # is still not offered: the tab has had its capture).
        [web] = wait_for('the tab host\'s web process', lambda: web_processes(plain.pid))
        tabs = shell.tabs()
        os.kill(web, signal.SIGKILL)
        wait_for('the web process to end', lambda: web not in web_processes(plain.pid))
        time.sleep(1.0)  # what the host and the shell make of it
        screenshot(x, 'crash.png')
        assert plain.poll() is None, 'the tab host ended with its web process'
        assert shell.proc.poll() is None, 'the shell ended'
        assert shell.tabs() == tabs, (shell.tabs(), tabs)
        before = site.hits('/games/plain/')
        bx, by, bw, bh = shell.numbers('button main 5')[-4:]
        click(x, (bx + 12, by + bh // 2))
        wait_page(x, shell, site, 'plain', before)
        assert web_processes(plain.pid), 'no new web process'
        screenshot(x, 'crash-reloaded.png')
        log_in(x, shell, 'third', 'pw-third')
        wait_for('login after the reload', lambda: logged_in(site, 'plain', 'third'))
        assert_no_prompt(x)
    finally:
        shell.stop()


def case_fill(x, site):
    # A saved account with a password, one without, one of the check-field game, and one for a
    # location that is an address (no catalogue game).
    direct = site.base + 'games/plain/'
    home = site.base.rstrip('/')
    accounts = [
        {'caption': '仙侠奇缘 alice', 'location': GAME, 'user': 'alice', 'pass': 'secret', 'origin': home},
        {'caption': '仙侠奇缘 bob', 'location': GAME, 'user': 'bob'},
        {'caption': '三国烽火 alice', 'location': CHECK_GAME, 'user': 'alice', 'pass': 'secret', 'origin': home},
        {'caption': '直接地址 alice', 'location': direct, 'user': 'alice', 'pass': 'secret', 'origin': home},
    ]
    shell = Program(x, site, os.path.join(OUT, 'prog-fill'), accounts)
    try:
        shell.wait_tabs(1, 0)

        # Four lines (saved, with a password): filled in and submitted by itself; the account is
        # known already, so nothing is offered.
        shell.open(GAME, 'alice', 'plain')
        wait_for('automatic login', lambda: logged_in(site, 'plain', 'alice'))
        assert_no_prompt(x)
        screenshot(x, 'fill-four-lines.png')
        # The plain game keeps its login box on the logged-in page: that is no failed login.
        deadline = time.time() + 3.0
        while time.time() < deadline:
            assert '自动登录失败' not in shell.status(), shell.status()
            time.sleep(0.2)

        # Three lines (a user that is not saved, or saved without a password): no fill, capture
        # armed, so a login by hand is offered. One line (no catalogue game behind the location):
        # the address only, neither fill nor capture, though a saved account matches it.
        for location, user, game, typed, armed in [
                (GAME, 'bob', 'plain', 'qian', True),
                (GAME, 'nobody', 'plain', 'zhao', True),
                (direct, 'alice', 'plain', 'sun', False)]:
            logins = len(site.logins())
            shell.open(location, user, game)
            time.sleep(1.0)  # three auto-fill periods
            assert len(site.logins()) == logins, site.logins()
            log_in(x, shell, typed, 'pw-' + typed)
            if armed:
                find_window(x, PROMPT)
                screenshot(x, 'fill-%s.png' % user)
                answer_save_prompt(x)
                wait_for('account stored', lambda: shell.stored(typed))
            else:
                wait_for('login by hand', lambda: logged_in(site, game, typed))
                assert_no_prompt(x)
                screenshot(x, 'fill-one-line.png')
                assert not shell.stored(typed)
            assert len(site.logins()) == logins + 1, site.logins()
        assert [a for a in shell.accounts() if a['user'] == 'alice' and a['location'] == direct][0]['pass'] == 'secret'

        # A game with a check field: the account is filled in, the check field gets the focus and
        # nothing is submitted; the code typed next (no click) and Enter log the account in.
        shell.open(CHECK_GAME, 'alice', 'check')
        time.sleep(1.0)
        screenshot(x, 'fill-check.png')
        assert not any(l[0] == 'check' for l in site.logins()), site.logins()
        # Off the fields but inside the panel, which the side bar leaves narrower than the window.
        xdo(x, 'mousemove', '--sync', *shell.panel_point(min(600, shell.numbers('panel')[2] - 20), 400))
        xdo(x, 'type', '--delay', 40, '8888')
        xdo(x, 'key', 'Return')
        wait_for('login with the check code', lambda: logged_in(site, 'check', 'alice'))
        assert_no_prompt(x)

        # A page that opens a new window: the window is a further tab of the same process and
        # session; its control registered with an empty launch text, so it captures nothing.
        site.post('api/reset')
        popup = shell.open(POPUP_GAME, None, 'popup')
        [first] = sessions(site)['sessions']
        opener = shell.tabs()[1]
        click(x, shell.panel_point(*POPUP_LINK))
        shell.wait_tabs(opener + 2, opener + 1)
        wait_page(x, shell, site, 'plain', 0)
        screenshot(x, 'popup-tab.png')
        log_in(x, shell, 'popper', 'pw-pop')
        wait_for('login in the new window', lambda: logged_in(site, 'plain', 'popper'))
        assert [l[2] for l in site.logins()] == [first['sid']], (site.logins(), first)
        assert_no_prompt(x)

        # A second new window. Closing its tab leaves the process and the other tabs; closing the
        # opener's tab ends the process, and the first new window's tab stays in the list.
        click(x, shell.centre('tabbutton 1'))  # the tab before: the opener's
        shell.wait_tabs(opener + 2, opener)
        time.sleep(1.0)
        click(x, shell.panel_point(*POPUP_LINK))
        shell.wait_tabs(opener + 3, opener + 2)
        wait_page(x, shell, site, 'plain', 1)
        click(x, shell.centre('tabbutton 0'))
        shell.wait_tabs(opener + 2, opener + 1)
        time.sleep(1.0)
        assert popup.poll() is None, 'closing a new window ended its process'
        click(x, shell.centre('tabbutton 1'))
        shell.wait_tabs(opener + 2, opener)
        click(x, shell.centre('tabbutton 0'))
        wait_for('the popup host to end', lambda: popup.poll() is not None)
        assert popup.returncode == 0, popup.returncode
        time.sleep(1.0)
        assert shell.proc.poll() is None, 'the shell ended'
        shell.wait_tabs(opener + 1)
        screenshot(x, 'popup-closed.png')
    finally:
        shell.stop()


if __name__ == '__main__':
    run_cases({'capture': case_capture, 'fill': case_fill})
