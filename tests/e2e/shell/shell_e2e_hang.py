#!/usr/bin/env python3
"""A game whose tab host stops answering (SIGSTOP), end to end: the shell goes on as if nothing
were wrong (another game opens, tabs switch, the refresh drop-down and the tab menu open over the
hung tab), the hung tab says so after about five seconds and "重新开始" brings the game back
logged in, SIGCONT takes the notice away, and SIGTERM to the shell ends everything, the stopped
host included. The times measured are printed.

usage: shell_e2e_hang.py XINGYOUFANG DEMOSITE_SERVER OUTPUT_FOLDER CASE

Built on shell_harness.py; screenshots are left in OUTPUT_FOLDER.
"""

import os
import signal
import threading
import time

from shell_harness import GAME, GAME_TITLE, OUT, Shell, click, processes_with, run_cases, screenshot, wait_for, xdo

# What the issue asks of the shell over a hung host; generous against a busy machine elsewhere.
SWITCH_LIMIT = 1.0
MENU_LIMIT = 1.0


class AccountShell(Shell):
    def prepare(self):
        # Saved on the demo site's own origin, so it is filled there without a question.
        self.store_accounts([{'location': GAME, 'user': 'zhangsan', 'caption': GAME_TITLE, 'pass': 'pw-one',
                              'origin': self.site.base.rstrip('/')}])


def timed(what, pred, start, timeout=45.0):
    """Seconds from start until pred holds, polled finely; fails after timeout."""
    deadline = start + timeout
    while time.time() < deadline:
        if pred():
            return time.time() - start
        time.sleep(0.02)
    raise AssertionError('timed out waiting for ' + what)


def logins_of(site, user):
    return sum(l[:2] == ['plain', user] for l in site.logins())


def case_hung(x, site):
    shell = AccountShell(x, site, os.path.join(OUT, 'prog-hung'), (0, 0, 800, 600))
    measured = {}

    def report(name, seconds):
        measured[name] = seconds
        print('%s: %.2f s' % (name, seconds), flush=True)

    def press(point, button, name, seen):
        """Clicks and reports the time from the click until the shell reports what it did."""
        xdo(x, 'mousemove', '--sync', *point)
        time.sleep(0.15)
        start = time.time()
        xdo(x, 'click', button)
        report(name, timed(name, seen, start))

    def switch_to(index, name):
        press(shell.centre('tab %d' % index), 1, name, lambda: shell.tabs()[1] == index)

    def open_game(count, name):
        hits = site.hits('/games/plain/')
        start = time.time()
        shell.launch(GAME)
        timed(name, lambda: shell.tabs()[:2] == (count, count - 1), start)
        wait_for('the game page', lambda: site.hits('/games/plain/') > hits, 45)
        report(name, time.time() - start)

    try:
        shell.wait_tabs(1, 0)
        stopped = shell.launch(GAME, 'zhangsan')
        shell.wait_tabs(2, 1)
        wait_for('automatic login', lambda: logins_of(site, 'zhangsan') == 1, 45)
        # With every host well: a game opens, and tabs switch.
        open_game(3, 'open a game, all hosts well')
        switch_to(1, 'tab switch, all hosts well')

        os.kill(stopped.pid, signal.SIGSTOP)
        stopped_at = time.time()
        marked = []  # when the tab was first reported hung

        def watch_mark():
            while not marked and time.time() < stopped_at + 60:
                if 1 in (shell.numbers('hung') or []):
                    marked.append(time.time())
                time.sleep(0.02)
        threading.Thread(target=watch_mark, daemon=True).start()
        try:
            open_game(4, 'open a game, one host stopped')
            assert measured['open a game, one host stopped'] <= measured['open a game, all hosts well'] + 2.0, measured
            # The tab of the stopped host and away again; the game opened just now loads meanwhile.
            switch_to(1, 'tab switch to the stopped host')
            switch_to(3, 'tab switch away from it')
            switch_to(1, 'tab switch back to it')
            for name in ('tab switch to the stopped host', 'tab switch away from it', 'tab switch back to it'):
                assert measured[name] <= SWITCH_LIMIT, (name, measured[name])

            # The toolbar's refresh drop-down over the hung tab, then the tab menu.
            bx, by, bw, bh = shell.numbers('button main 5')[-4:]
            press((bx + bw - 5, by + bh // 2), 1, 'refresh drop-down', lambda: shell.numbers('menu 启用自动刷新'))
            xdo(x, 'key', 'Escape')
            wait_for('the menu to close', lambda: not any(k.startswith('menu ') for k in shell.report))
            press(shell.centre('tab 1'), 3, 'tab menu', lambda: shell.numbers('menu 保护标签'))
            xdo(x, 'key', 'Escape')
            wait_for('the menu to close', lambda: not any(k.startswith('menu ') for k in shell.report))
            assert measured['refresh drop-down'] <= MENU_LIMIT and measured['tab menu'] <= MENU_LIMIT, measured

            # The tab marked some five seconds after the host stopped; its area shows the notice.
            wait_for('the tab marked hung', lambda: marked, 45)
            report('marked hung after the stop', marked[0] - stopped_at)
            wait_for('the hang notice', lambda: shell.numbers('hungwait'), 45)
            assert shell.numbers('hung') == [1], shell.numbers('hung')
            assert shell.numbers('shown') == [-1], 'the stopped host\'s socket is shown'
            screenshot(x, 'hang-notice.png')
        finally:
            os.kill(stopped.pid, signal.SIGCONT)
        # It answers again: the notice and the mark go by themselves.
        continued = time.time()
        wait_for('the notice to go', lambda: not shell.numbers('hungwait') and shell.numbers('hung') == [], 45)
        report('notice gone after SIGCONT', time.time() - continued)
        wait_for('the page shown again', lambda: shell.numbers('shown') == [1])

        # Stopped again: "重新开始" ends it and starts the game again in its tab, logged in.
        os.kill(stopped.pid, signal.SIGSTOP)
        wait_for('the hang notice again', lambda: shell.numbers('hungwait'), 45)
        hits = site.hits('/games/plain/')
        click(x, shell.centre('hungrestart'))
        wait_for('the stopped host to end', lambda: stopped.poll() is not None, 30)
        args = [shell.container, GAME, 'zhangsan']
        wait_for('a new tab host', lambda: processes_with([shell.exe] + args), 30)
        wait_for('the tab shown again', lambda: shell.numbers('shown') == [1] and not shell.numbers('hungwait'), 30)
        assert shell.tabs()[0] == 4, shell.tabs()
        wait_for('the game page again', lambda: site.hits('/games/plain/') > hits, 30)
        wait_for('automatic login again', lambda: logins_of(site, 'zhangsan') == 2, 30)
        screenshot(x, 'hang-restarted.png')

        # The new host stopped too, then the session ends: everything ends within a few seconds.
        [again] = processes_with([shell.exe] + args)
        os.kill(again, signal.SIGSTOP)
        others = [h for h in shell.hosts if h.poll() is None]
        terminated = time.time()
        shell.proc.send_signal(signal.SIGTERM)
        wait_for('the shell to end', lambda: shell.proc.poll() is not None, 30)
        wait_for('every tab host to end', lambda: not processes_with([shell.exe] + args) and
                 all(h.poll() is not None for h in others), 30)
        report('everything ended after SIGTERM', time.time() - terminated)
        assert measured['everything ended after SIGTERM'] <= 5.0, measured
    finally:
        shell.stop()


if __name__ == '__main__':
    run_cases({'hung': case_hung})
