#!/usr/bin/env python3
"""The shell's main window end to end: a private Xvfb, the demo site, the real program.

usage: shell_e2e.py XINGYOUFANG DEMOSITE_SERVER OUTPUT_FOLDER CASE

The program runs from a private copy of its folder (settings file, catalogue and profile beside
it) with a private runtime folder. The shell reports its parts in screen coordinates on stdout
(XYF_E2E_REPORT); input is real pointer and key presses through xdotool; every wait polls with a
deadline. Screenshots are left in OUTPUT_FOLDER.
"""

import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import urllib.request
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from xvfb_display import VirtualDisplay  # noqa: E402

BINARY, SERVER, OUT, CASE = sys.argv[1:5]
SCREEN_W, SCREEN_H = 1280, 800
GAME = '演示游戏\\仙侠奇缘\\'
GAME_TITLE = '仙侠奇缘 - 普通登录'
# Where the plain demo game's fields lie in its tab (the demo site's own fixed layout).
USER_FIELD, PASS_FIELD = (223, 307), (223, 345)


def wait_for(what, pred, timeout=20.0):
    deadline = time.time() + timeout
    while time.time() < deadline:
        value = pred()
        if value:
            return value
        time.sleep(0.1)
    raise AssertionError('timed out waiting for ' + what)


def Xvfb():
    return VirtualDisplay(SCREEN_W, SCREEN_H)


class DemoSite:
    def __init__(self):
        self.proc = subprocess.Popen([sys.executable, SERVER, '--port', '0'], stdout=subprocess.PIPE, text=True)
        line = self.proc.stdout.readline().split()
        assert line and line[0] == 'PORT', line
        self.base = 'http://127.0.0.1:%s/' % line[1]

    def get(self, path):
        return urllib.request.urlopen(self.base + path, timeout=10).read()

    def logins(self):
        return [l.split('\t') for l in self.get('api/logins.txt').decode().splitlines() if l]

    def stop(self):
        self.proc.terminate()
        self.proc.wait(10)


class Shell:
    """The program's folder copy, the shell process and what it reports."""

    def __init__(self, x, site, folder, placement):
        self.x, self.site, self.folder = x, site, folder
        src = os.path.dirname(BINARY)
        shutil.rmtree(folder, ignore_errors=True)
        os.makedirs(folder)
        self.exe = os.path.join(folder, 'xingyoufang')
        shutil.copy2(BINARY, self.exe)
        for sub in ('skin', 'webext'):
            shutil.copytree(os.path.join(src, sub), os.path.join(folder, sub))
        # Kept short: a socket address holds at most 107 bytes.
        self.runtime = tempfile.mkdtemp(prefix='xyf-rt-')
        runtime = self.runtime
        self.env = dict(os.environ, DISPLAY=x.display, GDK_BACKEND='x11', NO_AT_BRIDGE='1',
                        XDG_RUNTIME_DIR=runtime, XYF_E2E_REPORT='1')
        self.ini = os.path.join(folder, 'xingyoufang.ini')
        left, top, width, height = placement
        with open(self.ini, 'w', newline='\r\n') as f:
            f.write('[General]\nHomeSite=%s\n[Window]\nLeft=%d\nTop=%d\nWidth=%d\nHeight=%d\nState=0\n'
                    % (site.base, left, top, width, height))
        games = os.path.join(folder, 'games.xml')
        with open(games, 'wb') as f:
            f.write(site.get('games.xml'))
        subprocess.run([self.exe, 'Encrypt', games], check=True)
        self.prepare()
        self.report, self.lines, self.hosts = {}, [], []
        self.proc = subprocess.Popen([self.exe], env=self.env, stdout=subprocess.PIPE, text=True)
        self.container = self.proc.stdout.readline().strip()
        assert self.container.isdigit(), self.container
        threading.Thread(target=self._read, daemon=True).start()

    def prepare(self):
        """Further files in the program's folder before the shell starts (subclasses)."""

    def _read(self):
        block = {}
        for line in self.proc.stdout:
            parts = line.split()
            if not parts:
                continue
            if parts[0] == 'end':
                self.report = block
                block = {}
            else:
                n = {'button': 3, 'tab': 2, 'tabbutton': 2, 'menu': 2}.get(parts[0], 1)
                block[' '.join(parts[:n])] = parts[n:]

    def numbers(self, key):
        parts = self.report.get(key)
        return [int(p) for p in parts if p.lstrip('-').isdigit()] if parts is not None else None

    def centre(self, key):
        n = self.numbers(key)
        assert n, 'not reported: %s (%s)' % (key, sorted(self.report))
        x, y, w, h = n[-4:]
        return x + w // 2, y + h // 2

    def tabs(self):
        n = self.numbers('tabs')
        return (n[0], n[1], n[2]) if n else (0, -1, 0)

    def wait_tabs(self, count, active=None, timeout=30):
        wait_for('%d tabs' % count, lambda: self.tabs()[0] == count and (active is None or self.tabs()[1] == active),
                 timeout)

    def launch(self, location, user=None):
        args = [self.exe, self.container, location] + ([user] if user else [])
        p = subprocess.Popen(args, env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.hosts.append(p)
        return p

    def panel_point(self, dx, dy):
        x, y, _, _ = self.numbers('panel')
        return x + dx, y + dy

    def profile(self):
        """The default profile as XML text: a copy run through the program's own unscrambling."""
        path = os.path.join(self.folder, 'defaultuser.dat')
        if not os.path.exists(path):
            return None
        copy = os.path.join(self.folder, 'profile-copy.xml')
        shutil.copy2(path, copy)
        subprocess.run([self.exe, 'Encrypt', copy], check=True)
        return ET.fromstring(open(copy, 'rb').read())

    def accounts(self):
        root = self.profile()
        if root is None:
            return []
        return [dict(i.attrib) for i in root.iter('item') if 'pass' in i.attrib]

    def setting(self, key):
        for line in open(self.ini, encoding='utf-8'):
            k, _, v = line.strip().partition('=')
            if k.lower() == key.lower():
                return v
        return None

    def stop(self):
        if sys.exc_info()[0] is not None:
            screenshot(self.x, 'failure.png')  # while the shell still shows what went wrong
        if self.proc.poll() is None:
            self.proc.terminate()
        try:
            self.proc.wait(15)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
        for h in self.hosts:
            try:
                h.wait(15)
            except subprocess.TimeoutExpired:
                h.kill()
                raise AssertionError('a tab host outlived its shell')
        shutil.rmtree(self.runtime, ignore_errors=True)


def web_processes(parent_pid):
    """The WebKit web processes whose parent is this process, from /proc's parent links."""
    found = []
    for entry in os.listdir('/proc'):
        if not entry.isdigit():
            continue
        try:
            with open('/proc/%s/stat' % entry) as f:
                stat = f.read()
            exe = os.path.basename(os.readlink('/proc/%s/exe' % entry))
        except OSError:
            continue
        # The name in parentheses may hold blanks; the parent id is the second field after it.
        ppid = int(stat[stat.rindex(')') + 2:].split()[1])
        if ppid == parent_pid and exe == 'WebKitWebProcess':
            found.append(int(entry))
    return found


def xdo(x, *args):
    return subprocess.run(['xdotool'] + [str(a) for a in args], env=dict(os.environ, DISPLAY=x.display),
                          check=True, stdout=subprocess.PIPE, text=True).stdout


def drag(x, start, end, steps=10):
    xdo(x, 'mousemove', '--sync', start[0], start[1])
    time.sleep(0.15)
    xdo(x, 'mousedown', 1)
    for i in range(1, steps + 1):
        xdo(x, 'mousemove', start[0] + (end[0] - start[0]) * i // steps, start[1] + (end[1] - start[1]) * i // steps)
        time.sleep(0.03)
    xdo(x, 'mouseup', 1)


def click(x, point, button=1):
    xdo(x, 'mousemove', '--sync', point[0], point[1])
    time.sleep(0.15)
    xdo(x, 'click', button)


def find_window(x, title, timeout=20):
    """Geometry (x, y, w, h) of the mapped window with this exact title."""
    def look():
        r = subprocess.run(['xdotool', 'search', '--onlyvisible', '--name', '^%s$' % title],
                           env=dict(os.environ, DISPLAY=x.display), stdout=subprocess.PIPE, text=True)
        ids = r.stdout.split()
        if not ids:
            return None
        g = dict(l.split('=') for l in xdo(x, 'getwindowgeometry', '--shell', ids[-1]).split())
        return int(g['X']), int(g['Y']), int(g['WIDTH']), int(g['HEIGHT'])
    return wait_for('window ' + title, look, timeout)


def window_gone(x, title, timeout=20):
    def gone():
        r = subprocess.run(['xdotool', 'search', '--onlyvisible', '--name', '^%s$' % title],
                           env=dict(os.environ, DISPLAY=x.display), stdout=subprocess.PIPE, text=True)
        return not r.stdout.split()
    wait_for(title + ' to close', gone, timeout)


def bitmap_size(name):
    """Width and height of one of the skin's bitmaps, from its header."""
    skin = os.path.join(os.path.dirname(BINARY), 'skin', 'default')
    data = open(os.path.join(skin, name), 'rb').read()
    return (int.from_bytes(data[18:22], 'little', signed=True),
            abs(int.from_bytes(data[22:26], 'little', signed=True)))


def skin_metrics():
    """Caption height and border width of the skinned frame, from the skin's bitmaps."""
    return bitmap_size('bg_titlebar.bmp')[1], bitmap_size('frame.bmp')[1]


def dialog_button(x, title, which):
    """Centre of a kind-1 dialog button (0 OK, 1 Cancel) at the bottom right of a skinned dialog:
    buttons as wide as button.bmp, 8 apart, the rightmost 16 from the window's right edge."""
    _, b = skin_metrics()
    width = bitmap_size('button.bmp')[0]
    left, top, w, h = find_window(x, title)
    right = left + w - 16 - (width + 8) * (1 - which)
    return right - width // 2, top + h - b - 17


def screenshot(x, name):
    path = os.path.join(OUT, name)
    subprocess.run(['import', '-window', 'root', path], env=dict(os.environ, DISPLAY=x.display), check=True)
    return path


def type_into(x, point, text):
    """Clicks a page's field and types. The focus reaches an embedded page in a round trip
    between the two processes; keys sent before it lands are lost."""
    click(x, point)
    time.sleep(0.4)
    xdo(x, 'type', '--delay', 20, text)


def log_in(x, shell, user, password):
    type_into(x, shell.panel_point(*USER_FIELD), user)
    type_into(x, shell.panel_point(*PASS_FIELD), password)
    xdo(x, 'key', 'Return')


def answer_save_prompt(x, dont_ask=False, dont_save=False):
    """Ticks the prompt's boxes and presses OK, all by pointer."""
    th, b = skin_metrics()
    left, top, _, _ = find_window(x, '保存帐号')
    if dont_ask:
        click(x, (left + b + 16 + 8, top + th + 50 + 9))
    if dont_save:
        click(x, (left + b + 160 + 8, top + th + 50 + 9))
    click(x, dialog_button(x, '保存帐号', 0))
    window_gone(x, '保存帐号')


# ---- cases --------------------------------------------------------------------------------------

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
        assert acc == {'caption': GAME_TITLE, 'location': GAME, 'user': 'zhangsan', 'pass': 'pw-one'}, acc
        assert shell.setting('SaveForm') in (None, '1'), shell.setting('SaveForm')
        assert any(l[:2] == ['plain', 'zhangsan'] for l in site.logins())

        # The same account again: no prompt (a later login of a new user shows the first prompt).
        shell.launch(GAME)
        shell.wait_tabs(3, 2)
        time.sleep(1.5)
        log_in(x, shell, 'zhangsan', 'pw-one')
        wait_for('second login', lambda: sum(l[:2] == ['plain', 'zhangsan'] for l in site.logins()) == 2)
        time.sleep(1.0)
        r = subprocess.run(['xdotool', 'search', '--onlyvisible', '--name', '^保存帐号$'],
                           env=dict(os.environ, DISPLAY=x.display), stdout=subprocess.PIPE, text=True)
        assert not r.stdout.split(), 'asked again for a saved account'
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
        wx, wy, ww, wh = shell.numbers('window')
        click(x, (wx + ww - b - 10, wy + th // 2))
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
        wait_for('shell to end after the export', lambda: shell.proc.poll() is not None, 20)
        with open(target, 'rb') as exported, open(os.path.join(shell.folder, 'defaultuser.dat'), 'rb') as stored:
            assert exported.read() == stored.read(), 'the account file differs from the profile file'
    finally:
        shell.stop()


def focus(x, title):
    """Keyboard focus to the window with this exact title (there is no window manager)."""
    r = subprocess.run(['xdotool', 'search', '--onlyvisible', '--name', '^%s$' % title],
                       env=dict(os.environ, DISPLAY=x.display), stdout=subprocess.PIPE, text=True)
    xdo(x, 'windowfocus', '--sync', r.stdout.split()[-1])


def save_current_account(x, shell):
    """The account button's drop-down part (on the toolbar or, when it does not fit, on the
    overflow bar), then the menu's item."""
    if shell.numbers('button main 7') is None:
        click(x, shell.centre('button main 10'))
        wait_for('overflow bar', lambda: shell.numbers('button overflow 7'))
        key = 'button overflow 7'
    else:
        key = 'button main 7'
    bx, by, bw, bh = shell.numbers(key)[-4:]
    click(x, (bx + bw - 5, by + bh // 2))
    time.sleep(0.8)
    screenshot(x, 'account-menu.png')
    # The menu opens under the button; its first item is the command.
    click(x, (bx + 20, by + bh + 12))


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
        click(x, shell.centre('tab 1'), button=3)
        time.sleep(0.5)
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
        click(x, shell.centre('tab 1'), button=3)
        time.sleep(0.5)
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
        drag(x, (wx + 790 - 3, wy + 550 - 3), (wx + ww - 3, wy + wh - 3))
        wait_for('size restored', lambda: shell.numbers('window')[2:] == [ww, wh])

        # Close prompt: Cancel keeps the shell and remembers the choice; OK ends it.
        th, b = skin_metrics()
        wx, wy, ww, wh = shell.numbers('window')
        close = (wx + ww - b - 10, wy + th // 2)
        click(x, close)
        left, top, _, _ = find_window(x, '关闭提示')
        click(x, (left + b + 24 + 8, top + th + 40 + 9))   # "导出帐号信息并关闭"
        click(x, dialog_button(x, '关闭提示', 1))           # "取消"
        window_gone(x, '关闭提示')
        assert shell.proc.poll() is None, 'cancelled close ended the shell'
        wait_for('actClose written', lambda: shell.setting('actClose') == '1')
        click(x, close)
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


def run_cases(cases):
    """Runs the case named on the command line against a private X server and demo site."""
    os.makedirs(OUT, exist_ok=True)
    x = Xvfb()
    site = None
    try:
        site = DemoSite()
        cases[CASE](x, site)
    finally:
        if site:
            site.stop()
        x.stop()
    print('ok')


if __name__ == '__main__':
    run_cases({'save_flow': case_save_flow, 'window': case_window})
