#!/usr/bin/env python3
"""The shell's life at its edges: the session ending while a dialog is open, a damaged default
profile at start-up, and a tab whose host process died.

usage: shell_e2e_life.py XINGYOUFANG DEMOSITE_SERVER OUTPUT_FOLDER CASE

Built on shell_harness.py; screenshots are left in OUTPUT_FOLDER.
"""

import glob
import os
import signal
import subprocess
import time

from shell_harness import (GAME, GAME_TITLE, OUT, Shell, click, dialog_button, find_window, log_in, run_cases,
                           screenshot, still, wait_for, window_gone, window_ids)


class UnplacedShell(Shell):
    """A settings file without a stored window placement: what the shell writes at its end shows."""

    def prepare(self):
        with open(self.ini, 'w', newline='\r\n') as f:
            f.write('[General]\nHomeSite=%s\n[Window]\nState=0\n' % self.site.base)


def case_terminate(x, site):
    shell = UnplacedShell(x, site, os.path.join(OUT, 'prog-terminate'), (0, 0, 800, 600))
    try:
        shell.wait_tabs(1, 0)
        host = shell.launch(GAME)
        shell.wait_tabs(2, 1)
        wait_for('game page', lambda: shell.numbers('panel'))
        time.sleep(1.5)  # the page's own layout settles before typing into it
        log_in(x, shell, 'zhangsan', 'pw-one')
        find_window(x, '保存帐号')
        assert shell.setting('Left') is None, 'the placement is already stored'
        # The session ends while the save prompt waits for an answer.
        os.kill(shell.proc.pid, signal.SIGTERM)
        wait_for('the shell to end', lambda: shell.proc.poll() is not None, 45)
        assert shell.proc.returncode == 0, shell.proc.returncode
        wait_for('the tab host to end', lambda: host.poll() is not None, 45)
        assert not window_ids(x, '保存帐号'), 'the prompt outlived the shell'
        for key in ('Left', 'Top', 'Width', 'Height', 'State'):
            assert shell.setting(key) is not None, 'placement key %s not written' % key
        assert not any(a.get('user') == 'zhangsan' for a in shell.accounts()), 'a cancelled prompt saved the account'
    finally:
        shell.stop()


DAMAGED = b'\x9c\x01not a profile at all\xff' * 40


class DamagedProfileShell(Shell):
    def prepare(self):
        with open(os.path.join(self.folder, 'defaultuser.dat'), 'wb') as f:
            f.write(DAMAGED)


def case_damaged_profile(x, site):
    shell = DamagedProfileShell(x, site, os.path.join(OUT, 'prog-damaged'), (0, 0, 800, 600))
    try:
        shell.wait_tabs(1, 0)
        # The message box says so; the file is kept aside as it was, under a name of its own.
        find_window(x, '提示')
        screenshot(x, 'damaged-profile.png')
        [kept] = glob.glob(os.path.join(shell.folder, 'defaultuser.dat.damaged-*'))
        with open(kept, 'rb') as f:
            assert f.read() == DAMAGED, 'the damaged profile was not kept byte for byte'
        assert not os.path.exists(os.path.join(shell.folder, 'defaultuser.dat'))
        # A game tab still gets its address from the catalogue, with the message box still open.
        shell.launch(GAME)
        shell.wait_tabs(2, 1)
        wait_for('the game page', lambda: site.hits('/games/plain/') >= 1, 30)
        click(x, dialog_button(x, '提示', 1))  # the message box's only button sits where Cancel would
        window_gone(x, '提示')
        # The fresh profile saves beside the kept file, which stays as it was.
        log_in(x, shell, 'zhangsan', 'pw-one')
        find_window(x, '保存帐号')
        click(x, dialog_button(x, '保存帐号', 0))
        wait_for('stored account', lambda: any(a.get('user') == 'zhangsan' for a in shell.accounts()))
        with open(kept, 'rb') as f:
            assert f.read() == DAMAGED
    finally:
        shell.stop()


class SavedAccountShell(Shell):
    def prepare(self):
        path = os.path.join(self.folder, 'defaultuser.dat')
        with open(path, 'w', encoding='utf-8', newline='') as f:
            f.write('<?xml version="1.0"?>\r\n<folder><folder><item location="%s" user="zhangsan" caption="%s" '
                    'pass="pw-one" origin="%s"/></folder><folder><folder/><folder/></folder></folder>\r\n'
                    % (GAME, GAME_TITLE, self.site.base.rstrip('/')))
        subprocess.run([self.exe, 'Encrypt', path], check=True)


def host_processes(exe, args):
    """Process ids whose command line is exactly [exe] + args."""
    want = '\0'.join([exe] + args) + '\0'
    found = []
    for entry in os.listdir('/proc'):
        if entry.isdigit():
            try:
                with open('/proc/%s/cmdline' % entry, 'rb') as f:
                    if f.read().decode('utf-8', 'replace') == want:
                        found.append(int(entry))
            except OSError:
                pass
    return found


def logins_of(site, user):
    return sum(l[:2] == ['plain', user] for l in site.logins())


def case_dead_tab(x, site):
    shell = SavedAccountShell(x, site, os.path.join(OUT, 'prog-dead-tab'), (0, 0, 800, 600))
    try:
        shell.wait_tabs(1, 0)
        host = shell.launch(GAME, 'zhangsan')
        shell.wait_tabs(2, 1)
        wait_for('automatic login', lambda: logins_of(site, 'zhangsan') == 1, 30)
        caption = shell.numbers('tab 1')
        # The home tab in front, the game's host killed behind it, then its tab clicked.
        click(x, shell.centre('tab 0'))
        wait_for('home tab shown', lambda: shell.tabs()[1] == 0 and shell.numbers('shown') == [0])
        host.kill()
        host.wait(10)
        time.sleep(0.5)
        click(x, shell.centre('tab 1'))
        shell.wait_tabs(2, 1)
        # On screen: the top of the area turns plain, no page (the home page's header is blue there).
        px, py, pw, _ = shell.numbers('panel')

        def plain():
            strip = still(x, (px, py, pw, 40))
            return strip and len({strip[i:i + 3] for i in range(0, len(strip), 3)}) == 1
        wait_for('a plain area, no page', plain, 45)
        wait_for('the ended page', lambda: shell.numbers('ended'))
        assert shell.numbers('shown') == [-1], shell.numbers('shown')
        assert shell.tabs()[0] == 2 and shell.numbers('tab 1') == caption
        screenshot(x, 'dead-tab.png')
        # The toolbar's refresh starts it again: a new host with the same arguments takes the same
        # tab, loads the game and logs the saved account in again.
        hits = site.hits('/games/plain/')
        bx, by, bw, bh = shell.numbers('button main 5')[-4:]
        click(x, (bx + 12, by + bh // 2))
        args = [shell.container, GAME, 'zhangsan']
        wait_for('a new tab host', lambda: host_processes(shell.exe, args), 30)
        wait_for('the tab shown again', lambda: shell.numbers('shown') == [1] and not shell.numbers('ended'), 30)
        assert shell.tabs() == (2, 1, 0), shell.tabs()
        wait_for('the game page again', lambda: site.hits('/games/plain/') > hits, 30)
        wait_for('automatic login again', lambda: logins_of(site, 'zhangsan') == 2, 30)
        screenshot(x, 'dead-tab-restarted.png')
        # The ended page's own button does the same after another death.
        [again] = host_processes(shell.exe, args)
        os.kill(again, signal.SIGKILL)
        wait_for('the ended page at once', lambda: shell.numbers('ended'), 45)
        click(x, shell.centre('ended'))
        wait_for('the tab shown once more', lambda: shell.numbers('shown') == [1] and not shell.numbers('ended'), 30)
        wait_for('automatic login once more', lambda: logins_of(site, 'zhangsan') == 3, 30)
        assert shell.tabs() == (2, 1, 0), shell.tabs()
    finally:
        shell.stop()


if __name__ == '__main__':
    run_cases({'terminate': case_terminate, 'damaged_profile': case_damaged_profile, 'dead_tab': case_dead_tab})
