"""What the shell's end-to-end scripts share: a private Xvfb, the demo site, the real program
run from a private copy of its folder, its window report, pointer and keys through xdotool,
waits with deadlines and screenshots.

Every script built on it takes the same arguments, read here on import:
    XINGYOUFANG DEMOSITE_SERVER OUTPUT_FOLDER CASE

The program runs from a private copy of its folder (settings file, catalogue and profile beside
it) with a private runtime folder. The shell reports its parts in screen coordinates on stdout
(XYF_E2E_REPORT); input is real pointer and key presses through xdotool; every wait polls with a
deadline. Screenshots are left in OUTPUT_FOLDER, one of the whole screen when a case fails.
"""

import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse
import urllib.request
import xml.etree.ElementTree as ET
from xml.sax.saxutils import quoteattr

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from xvfb_display import VirtualDisplay  # noqa: E402

BINARY, SERVER, OUT, CASE = sys.argv[1:5]
SCREEN_W, SCREEN_H = 1280, 800
GAME = '演示游戏\\仙侠奇缘\\'
GAME_TITLE = '仙侠奇缘 - 普通登录'
CLOSE_HINT = '关闭'  # the hint of a caption's close button, a window of its own
# Where the plain demo game's fields lie in its tab (the demo site's own fixed layout).
USER_FIELD, PASS_FIELD = (223, 307), (223, 345)


def wait_for(what, pred, timeout=45.0, state=None):
    """Polls pred until it holds; on a time-out says what state() saw last."""
    deadline = time.time() + timeout
    while time.time() < deadline:
        value = pred()
        if value:
            return value
        time.sleep(0.1)
    raise AssertionError('timed out waiting for ' + what + ('' if state is None else ': ' + repr(state())))


def Xvfb():
    return VirtualDisplay(SCREEN_W, SCREEN_H)


class DemoSite:
    def __init__(self):
        self.proc = subprocess.Popen([sys.executable, SERVER, '--port', '0'], stdout=subprocess.PIPE, text=True)
        line = self.proc.stdout.readline().split()
        assert line and line[0] == 'PORT', line
        self.base = 'http://127.0.0.1:%s/' % line[1]
        # The same site on a second loopback port: another origin.
        line = self.proc.stdout.readline().split()
        assert line and line[0] == 'FRAMEPORT', line
        self.other = 'http://127.0.0.1:%s/' % line[1]

    def get(self, path):
        return urllib.request.urlopen(self.base + path, timeout=10).read()

    def hits(self, path):
        """How often the site has served this path (with its query)."""
        return int(self.get('api/hits?path=' + urllib.parse.quote(path, safe='')))

    def post(self, path):
        urllib.request.urlopen(urllib.request.Request(self.base + path, data=b'', method='POST'), timeout=10).read()

    def carried(self, text):
        """How many requests, on either port, held the text in their address or body."""
        return int(self.get('api/carried?text=' + urllib.parse.quote(text, safe='')))

    def logins(self):
        return [l.split('\t') for l in self.get('api/logins.txt').decode().splitlines() if l]

    def stop(self):
        self.proc.terminate()
        self.proc.wait(10)


class Shell:
    """The program's folder copy, the shell process and what it reports."""

    # A warm spare tab host only where a case asks for it: the other cases find each tab's host
    # by the command line its launch started it with.
    spare_host = False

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
            f.write('[General]\nHomeSite=%s\nSpareTabHost=%d\n[Window]\nLeft=%d\nTop=%d\nWidth=%d\nHeight=%d\nState=0\n'
                    % (site.base, int(self.spare_host), left, top, width, height))
        games = os.path.join(folder, 'games.xml')
        with open(games, 'wb') as f:
            f.write(site.get('games.xml'))
        subprocess.run([self.exe, 'Encrypt', games], check=True)
        self.prepare()
        self.report, self.lines, self.hosts = {}, [], []
        # The window's size and the search box's at its first frame ('firstframe' line).
        self.first_frame = None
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
            if parts[0] == 'firstframe':
                self.first_frame = [int(p) if p.isdigit() else p for p in parts[1:]]
            elif parts[0] == 'end':
                self.report = block
                block = {}
            else:
                n = {'button': 3, 'tab': 2, 'tabbutton': 2, 'menu': 2, 'menuoff': 2, 'menusep': 2, 'siderow': 2, 'sidebutton': 2,
                     'page': 2, 'audiomark': 2}.get(parts[0], 1)
                block[' '.join(parts[:n])] = parts[n:]

    def numbers(self, key):
        parts = self.report.get(key)
        return [int(p) for p in parts if p.lstrip('-').isdigit()] if parts is not None else None

    def centre(self, key):
        n = self.numbers(key)
        assert n, 'not reported: %s (%s)' % (key, sorted(self.report))
        x, y, w, h = n[-4:]
        return x + w // 2, y + h // 2

    def status(self):
        """The status bar's text as the window report gives it; empty while it says nothing."""
        return ' '.join(self.report.get('statustext', []))

    def tabs(self):
        n = self.numbers('tabs')
        return (n[0], n[1], n[2]) if n else (0, -1, 0)

    def wait_tabs(self, count, active=None, timeout=60):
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

    def store_accounts(self, accounts):
        """A default profile holding these saved accounts (dicts of attributes, in stored order),
        scrambled by the program itself; for prepare()."""
        items = ''.join('<item %s/>' % ' '.join('%s=%s' % (k, quoteattr(v)) for k, v in a.items()) for a in accounts)
        path = os.path.join(self.folder, 'defaultuser.dat')
        with open(path, 'w', encoding='utf-8') as f:
            f.write('<?xml version="1.0" encoding="UTF-8"?><folder><folder>%s</folder>'
                    '<folder><folder/><folder/></folder></folder>' % items)
        subprocess.run([self.exe, 'Encrypt', path], check=True)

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
                h.wait(30)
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


def window_ids(x, title):
    """The mapped windows whose whole title matches this regular expression."""
    r = subprocess.run(['xdotool', 'search', '--onlyvisible', '--name', '^%s$' % title],
                       env=dict(os.environ, DISPLAY=x.display), stdout=subprocess.PIPE, text=True)
    return r.stdout.split()


def find_window(x, title, timeout=45):
    """Geometry (x, y, w, h) of the mapped window with this exact title."""
    def look():
        ids = window_ids(x, title)
        if not ids:
            return None
        g = dict(l.split('=') for l in xdo(x, 'getwindowgeometry', '--shell', ids[-1]).split())
        return int(g['X']), int(g['Y']), int(g['WIDTH']), int(g['HEIGHT'])
    return wait_for('window ' + title, look, timeout)


def window_gone(x, title, timeout=45):
    wait_for(title + ' to close', lambda: not window_ids(x, title), timeout)


def processes_with(args):
    """Live (not zombie) process ids whose command line is exactly these arguments."""
    want = '\0'.join(args) + '\0'
    found = []
    for entry in os.listdir('/proc'):
        if not entry.isdigit():
            continue
        try:
            with open('/proc/%s/cmdline' % entry, 'rb') as f:
                line = f.read().decode('utf-8', 'replace')
            with open('/proc/%s/stat' % entry) as f:
                state = f.read().rsplit(')', 1)[1].split()[0]
        except OSError:
            continue
        if line == want and state != 'Z':
            found.append(int(entry))
    return found


def hover(x, point, what, seen):
    """Moves the pointer to point, a pixel to and fro, until seen() holds."""
    nudge = [0]

    def look():
        if seen():
            return True
        nudge[0] ^= 1  # a pointer that does not move makes no motion
        xdo(x, 'mousemove', '--sync', point[0] - nudge[0], point[1])
        return False
    wait_for(what, look)


CAPTION_HINTS = ['关闭', '最大化/还原', '最小化', '菜单']


def caption_button(x, shell, index):
    """Points at caption button `index` (0 close, 1 maximise, 2 minimise, 3 menu) until the window
    shows its hint, so the window has seen the pointer there; returns the point."""
    th, b = skin_metrics()
    bw = bitmap_size('btn_window.bmp')[0] // 5
    wx, wy, ww, _ = shell.numbers('window')
    point = (wx + ww - b - bw * index - bw // 2, wy + th // 2)
    hint = CAPTION_HINTS[index]
    hover(x, (wx + ww // 2, wy + th // 2), 'the caption to take the pointer', lambda: not window_ids(x, hint))
    hover(x, point, 'the %s button to take the pointer' % hint, lambda: window_ids(x, hint))
    return point


def press_caption_button(x, shell, index):
    caption_button(x, shell, index)
    xdo(x, 'click', 1)


def close_button(x, shell):
    """Points at the main window's close button until the window has taken the pointer there;
    returns the point. A caption button is pressed by the last motion the window saw, and a
    motion that comes while the shell still holds the pointer for a drag of its frame goes to
    that drag, not to the window. The button's hint shows what the window saw last: first gone
    (the pointer over the plain caption), then there."""
    th, b = skin_metrics()
    wx, wy, ww, _ = shell.numbers('window')
    point = (wx + ww - b - 10, wy + th // 2)
    hover(x, (wx + ww // 2, wy + th // 2), 'the caption to take the pointer', lambda: not window_ids(x, CLOSE_HINT))
    hover(x, point, 'the close button to take the pointer', lambda: window_ids(x, CLOSE_HINT))
    return point


def press_close_button(x, shell):
    close_button(x, shell)
    xdo(x, 'click', 1)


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


def message_box_button(x, title, which):
    """Centre of a Yes/No message box's button (0 是, 1 否): the pair centred under the text,
    buttons as wide as button.bmp and 8 apart."""
    _, b = skin_metrics()
    width = bitmap_size('button.bmp')[0]
    left, top, w, h = find_window(x, title)
    offset = (width + 8) // 2
    return left + w // 2 + (offset if which else -offset), top + h - b - 17


def screenshot(x, name):
    path = os.path.join(OUT, name)
    subprocess.run(['import', '-window', 'root', path], env=dict(os.environ, DISPLAY=x.display), check=True)
    return path


def grab(x, rect):
    """The screen's pixels in (x, y, w, h) as RGB bytes."""
    return subprocess.run(['import', '-window', 'root', '-crop', '%dx%d+%d+%d' % (rect[2], rect[3], rect[0], rect[1]),
                           '-depth', '8', 'rgb:-'], env=dict(os.environ, DISPLAY=x.display), check=True,
                          stdout=subprocess.PIPE).stdout


def still(x, rect):
    """The pixels of rect when two looks a moment apart agree, else None."""
    first = grab(x, rect)
    time.sleep(0.2)
    return first if grab(x, rect) == first else None


def type_into(x, point, text):
    """Clicks a page's field and types. The focus reaches an embedded page in a round trip
    between the two processes and keys sent before it lands are lost; the field's focus ring
    and caret, drawn only once the page has the focus, show that it has landed."""
    field = (point[0] - 100, point[1] - 16, 200, 32)  # the field's middle with its top and bottom edges
    xdo(x, 'mousemove', '--sync', point[0], point[1])
    before = wait_for('the field at %d,%d to settle' % point, lambda: still(x, field))
    xdo(x, 'click', 1)
    wait_for('the focus in the field at %d,%d' % point, lambda: grab(x, field) != before)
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


def focus(x, title):
    """Keyboard focus to the window with this exact title (there is no window manager)."""
    xdo(x, 'windowfocus', '--sync', window_ids(x, title)[-1])


def open_tab_menu(x, shell, index):
    """The tab menu of this tab, by its right button; keys reach the menu once it is shown."""
    wait_for('no menu open', lambda: not any(k.startswith('menu ') for k in shell.report))
    click(x, shell.centre('tab %d' % index), button=3)
    wait_for('the tab menu', lambda: any(k.startswith('menu ') for k in shell.report))
    time.sleep(0.5)


def open_tool_menu(x, shell, button, item):
    """A toolbar button's drop-down part (on the toolbar or, when it does not fit, on the
    overflow bar), until the menu reports `item`."""
    if shell.numbers('button main %d' % button) is None:
        click(x, shell.centre('button main 10'))
        wait_for('overflow bar', lambda: shell.numbers('button overflow %d' % button))
        key = 'button overflow %d' % button
    else:
        key = 'button main %d' % button
    bx, by, bw, bh = shell.numbers(key)[-4:]
    click(x, (bx + bw - 5, by + bh // 2))
    wait_for('the menu of button %d' % button, lambda: shell.numbers('menu ' + item))
    time.sleep(0.8)


def account_menu_item(x, shell, item):
    """The account button's drop-down, then one of its items."""
    open_tool_menu(x, shell, 7, item)
    screenshot(x, 'account-menu.png')
    click(x, shell.centre('menu ' + item))


def save_current_account(x, shell):
    account_menu_item(x, shell, '保存当前帐号')


def run_cases(cases, site_type=None):
    """Runs the case named on the command line against a private X server and demo site (a
    DemoSite, or the given kind of it)."""
    os.makedirs(OUT, exist_ok=True)
    x = Xvfb()
    site = None
    try:
        site = (site_type or DemoSite)()
        cases[CASE](x, site)
    finally:
        if site:
            site.stop()
        x.stop()
    print('ok')
