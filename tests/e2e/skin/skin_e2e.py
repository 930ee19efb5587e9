#!/usr/bin/env python3
"""The skinned windows under a private Xvfb, driven by real pointer input (xdotool).

usage: skin_e2e.py SKIN_GALLERY SKIN_FOLDER OUTPUT_FOLDER CASE

Expected colours come from the skin's own bitmaps, so the checks follow the skin when it is
redrawn. Every wait polls with a deadline; Xvfb and the program are stopped at the end.
"""

import os
import subprocess
import sys
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from xvfb_display import VirtualDisplay  # noqa: E402

BINARY, SKIN, OUT, CASE = sys.argv[1:5]
SCREEN_W, SCREEN_H = 1280, 800
MAGENTA = (255, 0, 255)


# ---- skin bitmaps ---------------------------------------------------------------------------------

def read_bmp(name):
    """A 24-bit bottom-up BMP as rows of (r, g, b)."""
    data = open(os.path.join(SKIN, name), 'rb').read()
    offset = int.from_bytes(data[10:14], 'little')
    w = int.from_bytes(data[18:22], 'little')
    h = int.from_bytes(data[22:26], 'little')
    assert int.from_bytes(data[28:30], 'little') == 24, name
    stride = (w * 3 + 3) & ~3
    rows = []
    for y in range(h):
        base = offset + (h - 1 - y) * stride
        rows.append([(data[base + 3 * x + 2], data[base + 3 * x + 1], data[base + 3 * x]) for x in range(w)])
    return rows


TITLEBAR = read_bmp('bg_titlebar.bmp')
FRAME = read_bmp('frame.bmp')
BTN_WINDOW = read_bmp('btn_window.bmp')
BUTTON = read_bmp('button.bmp')
TH, S, B = len(TITLEBAR), len(TITLEBAR[0]) // 3, len(FRAME)
BW, BH = len(BTN_WINDOW[0]) // 5, len(BTN_WINDOW) // 3
DW, DH = len(BUTTON[0]), len(BUTTON) // 3
G = len(read_bmp('bg_statusbar.bmp')[0]) // 2


def caption_probe(col):
    """A point of a caption button cell that is transparent when normal and drawn, differently,
    when hot and when pressed; with the colours of the three rows there."""
    for y in range(BH):
        for x in range(BW):
            r0, r1, r2 = (BTN_WINDOW[row * BH + y][col * BW + x] for row in range(3))
            if r0 == MAGENTA and MAGENTA not in (r1, r2) and r1 != r2:
                return x, y, (r0, r1, r2)
    raise AssertionError('no probe point in caption button column %d' % col)


# ---- display, program, input ----------------------------------------------------------------------

def Xvfb():
    return VirtualDisplay(SCREEN_W, SCREEN_H)


class App:
    """skin_gallery with its report lines collected."""

    def __init__(self, x, *args):
        self.proc = subprocess.Popen([BINARY, *args], env=x.env, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                     text=True)
        self.lines = []
        self.lock = threading.Lock()
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.proc.stdout:
            with self.lock:
                self.lines.append(line.strip())

    def seen(self, line):
        with self.lock:
            return line in self.lines

    def report(self, kind, title, extra=None):
        """The latest report line of a kind for a window, split into numbers."""
        prefix = '%s %s ' % (kind, title) + (extra + ' ' if extra else '')
        with self.lock:
            found = [l for l in self.lines if l.startswith(prefix)]
        return tuple(int(v) for v in found[-1][len(prefix):].split()) if found else None

    def stop(self):
        if self.proc.poll() is None:
            self.proc.kill()
        self.proc.wait()


def poll(what, fn, timeout=10):
    deadline = time.time() + timeout
    while True:
        value = fn()
        if value:
            return value
        if time.time() > deadline:
            raise AssertionError('timed out waiting for ' + what)
        time.sleep(0.05)


class Session:
    def __init__(self):
        self.x = Xvfb()
        self.apps = []

    def start(self, *args):
        app = App(self.x, *args)
        self.apps.append(app)
        return app

    def xdo(self, *args):
        subprocess.run(['xdotool', *map(str, args)], env=self.x.env, check=True, stdout=subprocess.DEVNULL)

    def move(self, x, y):
        # One jump: a control must notice a pointer that arrives and rests without further motion.
        self.xdo('mousemove', '--sync', x, y)

    def drag(self, x0, y0, x1, y1):
        self.move(x0, y0)
        self.xdo('mousedown', 1)
        steps = 10
        for i in range(1, steps + 1):
            self.xdo('mousemove', x0 + (x1 - x0) * i // steps, y0 + (y1 - y0) * i // steps)
            time.sleep(0.02)
        self.xdo('mouseup', 1)

    def click(self, x, y):
        self.move(x, y)
        self.xdo('click', 1)

    def screen(self):
        raw = subprocess.run(['import', '-window', 'root', '-depth', '8', 'rgb:-'], env=self.x.env, check=True,
                             capture_output=True).stdout
        assert len(raw) == SCREEN_W * SCREEN_H * 3
        return raw

    def pixel(self, x, y, shot=None):
        raw = shot or self.screen()
        i = (y * SCREEN_W + x) * 3
        return tuple(raw[i:i + 3])

    def wait_pixel(self, what, x, y, colour, timeout=10):
        last = []

        def check():
            last[:] = [self.pixel(x, y)]
            return last[0] == colour
        try:
            poll(what, check, timeout)
        except AssertionError:
            raise AssertionError('%s: pixel (%d, %d) is %s, expected %s' % (what, x, y, last[0], colour))

    def hint_visible(self, text):
        r = subprocess.run(['xdotool', 'search', '--onlyvisible', '--name', '^%s$' % text], env=self.x.env,
                           capture_output=True, text=True)
        return r.returncode == 0 and r.stdout.strip() != ''

    def close(self):
        for app in self.apps:
            app.stop()
        self.x.stop()


def window(app, title):
    return poll('window ' + title, lambda: app.report('window', title))


def button(app, title, caption):
    return poll('button ' + caption, lambda: app.report('button', title, caption))


def result(app, line, exits=True):
    poll('"%s"' % line, lambda: app.seen(line))
    if exits:
        assert app.proc.wait(10) == 0, app.proc.stderr.read()


def dialog_button_top_colour(row):
    """The top edge line of a dialog button's middle slice, in a given row of button.bmp."""
    c = DW // 3
    return BUTTON[row * DH][c + c // 2]


# ---- cases ----------------------------------------------------------------------------------------

def case_caption_buttons(s):
    app = s.start('dialog')
    x, y, W, H = window(app, '测试对话框')
    cx, cy = app.report('close', '测试对话框')
    px, py, (normal, hot, pressed) = caption_probe(4)
    probe = (x + W - S - BW + px, y + (TH - BH) // 2 + py)
    caption_colour = TITLEBAR[(TH - BH) // 2 + py][S]
    assert normal == MAGENTA and s.pixel(*probe) == caption_colour, 'close button not keyed over the caption'

    s.move(cx, cy)
    s.wait_pixel('hot close button', *probe, hot)
    poll('hint 关闭', lambda: s.hint_visible('关闭'))

    # Where button 1 would be on a dialog: no hot button, no hint.
    s.move(cx - BW, cy)
    s.wait_pixel('close button back to normal', *probe, caption_colour)
    poll('hint hidden', lambda: not s.hint_visible('关闭'))

    s.move(cx, cy)
    s.wait_pixel('hot again', *probe, hot)
    s.xdo('mousedown', 1)
    s.wait_pixel('pressed close button', *probe, pressed)
    # Dragged off the window and released there: the dialog still closes with 2.
    s.move(x + W // 2, y + H + 80)
    assert not app.seen('result 2')
    s.xdo('mouseup', 1)
    result(app, 'result 2')


def case_message_boxes(s):
    # Yes/No: "否" at the right, "是" left of it, 8 pixels apart; each gives its result.
    for caption, expected in (('是', 6), ('否', 7)):
        app = s.start('msgbox', '4')
        window(app, '提示')
        yes, no = button(app, '提示', '是'), button(app, '提示', '否')
        assert no[0] - yes[0] == DW + 8 and no[1] == yes[1], (yes, no)
        bx, by = yes if caption == '是' else no
        top = by - DH // 2
        assert s.pixel(bx, top) == dialog_button_top_colour(0)
        s.move(bx, by)
        s.wait_pixel('hot dialog button', bx, top, dialog_button_top_colour(1))
        s.xdo('mousedown', 1)
        s.wait_pixel('pressed dialog button', bx, top, dialog_button_top_colour(2))
        s.xdo('mouseup', 1)
        result(app, 'result %d' % expected)

    # Closing with the close button gives 2.
    app = s.start('msgbox', '4')
    window(app, '提示')
    s.click(*app.report('close', '提示'))
    result(app, 'result 2')

    # OK box: one label shorter without a second text; buttons keep their distance from the bottom.
    heights = {}
    for second in ('', '第二行文字'):
        app = s.start('msgbox', '0', second)
        x, y, W, H = window(app, '提示')
        bx, by = button(app, '提示', '确定')
        heights[second] = (H, y + H - by)
        assert W == 319 + 2 * B
        s.click(bx, by)
        result(app, 'result 1')
    (short, gap1), (tall, gap2) = heights[''], heights['第二行文字']
    assert tall == 112 + TH + B and 10 < tall - short < 40, heights
    assert gap1 == gap2, heights


def case_nested_modal(s):
    app = s.start('dialog')
    x, y, W, H = window(app, '测试对话框')
    ok = button(app, '测试对话框', '确定')
    s.click(x + B + 40, y + TH + 30)  # the link "打开提示"
    mx, my, mw, mh = window(app, '提示')
    # The message box lies over the dialog and is drawn on top of it.
    assert x < mx and mx + mw < x + W and y < my and my + mh < y + H
    mok = button(app, '提示', '确定')
    assert s.pixel(mok[0], mok[1] - DH // 2) == dialog_button_top_colour(0)
    # The dialog stays usable: its own button still takes the pointer.
    top = ok[1] - DH // 2
    s.move(*ok)
    s.wait_pixel('dialog button hot while the box is open', ok[0], top, dialog_button_top_colour(1))
    # The box closed with its close button answers 2; the dialog is still waiting.
    s.click(*app.report('close', '提示'))
    result(app, 'msgbox 2', exits=False)
    assert app.proc.poll() is None and not app.seen('result 1')
    s.move(x + W // 2, y + H // 2)
    s.click(*ok)
    result(app, 'result 1')


def case_move_and_resize(s):
    app = s.start('dialog')
    x, y, W, H = window(app, '测试对话框')
    cx, cy = app.report('close', '测试对话框')
    # Dragging the caption (where button 1 would be counts as caption) moves the dialog.
    s.drag(cx - BW, cy, cx - BW + 60, cy + 50)
    poll('moved dialog', lambda: app.report('window', '测试对话框') == (x + 60, y + 50, W, H))
    x, y = x + 60, y + 50
    # The bottom-right corner, inside the client area within G + B of the corner, resizes it.
    s.drag(x + W - B - 3, y + H - B - 3, x + W - B - 3 + 80, y + H - B - 3 + 50)
    poll('resized dialog', lambda: app.report('window', '测试对话框') == (x, y, W + 80, H + 50))
    s.click(*button(app, '测试对话框', '取消'))
    result(app, 'result 2')


def case_link_label(s):
    app = s.start('dialog')
    x, y, W, H = window(app, '测试对话框')
    # The link "打开提示" at client (20, 20), 80 x 20: probe its bottom row past the text's end.
    probe = (x + B + 20 + 76, y + TH + 20 + 19)
    before = s.pixel(*probe)
    assert before != (0, 0, 255)
    s.move(x + B + 40, y + TH + 30)
    s.wait_pixel('underline while hovered', *probe, (0, 0, 255))
    # Leaving the window altogether: no event reaches the link, its hover timer notices.
    s.move(x + W + 40, y + H + 40)
    s.wait_pixel('underline gone after the pointer left', *probe, before, timeout=3)
    s.click(*button(app, '测试对话框', '取消'))
    result(app, 'result 2')


def case_empty_skin(s):
    # A skin that is not there: the error is reported, the box still shows, frameless and black.
    app = s.start('--skin=none', 'msgbox', '0')
    poll('skin error', lambda: any(l.startswith('skin error Cannot open file "') and
                                   l.endswith('/skin/none/bg_statusbar.bmp". No such file or directory')
                                   for l in app.lines))
    x, y, W, H = window(app, '提示')
    assert W == 319 and 80 < H < 112, (W, H)
    assert s.pixel(x + W // 2, y + H - 5) == (0, 0, 0)
    time.sleep(0.3)
    assert app.proc.poll() is None, 'the message box ended by itself'


def case_gallery(s):
    app = s.start('gallery')
    title = '星游坊 皮肤一览'
    x, y, W, H = window(app, title)
    window(app, '确认')
    window(app, '提示')
    time.sleep(0.3)  # let the last frame reach the screen before the picture is taken
    shot = s.screen()
    subprocess.run(['import', '-window', 'root', os.path.join(OUT, 'skin_gallery.png')], env=s.x.env, check=True)
    # A sizeable window shows all four caption buttons; the menu button is keyed over the caption.
    px, py, (normal, _, _) = caption_probe(0)
    menu = (x + W - S - 4 * BW + px, y + (TH - BH) // 2 + py)
    assert s.pixel(*menu, shot) == TITLEBAR[(TH - BH) // 2 + py][S]
    # Frame: the left edge tile down the side; the corners are cut round.
    assert s.pixel(x, y + H // 2, shot) == FRAME[0][0]
    assert s.pixel(x, y, shot) == (0, 0, 0) and s.pixel(x + W - 1, y + H - 1, shot) == (0, 0, 0)
    toolbar = read_bmp('bg_toolbar.bmp')
    assert s.pixel(x + B + W // 2, y + TH + 1, shot) == toolbar[1][0]
    # The add-to-favourites hot button: the row highlight appears behind it while hot.
    item = read_bmp('bg_item.bmp')
    star = (x + B + 230 + 390, y + TH + 44 + len(read_bmp('bg_tabbar.bmp')) + 391)
    probe = (star[0] + 1, star[1] + 12)
    assert s.pixel(*probe, shot) == (255, 255, 255)
    s.move(star[0] + 12, star[1] + 12)
    s.wait_pixel('hot button hot', *probe, item[12][1])
    s.move(star[0] + 12, star[1] + 60)
    s.wait_pixel('hot button normal again', *probe, (255, 255, 255))
    s.click(*app.report('close', title))
    assert app.proc.wait(10) == 0


def main():
    s = Session()
    try:
        globals()['case_' + CASE](s)
    finally:
        s.close()
    print('ok', CASE)


if __name__ == '__main__':
    main()
