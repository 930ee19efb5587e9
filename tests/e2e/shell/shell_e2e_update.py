#!/usr/bin/env python3
"""The update end to end: the check at start-up, the offer, the download window above the status
bar and a game page, the signed package applied when the shell ends, the refusals of a tampered
package and of one swapped on disk, and the catalogue refresh (also while the game picker's
dialog is open).

usage: shell_e2e_update.py XINGYOUFANG DEMOSITE_SERVER OUTPUT_FOLDER CASE
The test key pair's folder comes in XYF_TEST_KEYS; the build must check packages against it.

Built on shell_harness.py; screenshots are left in OUTPUT_FOLDER.
"""

import io
import os
import re
import shutil
import signal
import subprocess
import sys
import tarfile
import tempfile
import threading
import time

from shell_e2e_accounts import has_text, view_origin
from shell_harness import (BINARY, CLOSE_HINT, GAME, OUT, SERVER, DemoSite, Shell, account_menu_item, bitmap_size,
                           click, dialog_button, find_window, grab, hover, press_caption_button, run_cases,
                           screenshot, skin_metrics, wait_for, window_gone, window_ids, xdo)

KEYS = os.environ.get('XYF_TEST_KEYS', '')
# The program built as its next version: the executable the packages carry, and its version.
NEXT_PROGRAM = os.environ.get('XYF_NEXT_PROGRAM', '')
NEXT_VERSION = os.environ.get('XYF_NEXT_VERSION', '')
MARK = b'\r\n; written by the update package of the end-to-end test\r\n'
NEXT_GAME = '新春福利'
YES, NO = 0, 1  # the Yes/No box: "是" left of "否"; a lone button sits where "否" would


class UpdateSite(DemoSite):
    """The demo site serving update.ini from a file and the package folder under /update/."""

    def __init__(self):
        self.folder = tempfile.mkdtemp(prefix='xyf-upd-')
        self.ini = os.path.join(self.folder, 'update.ini')
        self.files = os.path.join(self.folder, 'files')
        os.makedirs(self.files)
        self.proc = subprocess.Popen([sys.executable, SERVER, '--port', '0', '--update-ini', self.ini,
                                      '--update-dir', self.files], stdout=subprocess.PIPE, text=True)
        line = self.proc.stdout.readline().split()
        assert line and line[0] == 'PORT', line
        self.base = 'http://127.0.0.1:%s/' % line[1]

    def update_ini(self, main_version=0, download='', game_version='', game_download=''):
        with open(self.ini, 'w', newline='\r\n') as f:
            f.write('[Game]\nVersion=%s\nDownload=%s\n[Main]\nVersion=%d\nDownload=%s\n'
                    % (game_version, game_download, main_version, download))

    def stop(self):
        super().stop()
        shutil.rmtree(self.folder, ignore_errors=True)


def build_package(site, tamper_after_signing=False):
    """A package of the build's own files (the executable built as the next version, the skin with
    one line more, the web extension) and a manifest naming that version, signed with the test
    key; returns its bytes."""
    version = int(NEXT_VERSION.split('.')[1])
    build = os.path.dirname(BINARY)
    data = io.BytesIO()
    with tarfile.open(fileobj=data, mode='w', format=tarfile.PAX_FORMAT) as tar:
        def add_bytes(name, payload, mode=0o644):
            info = tarfile.TarInfo(name)
            info.size, info.mode = len(payload), mode
            tar.addfile(info, io.BytesIO(payload))
        add_bytes('xyf-package.ini', b'[Package]\r\nVersion=%d\r\n' % version)
        for folder in ('skin', 'webext'):
            for root, _, names in os.walk(os.path.join(build, folder)):
                for name in sorted(names):
                    path = os.path.join(root, name)
                    payload = open(path, 'rb').read()
                    if name == 'default.ini':
                        payload += MARK
                    add_bytes(os.path.relpath(path, build), payload, os.stat(path).st_mode & 0o777)
        add_bytes('xingyoufang', open(NEXT_PROGRAM, 'rb').read(), 0o755)
    package = os.path.join(site.files, 'pkg.tar')
    with open(package, 'wb') as f:
        f.write(data.getvalue())
    subprocess.run(['minisign', '-S', '-s', os.path.join(KEYS, 'test.key'), '-m', package, '-t', 'xyf e2e'],
                   check=True, stdout=subprocess.DEVNULL, stdin=subprocess.DEVNULL)
    if tamper_after_signing:
        tampered = bytearray(data.getvalue())
        tampered[len(tampered) // 2] ^= 1
        with open(package, 'wb') as f:
            f.write(tampered)
    return open(package, 'rb').read()


class UpdateShell(Shell):
    """Closing the main window ends the shell without the close prompt."""

    def prepare(self):
        text = open(self.ini, encoding='utf-8').read().replace('[General]\n', '[General]\naskClose=0\nactClose=2\n', 1)
        with open(self.ini, 'w', newline='\r\n', encoding='utf-8') as f:
            f.write(text)

    def start_again(self):
        """The next start of the program in the same folder."""
        self.report = {}
        self.proc = subprocess.Popen([self.exe], env=self.env, stdout=subprocess.PIPE, text=True)
        self.container = self.proc.stdout.readline().strip()
        assert self.container.isdigit(), self.container
        threading.Thread(target=self._read, daemon=True).start()


def files_of(shell):
    folder = shell.folder
    return {name: os.path.exists(os.path.join(folder, name))
            for name in ('update.ex_', 'update.exe', 'update.exe.minisig', '.xyf-update-staging')}


def skin_ini(shell):
    return open(os.path.join(shell.folder, 'skin', 'default', 'default.ini'), 'rb').read()


def painted(x, rect):
    """Whether a page shows in rect: more than a few colours, not an empty panel."""
    if not rect:
        return False
    pixels = grab(x, rect)
    return len({pixels[i:i + 3] for i in range(0, len(pixels), 3 * 7)}) > 12


def bmp_pixel(name, px, py):
    """The RGB bytes of one pixel of a 24- or 32-bit skin bitmap."""
    data = open(os.path.join(os.path.dirname(BINARY), 'skin', 'default', name), 'rb').read()
    offset = int.from_bytes(data[10:14], 'little')
    w, h = bitmap_size(name)
    bpp = int.from_bytes(data[28:30], 'little')
    stride = (w * bpp // 8 + 3) & ~3
    row = h - 1 - py if int.from_bytes(data[22:26], 'little', signed=True) > 0 else py
    at = offset + row * stride + px * bpp // 8
    b, g, r = data[at:at + 3]
    return bytes((r, g, b))


def top_left(rect):
    return rect and (rect[0], rect[1], rect[2] // 2, rect[3] // 2)


def wait_download_progress(shell):
    """The download window on screen with some progress drawn."""
    wait_for('the download window with progress', lambda: (shell.numbers('updatewindow') or [0] * 5)[4] > 0, 60)


def answer(x, which):
    click(x, dialog_button(x, '提示', which))
    window_gone(x, '提示')


def case_install(x, site):
    build_package(site)
    site.update_ini(1, site.base + 'update/held/pkg.tar')
    shell = UpdateShell(x, site, os.path.join(OUT, 'prog-install'), (20, 20, 900, 640))
    try:
        exe_before = os.stat(shell.exe).st_ino
        profile_before = open(os.path.join(shell.folder, 'defaultuser.dat'), 'rb').read() \
            if os.path.exists(os.path.join(shell.folder, 'defaultuser.dat')) else None
        find_window(x, '提示', 40)  # "新版本经已发布，是否现在更新？" from the start-up check
        wait_for('the menus greyed while the check waits', lambda: shell.numbers('update') == [2])
        screenshot(x, 'offer.png')
        answer(x, YES)
        # Half the package arrived; the site holds the rest.
        wait_for('the download window with progress',
                 lambda: (shell.numbers('updatewindow') or [0] * 5)[4] > 0, 60)
        # A game page comes up; the download window stays above it.
        shell.launch(GAME)
        shell.wait_tabs(2, 1, 60)
        wait_for('the game page painted', lambda: painted(x, top_left(shell.numbers('panel'))), 60)
        ux, uy, uw, uh, progress = shell.numbers('updatewindow')
        sx, sy, sw, sh = shell.numbers('statusbar')[-4:]
        px, py, pw, ph = shell.numbers('panel')
        assert ux + uw == sx + sw - 5 and uy + uh == sy - 5, ('not above the status bar', (ux, uy, uw, uh), (sx, sy, sw, sh))
        assert px <= ux and ux + uw <= px + pw and py <= uy and uy + uh <= py + ph, 'not over the game page'
        assert 100 <= progress <= 135, progress  # about half of 271 - 36
        # On screen, over the page: the middle of the bar's fill shows the fill slice of progressbar.bmp.
        th, b = skin_metrics()
        bw, bh = bitmap_size('progressbar.bmp')
        q = bw // 4
        spot = (ux + b + 18 + progress // 2, uy + th + 16 + bh // 2)
        wait_for('the bar painted from the skin',
                 lambda: grab(x, (spot[0], spot[1], 1, 1)) == bmp_pixel('progressbar.bmp', 3 * q + q // 2, bh // 2))
        assert shell.numbers('update') == [2]
        screenshot(x, 'download-window.png')

        site.post('api/release?name=pkg.tar')
        find_window(x, '提示', 60)  # "下载完成！是否现在更新？"
        assert not shell.numbers('updatewindow'), 'the window shows beside the question'
        assert files_of(shell)['update.exe'] and files_of(shell)['update.exe.minisig']
        answer(x, YES)  # the close request: the shell ends and applies the package
        wait_for('the shell to end', lambda: shell.proc.poll() is not None, 60)
        assert shell.proc.returncode == 0, shell.proc.returncode

        assert skin_ini(shell).endswith(MARK), 'the skin file was not replaced'
        assert os.stat(shell.exe).st_ino != exe_before, 'the executable was not replaced'
        assert not any(files_of(shell).values()), files_of(shell)
        if profile_before is not None:
            assert open(os.path.join(shell.folder, 'defaultuser.dat'), 'rb').read() == profile_before

        # The next start runs the replaced program; its own check finds nothing newer, and its
        # about dialog shows the new version.
        site.update_ini(int(NEXT_VERSION.split('.')[1]))
        shell.start_again()
        wait_for('the replaced program to show its window', lambda: shell.numbers('window'), 60)
        wait_for('its check to end idle', lambda: shell.numbers('update') == [0], 60)
        assert not window_ids(x, '提示'), 'the new version was offered to itself'
        press_caption_button(x, shell, 3)
        wait_for('the main menu', lambda: shell.numbers('menu 关于游戏大厅...'))
        click(x, shell.centre('menu 关于游戏大厅...'))
        find_window(x, '关于')
        wait_for('the new version in the about dialog', lambda: shell.report.get('about') == [NEXT_VERSION],
                 state=lambda: shell.report.get('about'))
        screenshot(x, 'next-start-about.png')
    finally:
        shell.stop()


def press_download_window_close(x, shell):
    """The close button of the download window's caption, pressed once the window shows its hint."""
    th, b = skin_metrics()
    ux, uy, uw, _, _ = shell.numbers('updatewindow')
    hover(x, (ux + uw // 3, uy + th // 2), 'the caption to take the pointer', lambda: not window_ids(x, CLOSE_HINT))
    hover(x, (ux + uw - b - 10, uy + th // 2), 'the close button to take the pointer', lambda: window_ids(x, CLOSE_HINT))
    xdo(x, 'click', 1)


def case_abandon(x, site):
    build_package(site)
    site.update_ini(1, site.base + 'update/held/pkg.tar')
    shell = UpdateShell(x, site, os.path.join(OUT, 'prog-abandon'), (20, 20, 900, 640))
    try:
        find_window(x, '提示', 40)
        answer(x, YES)
        wait_download_progress(shell)
        # Closing asks; No: the window stays and the download goes on to its end.
        press_download_window_close(x, shell)
        find_window(x, '提示')  # " 是否放弃下载更新文件？"
        screenshot(x, 'abandon-question.png')
        answer(x, NO)
        assert shell.numbers('updatewindow'), 'the window closed on No'
        site.post('api/release?name=pkg.tar')
        find_window(x, '提示', 60)  # "下载完成！是否现在更新？"
        answer(x, NO)
        wait_for('the menus offered again', lambda: shell.numbers('update') == [0])
        assert files_of(shell)['update.exe']
    finally:
        shell.stop()

    # A second program: Yes abandons the download; nothing more is said and nothing is kept.
    build_package(site)  # under a name of its own: the site released pkg.tar for good
    site.update_ini(1, site.base + 'update/held/again.tar')
    os.rename(os.path.join(site.files, 'pkg.tar'), os.path.join(site.files, 'again.tar'))
    os.rename(os.path.join(site.files, 'pkg.tar.minisig'), os.path.join(site.files, 'again.tar.minisig'))
    shell = UpdateShell(x, site, os.path.join(OUT, 'prog-abandon-yes'), (20, 20, 900, 640))
    try:
        find_window(x, '提示', 40)
        answer(x, YES)
        wait_download_progress(shell)
        press_download_window_close(x, shell)
        find_window(x, '提示')
        answer(x, YES)
        wait_for('the window gone and the menus offered again',
                 lambda: not shell.numbers('updatewindow') and shell.numbers('update') == [0])
        site.post('api/release?name=again.tar')
        time.sleep(1.0)  # a message would come now if the abandoned download still reported
        assert not window_ids(x, '提示'), 'the abandoned download said something'
        assert not any(files_of(shell).values()), files_of(shell)
    finally:
        shell.stop()


def open_main_menu(x, shell):
    press_caption_button(x, shell, 3)
    return wait_for('the main menu', lambda: shell.numbers('menu 检查新版本'))


def stacked_above(x, upper, lower):
    """Whether the mapped window titled upper is stacked above the one titled lower (no window
    manager: the root's children, which xwininfo lists top first)."""
    def xwininfo(*args):
        return subprocess.run(['xwininfo', '-display', x.display] + list(args), capture_output=True,
                              text=True).stdout
    order = []
    for line in xwininfo('-root', '-children').splitlines():
        m = re.match(r'\s*(0x[0-9a-f]+) "(.*)": \(', line)
        if m and m.group(2) in (upper, lower) and 'IsViewable' in xwininfo('-id', m.group(1)):
            order.append(m.group(2))
    return upper in order and lower in order and order.index(upper) < order.index(lower)


def wait_start_up_check(shell, site):
    """Until the silent start-up check has read update.ini and ended. The state is idle from the
    first report on, before that check starts: idle alone lets a test change update.ini in time
    for the start-up check to read it."""
    wait_for('the silent start-up check',
             lambda: site.hits('/update.ini') > 0 and shell.numbers('update') == [0], 60)


def open_options(x, shell):
    """The toolbar's "游戏大厅设置"; the point of its "立即检查" link."""
    click(x, shell.centre('button main 8'))
    left, top, _, _ = find_window(x, '游戏大厅设置')
    th, b = skin_metrics()
    time.sleep(0.8)  # drawn and taking input
    return left + b + 128 + 208 + 16, top + th + 8 + 152 + 7


def case_on_demand(x, site):
    """"检查新版本" from the main menu and "立即检查" in the options dialog: nothing newer says so; a
    newer version is offered and, while its download runs, the item is greyed and the link brings
    the download window forward instead of starting another check."""
    site.update_ini(0)
    # Wide enough that "游戏大厅设置" fits on the toolbar.
    shell = UpdateShell(x, site, os.path.join(OUT, 'prog-on-demand'), (0, 0, 1100, 650))
    try:
        wait_start_up_check(shell, site)
        assert not window_ids(x, '提示'), 'the start-up check spoke'
        # "立即检查": the answer comes while the options dialog stays open.
        click(x, open_options(x, shell))
        find_window(x, '提示', 40)  # "未发现新版本！"
        answer(x, NO)
        assert window_ids(x, '游戏大厅设置'), 'the options dialog closed'
        xdo(x, 'key', 'Escape')
        window_gone(x, '游戏大厅设置')
        open_main_menu(x, shell)
        assert shell.numbers('menuoff 检查新版本') is None, 'greyed while idle'
        click(x, shell.centre('menu 检查新版本'))
        find_window(x, '提示', 40)  # "未发现新版本！"
        answer(x, NO)  # its only button
        wait_for('idle again', lambda: shell.numbers('update') == [0])

        build_package(site)
        site.update_ini(1, site.base + 'update/held/pkg.tar')
        open_main_menu(x, shell)
        click(x, shell.centre('menu 检查新版本'))
        find_window(x, '提示', 40)  # "新版本经已发布，是否现在更新？"
        answer(x, YES)
        wait_download_progress(shell)
        open_main_menu(x, shell)
        wait_for('the item greyed during the download', lambda: shell.numbers('menuoff 检查新版本') is not None)
        screenshot(x, 'menu-during-download.png')
        xdo(x, 'key', 'Escape')
        # "立即检查" during the download: no second check, the download window comes forward.
        hits = site.hits('/update.ini')
        link = open_options(x, shell)
        assert stacked_above(x, '游戏大厅设置', '正在下载更新...'), 'the dialog opened behind the download window'
        click(x, link)
        wait_for('the download window in front of the dialog',
                 lambda: stacked_above(x, '正在下载更新...', '游戏大厅设置'))
        time.sleep(1.0)
        assert site.hits('/update.ini') == hits and not window_ids(x, '提示'), 'a second check started'
        assert shell.numbers('update') == [1], shell.numbers('update')
        xdo(x, 'key', 'Escape')
        window_gone(x, '游戏大厅设置')
        site.post('api/release?name=pkg.tar')
        find_window(x, '提示', 60)  # "下载完成！是否现在更新？"
        answer(x, NO)
        wait_for('idle after No', lambda: shell.numbers('update') == [0])
        open_main_menu(x, shell)
        assert shell.numbers('menuoff 检查新版本') is None, 'still greyed after the download'
        xdo(x, 'key', 'Escape')
    finally:
        shell.stop()


def case_exit(x, site):
    """The session ends the shell in the middle of a download: it ends cleanly, nothing stays."""
    build_package(site)
    site.update_ini(1, site.base + 'update/held/pkg.tar')
    shell = UpdateShell(x, site, os.path.join(OUT, 'prog-exit'), (20, 20, 900, 640))
    try:
        exe_before = os.stat(shell.exe).st_ino
        find_window(x, '提示', 40)
        answer(x, YES)
        wait_download_progress(shell)
        os.kill(shell.proc.pid, signal.SIGTERM)
        wait_for('the shell to end', lambda: shell.proc.poll() is not None, 30)
        assert shell.proc.returncode == 0, shell.proc.returncode
        site.post('api/release?name=pkg.tar')
        assert not any(files_of(shell).values()), files_of(shell)
        assert not [n for n in os.listdir(shell.folder) if '.xyf-tmp-' in n], os.listdir(shell.folder)
        assert os.stat(shell.exe).st_ino == exe_before
    finally:
        shell.stop()


def case_tampered(x, site):
    build_package(site, tamper_after_signing=True)
    site.update_ini(1, site.base + 'update/pkg.tar')
    shell = UpdateShell(x, site, os.path.join(OUT, 'prog-tampered'), (20, 20, 900, 640))
    try:
        exe_before, skin_before = os.stat(shell.exe).st_ino, skin_ini(shell)
        find_window(x, '提示', 40)
        answer(x, YES)
        find_window(x, '提示', 60)  # "更新文件校验失败，已删除。"
        screenshot(x, 'failed.png')
        answer(x, NO)  # its only button
        wait_for('the menus offered again', lambda: shell.numbers('update') == [0])
        assert not any(files_of(shell).values()), files_of(shell)
        shell.stop()
        assert os.stat(shell.exe).st_ino == exe_before and skin_ini(shell) == skin_before, 'something was applied'
    finally:
        shell.stop()


def case_swapped(x, site):
    package = build_package(site)
    site.update_ini(1, site.base + 'update/pkg.tar')
    shell = UpdateShell(x, site, os.path.join(OUT, 'prog-swapped'), (20, 20, 900, 640))
    try:
        exe_before, skin_before = os.stat(shell.exe).st_ino, skin_ini(shell)
        find_window(x, '提示', 40)
        answer(x, YES)
        find_window(x, '提示', 60)  # "下载完成！是否现在更新？"
        answer(x, NO)  # later, at the shell's end
        wait_for('the menus offered again', lambda: shell.numbers('update') == [0])
        installer = os.path.join(shell.folder, 'update.exe')
        assert open(installer, 'rb').read() == package
        swapped = bytearray(package)
        swapped[len(swapped) // 3] ^= 0x40
        with open(installer, 'wb') as f:
            f.write(swapped)
        shell.stop()  # the session ends the shell
        assert os.stat(shell.exe).st_ino == exe_before and skin_ini(shell) == skin_before, 'a swapped package was applied'
        assert not any(files_of(shell).values()), files_of(shell)
    finally:
        shell.stop()


def case_catalogue(x, site):
    site.update_ini(0, '', '2026.12.2', site.base + 'games.xml?next=1')
    shell = UpdateShell(x, site, os.path.join(OUT, 'prog-catalogue'), (20, 20, 900, 640))
    try:
        games = os.path.join(shell.folder, 'games.xml')
        before = open(games, 'rb').read()
        wait_for('games.xml replaced', lambda: open(games, 'rb').read() != before, 60)
        stored = open(games, 'rb').read()
        assert b'<?xml' not in stored and NEXT_GAME.encode() not in stored, 'games.xml is not stored scrambled'
        copy = os.path.join(shell.folder, 'games-copy.xml')
        shutil.copy2(games, copy)
        subprocess.run([shell.exe, 'Encrypt', copy], check=True)
        plain = open(copy, 'rb').read().decode('utf-8')
        assert 'version="2026.12.2"' in plain and NEXT_GAME in plain, plain[:300]
        wait_for('the new game in the side bar',
                 lambda: any(k.startswith('siderow') and v and v[-1] == NEXT_GAME for k, v in shell.report.items()))
        assert shell.numbers('update') == [0]
        screenshot(x, 'catalogue.png')
    finally:
        shell.stop()


def add_through_picker(x, shell, user):
    """"添加帐号" on the open account page: the user, the picker's last row (End, Enter), OK."""
    th, b = skin_metrics()
    view = view_origin(x)
    wait_for('the account page', lambda: has_text(x, (view[0], view[1] - 22, 50, 18)))  # "已有帐号"
    click(x, (view[0] + 401 - 20, view[1] - 24 + 8))
    left, top, _, _ = find_window(x, '添加帐号')
    time.sleep(0.5)  # drawn and taking input
    xdo(x, 'type', '--delay', 30, user)
    click(x, (left + b + 16 + 64 + 201 - 12, top + th + 12 + 36 + 8 + 10))
    find_window(x, '请选择游戏')
    screenshot(x, 'picker-%s.png' % user)
    xdo(x, 'key', 'End')
    xdo(x, 'key', 'Return')
    window_gone(x, '请选择游戏')
    click(x, dialog_button(x, '添加帐号', 0))
    window_gone(x, '添加帐号')
    return wait_for('the account of ' + user, lambda: [a for a in shell.accounts() if a['user'] == user], 30)


def case_catalogue_picker(x, site):
    """A new catalogue arrives ("立即检查") while the options dialog is open: the side bar and the
    picker keep the catalogue they have until the dialog closes, then both show the new one (its
    last row is the new top-level game)."""
    site.update_ini(0)
    shell = UpdateShell(x, site, os.path.join(OUT, 'prog-catalogue-picker'), (0, 0, 1100, 650))
    try:
        wait_start_up_check(shell, site)
        games = os.path.join(shell.folder, 'games.xml')
        before = open(games, 'rb').read()
        site.update_ini(0, '', '2026.12.2', site.base + 'games.xml?next=1')
        click(x, open_options(x, shell))
        find_window(x, '提示', 40)  # "未发现新版本！"
        answer(x, NO)
        wait_for('games.xml replaced', lambda: open(games, 'rb').read() != before, 60)
        # "表单管理", the tree's second row.
        th, b = skin_metrics()
        left, top, _, _ = find_window(x, '游戏大厅设置')
        click(x, (left + b + 8 + 40, top + th + 8 + 36))
        [old] = add_through_picker(x, shell, 'before')
        assert old['location'] == site.base, old  # the old catalogue's last row: the home page, by its address
        assert not any(k.startswith('siderow') and v and v[-1] == NEXT_GAME for k, v in shell.report.items())
        click(x, dialog_button(x, '游戏大厅设置', 0))
        window_gone(x, '游戏大厅设置')

        wait_for('the new game in the side bar',
                 lambda: any(k.startswith('siderow') and v and v[-1] == NEXT_GAME for k, v in shell.report.items()))
        account_menu_item(x, shell, '管理帐号数据')
        [new] = add_through_picker(x, shell, 'after')
        assert new['location'] == NEXT_GAME + '\\', new  # a catalogue game's location: its caption path
        click(x, dialog_button(x, '游戏大厅设置', 0))
        window_gone(x, '游戏大厅设置')
        assert shell.proc.poll() is None
    finally:
        shell.stop()


if __name__ == '__main__':
    run_cases({'install': case_install, 'on_demand': case_on_demand, 'abandon': case_abandon, 'exit': case_exit,
               'tampered': case_tampered, 'swapped': case_swapped, 'catalogue': case_catalogue,
               'catalogue_picker': case_catalogue_picker}, UpdateSite)
