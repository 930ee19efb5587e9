#!/usr/bin/env python3
"""The installed program end to end: `cmake --install` into a temporary prefix, the prefix made
read-only, the program started from its bin folder with HOME and the XDG folders pointed into the
test's own folder. The catalogue arrives by the start-up check, a login is captured and saved,
the next start logs in by itself, "检查新版本" names the package manager instead of offering a
package, and every file the program wrote lies in the test's XDG folders, none under the prefix
or elsewhere in HOME.

usage: install_e2e.py XINGYOUFANG DEMOSITE_SERVER OUTPUT_FOLDER installed CMAKE BUILD_FOLDER
"""

import os
import shutil
import stat
import subprocess
import sys
import tempfile
import threading
import time
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), 'shell'))
from shell_harness import (GAME, Shell, answer_save_prompt, click, find_window, grab, log_in,  # noqa: E402
                           focus, run_cases, screenshot, wait_for, window_gone, window_ids, xdo)
from shell_e2e_options import AUTOSTART, TITLE, box_point, open_options  # noqa: E402
from shell_e2e_update import NO, UpdateSite, answer, open_main_menu  # noqa: E402

CMAKE, BUILD = sys.argv[5:7]


def tree(root):
    """Every file and folder under root with what a write would change: (mode, size, mtime)."""
    found = {}
    for folder, dirs, files in os.walk(root):
        for name in dirs + files:
            path = os.path.join(folder, name)
            st = os.lstat(path)
            found[os.path.relpath(path, root)] = (st.st_mode, st.st_size, st.st_mtime_ns)
    return found


def make_read_only(root, on):
    for folder, dirs, files in os.walk(root):
        for name in dirs + files + ['.']:
            path = os.path.join(folder, name)
            if os.path.islink(path):
                continue
            mode = os.stat(path).st_mode
            os.chmod(path, (mode & ~0o222) if on else (mode | stat.S_IWUSR))


class InstalledShell(Shell):
    """The program started from prefix/bin with its user folders in the test's XDG folders."""

    def __init__(self, x, site, exe, env):
        self.x, self.site, self.exe, self.hosts = x, site, exe, []
        self.runtime = tempfile.mkdtemp(prefix='xyf-rt-')
        self.env = dict(env, DISPLAY=x.display, GDK_BACKEND='x11', NO_AT_BRIDGE='1', XDG_RUNTIME_DIR=self.runtime,
                        XYF_E2E_REPORT='1')
        self.folder = os.path.join(env['XDG_DATA_HOME'], 'xingyoufang')  # the profile's folder
        self.ini = os.path.join(env['XDG_CONFIG_HOME'], 'xingyoufang', 'xingyoufang.ini')
        self.start()

    def start(self):
        self.report, self.lines = {}, []
        self.proc = subprocess.Popen([self.exe], env=self.env, stdout=subprocess.PIPE, text=True)
        self.container = self.proc.stdout.readline().strip()
        assert self.container.isdigit(), self.container
        threading.Thread(target=self._read, daemon=True).start()

    def end(self):
        self.proc.terminate()  # ends the shell the ordinary way, its tabs with it
        wait_for('the shell to end', lambda: self.proc.poll() is not None)
        for h in self.hosts:
            h.wait(30)
        self.hosts = []


def check_on_demand(x, shell):
    """Opens "检查新版本" from the main menu; the pixels of the message box that answers."""
    open_main_menu(x, shell)
    click(x, shell.centre('menu 检查新版本'))
    box = find_window(x, '提示', 40)
    time.sleep(0.5)  # the box paints its text
    pixels = grab(x, box)
    answer(x, NO)  # the box's only button
    wait_for('idle again', lambda: shell.numbers('update') == [0])
    return pixels


def case_installed(x, site):
    root = tempfile.mkdtemp(prefix='xyf-inst-')
    prefix, home, xdg = (os.path.join(root, n) for n in ('prefix', 'home', 'xdg'))
    try:
        subprocess.run([CMAKE, '--install', BUILD, '--prefix', prefix], check=True, stdout=subprocess.DEVNULL)
        exe = os.path.join(prefix, 'bin', 'xingyoufang')
        assert os.path.isdir(os.path.join(prefix, 'share', 'xingyoufang', 'skin', 'default'))
        os.makedirs(home)
        env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(xdg, 'config'),
                   XDG_DATA_HOME=os.path.join(xdg, 'data'), XDG_CACHE_HOME=os.path.join(xdg, 'cache'))
        # The settings the user would have: the demo site as the home site, no close prompt.
        config = os.path.join(env['XDG_CONFIG_HOME'], 'xingyoufang')
        os.makedirs(config)
        with open(os.path.join(config, 'xingyoufang.ini'), 'w', newline='\r\n') as f:
            f.write('[General]\nHomeSite=%s\naskClose=0\nactClose=2\n[Window]\nLeft=0\nTop=0\nWidth=900\n'
                    'Height=640\nState=0\n' % site.base)
        # The site offers a newer program and a catalogue.
        site.update_ini(99, site.base + 'update/pkg.tar', '20261215', site.base + 'games.xml')
        make_read_only(prefix, True)
        installed = tree(prefix)

        shell = InstalledShell(x, site, exe, env)
        try:
            shell.wait_tabs(1, 0)
            # The start-up check stays silent about the program and refreshes the catalogue into
            # the data folder.
            games = os.path.join(shell.folder, 'games.xml')
            wait_for('the catalogue in the data folder', lambda: os.path.exists(games), 60)
            wait_for('the start-up check to end', lambda: shell.numbers('update') == [0], 60)
            wait_for('the side bar to list the demo games', lambda: any(
                k.startswith('siderow ') and v and v[-1] == '演示游戏' for k, v in shell.report.items()), 30)
            screenshot(x, 'installed.png')
            # The installed desktop entry names the main window's class, so docks group it.
            entry = open(os.path.join(prefix, 'share', 'applications', 'org.xingyoufang.xingyoufang.desktop'),
                         encoding='utf-8').read()
            wm_class = [l.split('=', 1)[1] for l in entry.splitlines() if l.startswith('StartupWMClass=')]
            main = window_ids(x, '星游坊')[-1]
            seen = subprocess.run(['xprop', '-display', x.display, '-id', main, 'WM_CLASS'], check=True,
                                  stdout=subprocess.PIPE, text=True).stdout
            assert wm_class and seen.strip().endswith('"%s"' % wm_class[0]), (wm_class, seen)
            # On demand: a newer version gets another text than "未发现新版本！", and no package.
            # (The site names the catalogue now stored, so no refresh runs under the box.)
            stored = ET.fromstring(site.get('games.xml')).get('version', '')
            site.update_ini(99, site.base + 'update/pkg.tar', stored, site.base + 'games.xml')
            newer = check_on_demand(x, shell)
            site.update_ini(0, '', stored, site.base + 'games.xml')
            none_newer = check_on_demand(x, shell)
            assert newer != none_newer, 'the same text for a newer version and for none'
            screenshot(x, 'checked.png')
            assert site.hits('update/pkg.tar') == 0 and site.hits('update/pkg.tar.minisig') == 0
            # Start with the session: the autostart entry names the installed command.
            origin = open_options(x, shell)
            click(x, box_point(origin, AUTOSTART))
            focus(x, TITLE)
            xdo(x, 'key', 'Return')
            window_gone(x, TITLE, 10)
            autostart = os.path.join(env['XDG_CONFIG_HOME'], 'autostart', 'xingyoufang.desktop')
            wait_for('the autostart entry', lambda: os.path.exists(autostart))
            execs = [l for l in open(autostart, encoding='utf-8').read().splitlines() if l.startswith('Exec=')]
            assert execs == ['Exec="%s"' % exe], execs
            # A login captured and saved into the data folder.
            shell.launch(GAME)
            shell.wait_tabs(2, 1)
            wait_for('game page', lambda: shell.numbers('panel'))
            time.sleep(1.5)  # the page's own layout settles before typing into it
            log_in(x, shell, 'zhangsan', 'pw-one')
            answer_save_prompt(x)
            wait_for('stored account', lambda: any(a.get('user') == 'zhangsan' for a in shell.accounts()))
            shell.end()

            # The next start reads the same folders: a tab host started for the saved account
            # logs in by itself.
            shell.start()
            shell.wait_tabs(1, 0)
            before = {l[2] for l in site.logins() if l[:2] == ['plain', 'zhangsan']}
            shell.launch(GAME, 'zhangsan')
            shell.wait_tabs(2, 1)
            wait_for('automatic login', lambda: {l[2] for l in site.logins() if l[:2] == ['plain', 'zhangsan']} - before)
            shell.end()
        finally:
            shell.stop()

        assert tree(prefix) == installed, 'the program wrote under its prefix: %r' % sorted(
            set(tree(prefix).items()) ^ set(installed.items()))
        assert not os.listdir(home), 'files in HOME outside the XDG folders: %r' % os.listdir(home)
        # The folders the program created are the user's own (the test made the config folder).
        data = os.path.join(xdg, 'data', 'xingyoufang')
        for folder in (data, os.path.join(xdg, 'cache', 'xingyoufang')):
            assert stat.S_IMODE(os.stat(folder).st_mode) == 0o700, folder
        assert stat.S_IMODE(os.stat(os.path.join(data, 'defaultuser.dat')).st_mode) == 0o600
        assert os.path.exists(os.path.join(xdg, 'cache', 'xingyoufang', 'update.ini'))
        written = sorted(os.path.relpath(os.path.join(f, n), xdg) for f, _, ns in os.walk(xdg) for n in ns
                         if 'xingyoufang' in f)
        print('written:', written)
    finally:
        if os.path.exists(prefix):
            make_read_only(prefix, False)
        shutil.rmtree(root, ignore_errors=True)


if __name__ == '__main__':
    run_cases({'installed': case_installed}, UpdateSite)
