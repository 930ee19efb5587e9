#!/usr/bin/env python3
"""The ad banner end to end: the real shell under a private Xvfb against the demo site.

usage: shell_e2e_banner.py XINGYOUFANG DEMOSITE_SERVER OUTPUT_FOLDER banner

The shell runs from a folder whose name has a blank and Chinese characters, so the banner's
res address carries escaped characters. Built on shell_harness.py; screenshots are left in
OUTPUT_FOLDER.
"""

import os
import signal
import subprocess

from shell_harness import (OUT, Shell, click, run_cases, screenshot, skin_metrics, wait_for, web_processes,
                           window_ids)

AD_BLUE = '2B5FA8'    # the demo advertisement's strip
PAGE_GREY = 'C3C3C3'  # the banner page's background
BANNER_W, BANNER_H = 477, 38


def colours(path, x, y, w, h):
    """Pixel counts by colour (upper-case hex) in a rectangle of a screenshot."""
    out = subprocess.run(['convert', path, '-crop', '%dx%d+%d+%d' % (w, h, x, y), '+repage',
                          '-depth', '8', '-format', '%c', 'histogram:info:-'],
                         check=True, stdout=subprocess.PIPE, text=True).stdout
    counts = {}
    for line in out.splitlines():
        count, _, rest = line.strip().partition(':')
        hexes = [t for t in rest.split() if t.startswith('#')]
        if count.strip().isdigit() and hexes:
            counts[hexes[0][1:7].upper()] = counts.get(hexes[0][1:7].upper(), 0) + int(count)
    return counts


def pixel(path, x, y):
    return next(iter(colours(path, x, y, 1, 1)))


def banner_shows_ad(x, shell, name):
    """The banner's rectangle on screen is mostly the ad's blue; the screenshot's path."""
    bx, by, bw, bh = shell.numbers('banner')
    shot = screenshot(x, name)
    counts = colours(shot, bx, by, bw, bh)
    return shot if counts.get(AD_BLUE, 0) > 0.6 * bw * bh else None


def shell_window(x):
    ids = window_ids(x, '星游坊')
    assert ids, 'no main window'
    return ids[-1]


def case_banner(x, site):
    shell = Shell(x, site, os.path.join(OUT, 'prog 横幅 banner'), (0, 0, 1000, 640))
    try:
        shell.wait_tabs(1, 0)
        wait_for('banner on screen', lambda: shell.numbers('banner'), 30)
        bx, by, bw, bh = shell.numbers('banner')
        assert (bw, bh) == (BANNER_W, BANNER_H), (bw, bh)

        # Pinned to the toolbar's right end, one pixel in: its right edge + 1 is the client's.
        _, border = skin_metrics()
        wx, wy, ww, wh = shell.numbers('window')
        assert bx + BANNER_W + 1 == wx + ww - border, (bx, wx, ww, border)

        # The page came from the executable, its script from the home site, and the ad shows:
        # grey page margin at the top-left pixel, the blue strip right inside it.
        wait_for('the advertisement script requested', lambda: site.hits('/475x36.js') >= 1)
        shot = wait_for('the ad on screen', lambda: banner_shows_ad(x, shell, 'banner.png'), 30)
        assert pixel(shot, bx, by) == PAGE_GREY, pixel(shot, bx, by)
        assert pixel(shot, bx + 1, by + 1) == AD_BLUE, pixel(shot, bx + 1, by + 1)
        assert pixel(shot, bx + 10, by + BANNER_H - 1) != AD_BLUE  # below the 36-pixel strip

        # The banner lives in the home tab's web process. When that process dies, the banner
        # loads its page again.
        assert site.hits('/475x36.js') == 1
        [web] = web_processes(shell.proc.pid)
        os.kill(web, signal.SIGKILL)
        wait_for('the banner page loaded again', lambda: site.hits('/475x36.js') == 2, 30)
        wait_for('the ad back on screen', lambda: banner_shows_ad(x, shell, 'banner-restarted.png'), 30)
        assert web not in web_processes(shell.proc.pid)

        # The offer (a new window) becomes an in-process tab; the banner keeps its page.
        click(x, (bx + 120, by + 18))
        shell.wait_tabs(2, 1)
        wait_for('the offer requested', lambda: site.hits('/?ad=475x36') == 1)
        # "详情" (a link in the same window) likewise.
        click(x, (bx + 1 + 475 - 8 - 15, by + 18))
        shell.wait_tabs(3, 2)
        wait_for('the details requested', lambda: site.hits('/about?ad=475x36') == 1)
        wait_for('the ad still on screen', lambda: banner_shows_ad(x, shell, 'banner-after-clicks.png'))
        assert site.hits('/475x36.js') == 2, 'the banner page was loaded again'

        # Full screen hides the banner with the toolbar; leaving brings both back.
        click(x, shell.centre('button main 9'))
        wait_for('full screen', lambda: shell.tabs()[2] == 1)
        wait_for('banner hidden', lambda: shell.numbers('banner') is None)
        screenshot(x, 'banner-full-screen.png')
        click(x, shell.centre('tabbutton 3'))
        wait_for('normal mode', lambda: shell.tabs()[2] == 0)
        wait_for('banner back', lambda: shell.numbers('banner'))
        wait_for('the ad after full screen', lambda: banner_shows_ad(x, shell, 'banner-back.png'))

        # A narrower window moves the banner with the toolbar's right end.
        subprocess.run(['xdotool', 'windowsize', shell_window(x), '820', '640'], env=x.env, check=True)
        wait_for('narrow window', lambda: shell.numbers('window')[2] == 820)
        wait_for('banner moved', lambda: shell.numbers('banner')[0] + BANNER_W + 1 ==
                 shell.numbers('window')[0] + 820 - border)
        wait_for('the ad after resizing', lambda: banner_shows_ad(x, shell, 'banner-narrow.png'))
    finally:
        shell.stop()


if __name__ == '__main__':
    run_cases({'banner': case_banner})
