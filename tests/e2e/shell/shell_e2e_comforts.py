#!/usr/bin/env python3
"""A tab's comforts end to end: a game page that plays sound gets a speaker mark, which mutes it
(so does the tab menu's "静音", the main menu's "全部静音" all tabs), and a muted game started
again in place stays muted; Ctrl with plus, minus, 0 and the wheel zoom a game page (the page
itself tells its width in CSS pixels), the status bar tells the level, and the next
launch of the game starts at it; "截图" leaves a PNG of the page in the pictures folder, and a
pictures folder that cannot be made is said.

usage: shell_e2e_comforts.py XINGYOUFANG DEMOSITE_SERVER OUTPUT_FOLDER CASE

CASE is sound, zoom or picture.

Sound plays into a null output: a private PulseAudio server of the test (pulseaudio, from
scripts/deps.sh) with one null sink, named to the program by PULSE_SERVER; what reaches the sink
is read back from its monitor (parec), so "muted" means nothing sounds any more. Built on
shell_harness.py; screenshots are left in OUTPUT_FOLDER.
"""

import glob
import json
import os
import signal
import struct
import subprocess
import tempfile
import time

from shell_harness import (OUT, Shell, click, find_window, focus, grab, open_tab_menu, press_caption_button,
                           run_cases, screenshot, wait_for, window_gone, xdo)

GAME_CAPTION = '舒适测试'
GAME = '测试游戏\\' + GAME_CAPTION + '\\'
COLOUR = (0x1E, 0x90, 0xFF)  # the demo page's colour (tools/demosite/comforts.py)


class Program(Shell):
    """The shell with one more game in its catalogue, the demo site's comfort page (playing its
    tone into `sound`, a NullOutput, when given); `pictures` is what the desktop names as the
    pictures folder."""

    def __init__(self, x, site, name, sound=None, pictures=None):
        self.sound, self.pictures = sound, pictures
        super().__init__(x, site, os.path.join(OUT, name), (40, 30, 800, 600))

    def prepare(self):
        games = os.path.join(self.folder, 'games.xml')
        text = self.site.get('games.xml').decode()
        url = '%scomfort/page%s' % (self.site.base, '?sound=1' if self.sound else '')
        text = text.replace('</games>', '<folder caption="测试游戏"><game caption="%s" url="%s"/></folder></games>'
                            % (GAME_CAPTION, url.replace('&', '&amp;')))
        with open(games, 'w', encoding='utf-8') as f:
            f.write(text)
        subprocess.run([self.exe, 'Encrypt', games], check=True)
        if self.sound:
            self.env['PULSE_SERVER'] = self.sound.server
        if self.pictures:
            config = os.path.join(self.folder, 'config')
            os.makedirs(config)
            with open(os.path.join(config, 'user-dirs.dirs'), 'w') as f:
                f.write('XDG_PICTURES_DIR="%s"\n' % self.pictures)
            self.env['XDG_CONFIG_HOME'] = config

    def page(self, index):
        """(plays sound, muted, zoom) of a tab as the shell knows it."""
        n = self.numbers('page %d' % index)
        return tuple(n) if n else None

    def mark(self, index):
        """The tab's speaker mark as drawn: 1 playing, 2 muted; None without one."""
        n = self.numbers('audiomark %d' % index)
        return n[0] if n else None


def text_colour(shell):
    """The skin's text colour (its INI file's Font/Color, $00BBGGRR) as RGB."""
    for line in open(os.path.join(shell.folder, 'skin', 'default', 'default.ini'), encoding='utf-8'):
        key, _, value = line.strip().partition('=')
        if key == 'Color' and value.startswith('$'):
            bgr = int(value[1:], 16)
            return bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF
    raise AssertionError('no text colour in the skin')


def mark_pixels(x, shell, index):
    data = grab(x, shell.numbers('audiomark %d' % index)[-4:])
    return {tuple(data[i:i + 3]) for i in range(0, len(data), 3)}


def status(shell):
    """The status bar's text in words; [''] while it is empty."""
    return (shell.report.get('statustext') or []) + ['', '']


class NullOutput:
    """A PulseAudio server of this test alone with one null sink; level() tells how loud what
    reaches it is."""

    def __init__(self):
        self.folder = tempfile.mkdtemp(prefix='xyf-pulse-')
        socket = os.path.join(self.folder, 'native')
        self.server = 'unix:' + socket
        env = dict(os.environ, HOME=self.folder, XDG_RUNTIME_DIR=self.folder,
                   PULSE_RUNTIME_PATH=os.path.join(self.folder, 'rt'), PULSE_STATE_PATH=os.path.join(self.folder, 'st'))
        # Anonymous clients only on a socket in a private folder of this test.
        self.proc = subprocess.Popen(
            ['pulseaudio', '-n', '--daemonize=no', '--exit-idle-time=-1', '--use-pid-file=no',
             '--load=module-null-sink sink_name=xyf_null',
             '--load=module-native-protocol-unix auth-anonymous=1 socket=' + socket],
            env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.env = dict(env, PULSE_SERVER=self.server)
        wait_for('the sound server', lambda: subprocess.run(['pactl', 'info'], env=self.env, stdout=subprocess.DEVNULL,
                                                           stderr=subprocess.DEVNULL).returncode == 0, 30)

    def level(self):
        """The loudest sample that reached the sink in a second and a half (0 to 32767)."""
        rec = subprocess.Popen(['parec', '-d', 'xyf_null.monitor', '--raw', '--format=s16le', '--channels=1',
                                '--rate=8000', '--latency-msec=20'], env=self.env, stdout=subprocess.PIPE)
        time.sleep(1.5)
        rec.send_signal(signal.SIGINT)
        data = rec.communicate(timeout=10)[0]
        samples = struct.unpack('<%dh' % (len(data) // 2), data[:len(data) // 2 * 2])
        return max((abs(v) for v in samples), default=0)

    def streams(self):
        """The sink's streams as the server sees them: muted, corked and volume lines."""
        out = subprocess.run(['pactl', 'list', 'sink-inputs'], env=self.env, stdout=subprocess.PIPE, text=True).stdout
        return [l.strip() for l in out.splitlines() if l.strip().startswith(('Mute', 'Corked', 'Volume'))]

    def stop(self):
        self.proc.terminate()
        self.proc.wait(10)
        subprocess.run(['rm', '-rf', self.folder])


def page_state(site):
    return json.loads(site.get('comfort/state').decode() or '{}')


def wait_page(shell, index, state, what):
    wait_for(what, lambda: shell.page(index) == state, 45, state=lambda: shell.page(index))


def host_of(shell, game):
    """The process id of the tab host of `game` (its command line names the game)."""
    for pid in os.listdir('/proc'):
        if not pid.isdigit():
            continue
        try:
            with open('/proc/%s/cmdline' % pid, 'rb') as f:
                args = f.read().split(b'\0')
        except OSError:
            continue
        if args and args[0].decode() == shell.exe and game.encode() in args:
            return int(pid)
    return None


def press_to_play(x, shell, site, what):
    """Presses into the loaded page until its player has started: a press that came before
    the page took the pointer starts nothing."""
    wait_for('the page loaded', lambda: page_state(site).get('width', '0') != '0', 45, state=lambda: page_state(site))
    played = site.hits('/comfort/report?playing=1')
    deadline = time.time() + 45
    while True:
        click(x, shell.panel_point(300, 200))
        try:
            return wait_for(what, lambda: site.hits('/comfort/report?playing=1') > played, 10)
        except AssertionError:
            if time.time() > deadline:
                raise AssertionError('%s: %r' % (what, page_state(site)))


def case_sound(x, site):
    out = NullOutput()
    shell = Program(x, site, 'prog-sound', sound=out)
    loud = lambda: out.level() > 3000  # noqa: E731 - the tone peaks at 12000
    silent = lambda: out.level() < 50  # noqa: E731
    try:
        shell.wait_tabs(1, 0)
        shell.launch(GAME)
        shell.wait_tabs(2, 1)
        # The browser lets a page sound once the user has pressed in it, as a game is started.
        press_to_play(x, shell, site, 'the page playing')
        wait_page(shell, 1, (1, 0, 100), 'the tab to know its page plays sound')
        wait_for('the speaker mark', lambda: shell.mark(1) == 1)
        wait_for('the tone in the output', loud, 30, state=lambda: (out.streams(), page_state(site)))
        assert shell.mark(0) is None, 'the silent home tab has a mark'
        # Drawn in the skin's text colour.
        wait_for('the mark painted', lambda: text_colour(shell) in mark_pixels(x, shell, 1), 20,
                 state=lambda: mark_pixels(x, shell, 1))
        screenshot(x, 'speaker-mark.png')

        # A click on the mark mutes the page; the mark stays, crossed out, and the tab stays active.
        click(x, shell.centre('audiomark 1'))
        wait_for('muted', lambda: shell.page(1) and shell.page(1)[1] == 1 and shell.mark(1) == 2, 30,
                 state=lambda: (shell.page(1), shell.mark(1)))
        # Nothing reaches the output any more, though the page's player goes on.
        wait_for('silence', silent, 30, state=lambda: (out.streams(), page_state(site)))
        assert shell.page(1) == (1, 1, 100) and shell.tabs()[1] == 1, (shell.page(1), shell.tabs())
        # The tab is muted, not the page's player: it neither paused nor muted itself.
        assert (page_state(site).get('paused'), page_state(site).get('muted')) == ('0', '0'), page_state(site)
        screenshot(x, 'speaker-muted.png')

        # The tab menu's "静音" is checked while muted and unmutes it.
        open_tab_menu(x, shell, 1)
        assert shell.numbers('menu 静音')[0] == 1, shell.numbers('menu 静音')
        click(x, shell.centre('menu 静音'))
        wait_page(shell, 1, (1, 0, 100), 'sounding again')
        wait_for('the playing mark again', lambda: shell.mark(1) == 1)
        wait_for('the tone again', loud, 30, state=lambda: (out.streams(), page_state(site)))

        # The main menu mutes every tab, then lets them all sound again.
        for caption, muted in (('全部静音', 1), ('取消全部静音', 0)):
            press_caption_button(x, shell, 3)
            wait_for('the main menu with ' + caption, lambda: shell.numbers('menu ' + caption))
            time.sleep(0.5)
            click(x, shell.centre('menu ' + caption))
            wait_for('every tab muted %d' % muted,
                     lambda: [shell.page(i) and shell.page(i)[1] for i in (0, 1)] == [muted, muted], 30,
                     state=lambda: (shell.page(0), shell.page(1)))
            wait_for('the output %s' % ('silent' if muted else 'sounding'), silent if muted else loud, 30,
                     state=lambda: (out.streams(), page_state(site)))

        # Muted, its host dies and the game starts again in place: it comes back muted.
        click(x, shell.centre('audiomark 1'))
        wait_page(shell, 1, (1, 1, 100), 'muted before the end')
        os.kill(host_of(shell, GAME), signal.SIGKILL)
        wait_for('the ended page', lambda: shell.numbers('ended'), 45)
        site.get('comfort/report?width=0')
        click(x, shell.centre('ended'))
        wait_for('the tab shown again', lambda: shell.numbers('shown') == [1] and not shell.numbers('ended'), 30)
        press_to_play(x, shell, site, 'the new page playing')
        wait_page(shell, 1, (1, 1, 100), 'the new page playing, muted')
        assert shell.mark(1) == 2
        assert out.level() < 50 and out.level() < 50, 'the game started again sounds'
    finally:
        shell.stop()
        out.stop()


def case_zoom(x, site):
    shell = Program(x, site, 'prog-zoom')
    try:
        shell.wait_tabs(1, 0)
        shell.launch(GAME)
        shell.wait_tabs(2, 1)
        px, py, pw, ph = shell.numbers('panel')
        # At 100 % the page is as wide as the panel; a zoomed one is that many CSS pixels fewer.
        page_at = lambda level: abs(int(page_state(site).get('width', 0)) - pw * 100 / level) <= 1  # noqa: E731
        wait_for('the page at 100 %', lambda: page_at(100), 45, state=lambda: page_state(site))
        # The page takes the keyboard by a click into it.
        click(x, shell.panel_point(300, 200))
        time.sleep(0.5)
        for key, level in (('ctrl+equal', 110), ('ctrl+plus', 125), ('ctrl+minus', 110), ('ctrl+minus', 100),
                           ('ctrl+minus', 90), ('ctrl+0', 100), ('ctrl+equal', 110), ('ctrl+equal', 125)):
            xdo(x, 'key', key)
            wait_page(shell, 1, (0, 0, level), 'zoom %d after %s' % (level, key))
            wait_for('the page at %d %%' % level, lambda: page_at(level), 30, state=lambda: page_state(site))
        assert shell.report.get('statustext') == ['缩放：125%'], shell.report.get('statustext')
        # Ctrl with the wheel, with the pointer over the page: down zooms out, up zooms in.
        xdo(x, 'mousemove', '--sync', *shell.panel_point(300, 220))
        for button, level in (('5', 110), ('4', 125)):
            xdo(x, 'keydown', 'ctrl')
            xdo(x, 'click', button)
            xdo(x, 'keyup', 'ctrl')
            wait_page(shell, 1, (0, 0, level), 'zoom %d after the wheel' % level)
            wait_for('the page at %d %%' % level, lambda: page_at(level), 30, state=lambda: page_state(site))
        wait_for('the note gone', lambda: shell.report.get('statustext') != ['缩放：125%'], 20)
        screenshot(x, 'zoomed.png')

        # Kept in the profile for the game, and the next launch starts there.
        wait_for('the level in the profile', lambda: [(i.get('location'), i.get('level'))
                                                      for i in shell.profile().iter('item') if i.get('level')]
                 == [(GAME, '125')], 30)
        click(x, shell.centre('tabbutton 0'))
        shell.wait_tabs(1, 0)
        site.get('comfort/report?width=0')
        shell.launch(GAME)
        shell.wait_tabs(2, 1)
        wait_page(shell, 1, (0, 0, 125), 'the new tab at the kept level')
        wait_for('the new page at 125 %', lambda: page_at(125), 45, state=lambda: page_state(site))
    finally:
        shell.stop()


def png_pixels(path, points):
    """RGB of the picture at each point, and its size."""
    size = subprocess.run(['identify', '-format', '%w %h', path], check=True, stdout=subprocess.PIPE,
                          text=True).stdout.split()
    colours = []
    for px, py in points:
        out = subprocess.run(['convert', path, '-crop', '1x1+%d+%d' % (px, py), '-depth', '8', 'rgb:-'], check=True,
                             stdout=subprocess.PIPE).stdout
        colours.append(tuple(out[:3]))
    return colours, (int(size[0]), int(size[1]))


def case_picture(x, site):
    pictures = os.path.join(OUT, 'pictures')
    subprocess.run(['rm', '-rf', pictures], check=True)
    os.makedirs(pictures)  # the home the pictures folder lies in; the folder itself is made by the shell
    shell = Program(x, site, 'prog-picture', pictures=os.path.join(pictures, 'Pictures'))
    try:
        shell.wait_tabs(1, 0)
        shell.launch(GAME)
        shell.wait_tabs(2, 1)
        wait_for('the page shown', lambda: page_state(site).get('width'), 45)
        time.sleep(1)
        open_tab_menu(x, shell, 1)
        click(x, shell.centre('menu 截图'))
        folder = os.path.join(pictures, 'Pictures', '星游坊')
        saved = wait_for('the status bar to say where', lambda: status(shell)[0] == '截图已保存到' and status(shell)[1],
                         30, state=lambda: status(shell))
        files = glob.glob(os.path.join(folder, GAME_CAPTION + '_*.png'))
        assert files == [saved], (files, saved)
        name = os.path.basename(saved)
        assert len(name) == len(GAME_CAPTION) + len('_20261216-010203.png'), name
        _, _, pw, ph = shell.numbers('panel')
        colours, size = png_pixels(saved, [(5, 5), (pw // 2, ph // 2), (pw - 5, ph - 5)])
        assert size == (pw, ph), (size, pw, ph)
        assert all(all(abs(c - e) <= 2 for c, e in zip(colour, COLOUR)) for colour in colours), colours
        screenshot(x, 'picture-saved.png')
    finally:
        shell.stop()

    # A pictures folder that cannot be made: said in a message box, nothing is written.
    blocker = os.path.join(pictures, 'blocked')
    with open(blocker, 'w') as f:
        f.write('a file where the folder would be')
    shell = Program(x, site, 'prog-picture-fails', pictures=blocker)
    try:
        shell.wait_tabs(1, 0)
        shell.launch(GAME)
        shell.wait_tabs(2, 1)
        open_tab_menu(x, shell, 1)
        click(x, shell.centre('menu 截图'))
        find_window(x, '提示')
        screenshot(x, 'picture-failed.png')
        focus(x, '提示')
        xdo(x, 'key', 'Return')
        window_gone(x, '提示')
        assert status(shell)[0] != '截图已保存到', status(shell)
    finally:
        shell.stop()


if __name__ == '__main__':
    run_cases({'sound': case_sound, 'zoom': case_zoom, 'picture': case_picture})
