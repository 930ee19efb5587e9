#!/usr/bin/env python3
"""Account sessions end to end against the demo site's game whose session can end
(tools/demosite/sessions.py):

  keep     "保持登录": the side bar's launch gives the account's tab host its own data folder
           (0700, named without the user); after a restart of the program the game is logged
           in without a fill (the site sees no new login); a second tab of the account at once
           gets an empty session and logs in; unticking the box on the account page removes
           the folder
  fresh    without it every launch logs in afresh; a proxy without its kind is refused on the
           account page with a message; deleting an account removes its folder
  relogin  the site ends the session: the tab logs in again by itself; an account whose stored
           password is wrong tries once and the status bar says "自动登录失败，请手动登录"
  proxy    a loopback proxy started here sees every request of the account's tab and none of
           another account's; the site sees the account's user agent; a proxy that refuses
           connections leaves the tab with the page's error and its host running

usage: shell_e2e_sessions.py XINGYOUFANG DEMOSITE_SERVER OUTPUT_FOLDER CASE
"""

import json
import os
import shutil
import socket
import stat
import subprocess
import threading
import time
import urllib.parse
import urllib.request
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

from shell_harness import (OUT, Shell, click, dialog_button, find_window, focus, run_cases, screenshot,
                           skin_metrics, wait_for, window_gone, xdo, account_menu_item, grab)

FOLDER, CAPTION = '会话演示', '剑舞长歌'
LOCATION = FOLDER + '\\' + CAPTION + '\\'
FAILED = '自动登录失败，请手动登录'
AGENT = 'XYF-Session-Test/1.0 (X11; Linux)'
SESSION_ID = '0123456789abcdef0123456789abcdef'


def site_log(site):
    return json.loads(site.get('api/sessions/log'))


def logins_of(site, user):
    return [l for l in site_log(site)['logins'] if l['user'] == user]


def seen_logged_in(site, user, since=0):
    """Requests of the play page's session check made while `user` was logged in."""
    return [a for a in site_log(site)['agents'][since:] if a['user'] == user and a['path'] == '/sessions/game/alive']


class Program(Shell):
    """The shell with the session game in a folder of its own and the given accounts."""

    def __init__(self, x, site, name, accounts, keep_folder=False):
        self.saved = accounts
        folder = os.path.join(OUT, name)
        if keep_folder:  # a restart: the profile and its data folders from the run before
            kept = folder + '-kept'
            shutil.rmtree(kept, ignore_errors=True)
            os.makedirs(kept)
            for entry in ('defaultuser.dat', 'defaultuser.sessions'):
                if os.path.exists(os.path.join(folder, entry)):
                    (shutil.copytree if os.path.isdir(os.path.join(folder, entry)) else shutil.copy2)(
                        os.path.join(folder, entry), os.path.join(kept, entry))
            self.kept = kept
        else:
            self.kept = None
        super().__init__(x, site, folder, (0, 0, 900, 650))

    def prepare(self):
        games = os.path.join(self.folder, 'games.xml')
        text = self.site.get('games.xml').decode('utf-8').replace(
            '</games>', '  <folder caption="%s">\n    <game caption="%s" url="%ssessions/game/"/>\n  </folder>\n</games>'
            % (FOLDER, CAPTION, self.site.base))
        with open(games, 'w', encoding='utf-8') as f:
            f.write(text)
        subprocess.run([self.exe, 'Encrypt', games], check=True)
        if self.kept:
            for entry in os.listdir(self.kept):
                src = os.path.join(self.kept, entry)
                (shutil.copytree if os.path.isdir(src) else shutil.copy2)(src, os.path.join(self.folder, entry))
        elif self.saved:
            self.store_accounts(self.saved)

    def row(self, caption):
        for key, parts in self.report.items():
            if key.startswith('siderow ') and ' '.join(parts[8:]) == caption:
                return [int(p) for p in parts[:8]]
        return None

    def double_click_game(self):
        folder = wait_for('the folder row', lambda: self.row(FOLDER))
        if folder[5] == 0:  # closed
            click(self.x, (folder[0] + 60, folder[1] + folder[3] // 2))
        game = wait_for('the game row', lambda: self.row(CAPTION))
        xdo(self.x, 'mousemove', '--sync', game[0] + 60, game[1] + game[3] // 2)
        xdo(self.x, 'click', '--repeat', '2', '--delay', '80', '1')

    def sessions_folder(self):
        return os.path.join(self.folder, 'defaultuser.sessions')


def account(user, password, **extra):
    def make(site):
        a = {'caption': user, 'location': LOCATION, 'user': user, 'pass': password,
             'origin': site.base.rstrip('/')}
        a.update(extra)
        return a
    return make


def mode(path):
    return stat.S_IMODE(os.lstat(path).st_mode)


def open_row(x, user_row):
    """The account page in the options dialog; the row `user_row` (0 or 1) opened; the list's origin."""
    th, b = skin_metrics()
    left, top, _, _ = find_window(x, '游戏大厅设置')
    view = (left + b + 128 + 16, top + th + 8 + 80 + 24)
    wait_for('the first row', lambda: any(max(d) < 100 for d in zip(*[iter(grab(x, (view[0] + 12, view[1] + 8, 200, 20)))] * 3)))
    click(x, (view[0] + 60, view[1] + 18 + 24 * user_row))
    time.sleep(0.8)
    return view


def case_keep(x, site):
    accounts = [account('zhangsan', 'pw-z', keeplogin='1', session=SESSION_ID)(site)]
    shell = Program(x, site, 'prog-keep', accounts)
    data = None
    try:
        shell.wait_tabs(1, 0)
        shell.double_click_game()
        shell.wait_tabs(2)
        wait_for('the first login', lambda: logins_of(site, 'zhangsan'))
        wait_for('the play page', lambda: seen_logged_in(site, 'zhangsan'))
        data = os.path.join(shell.sessions_folder(), SESSION_ID)
        assert os.path.isdir(data), os.listdir(shell.folder)
        assert mode(shell.sessions_folder()) == 0o700 and mode(data) == 0o700, (oct(mode(data)))
        assert 'zhangsan' not in ''.join(os.listdir(shell.sessions_folder()))
        wait_for('the cookie store', lambda: os.path.exists(os.path.join(data, 'data', 'cookies.sqlite')))
        time.sleep(1.0)
        screenshot(x, 'keep-first.png')
    finally:
        shell.stop()

    # A restart: the game is logged in from the kept cookies, without a new login.
    mark = len(site_log(site)['agents'])
    shell = Program(x, site, 'prog-keep', None, keep_folder=True)
    try:
        shell.wait_tabs(1, 0)
        shell.double_click_game()
        shell.wait_tabs(2)
        wait_for('the play page after the restart', lambda: seen_logged_in(site, 'zhangsan', mark), 60)
        time.sleep(1.5)
        assert len(logins_of(site, 'zhangsan')) == 1, logins_of(site, 'zhangsan')
        assert site.carried('pw-z') == 1, 'the password went out again'
        screenshot(x, 'keep-restarted.png')

        # A second tab of the account at once runs in an empty session: it logs in by itself.
        shell.double_click_game()
        shell.wait_tabs(3)
        wait_for('the second tab\'s own login', lambda: len(logins_of(site, 'zhangsan')) == 2, 60)

        # Unticked on the account page and saved: the folder goes.
        account_menu_item(x, shell, '管理帐号数据')
        view = open_row(x, 0)
        click(x, (view[0] + 14, view[1] + 166))  # "保持登录", the line below the links
        time.sleep(0.3)
        screenshot(x, 'keep-unticked.png')
        click(x, (view[0] + 82, view[1] + 142))  # 保存
        data = os.path.join(shell.sessions_folder(), SESSION_ID)
        wait_for('the folder removed', lambda: not os.path.exists(data), 30)
        wait_for('the setting saved', lambda: 'keeplogin' not in shell.accounts()[0], 30, lambda: shell.accounts())
        assert 'session' not in shell.accounts()[0]
        click(x, dialog_button(x, '游戏大厅设置', 1))
        window_gone(x, '游戏大厅设置')
    finally:
        shell.stop()


def case_fresh(x, site):
    """Without "保持登录" every launch starts an empty session: a new login each time; a second
    account that keeps its login loses its folder with the account."""
    other_id = 'fedcba9876543210fedcba9876543210'
    accounts = [account('lisi', 'pw-l')(site), account('wangwu', 'pw-w', keeplogin='1', session=other_id)(site)]
    for run in (1, 2):
        shell = Program(x, site, 'prog-fresh', accounts if run == 1 else None, keep_folder=run == 2)
        try:
            shell.wait_tabs(1, 0)
            shell.launch(LOCATION, 'lisi')
            shell.wait_tabs(2)
            wait_for('login %d' % run, lambda: len(logins_of(site, 'lisi')) == run, 60)
            assert not os.path.exists(os.path.join(shell.sessions_folder(), 'lisi'))
            if run == 1:
                continue
            # The other account's folder, then the account deleted on the account page.
            folder = os.path.join(shell.sessions_folder(), other_id)
            os.makedirs(folder, mode=0o700)
            open(os.path.join(folder, 'cookies'), 'w').close()
            account_menu_item(x, shell, '管理帐号数据')
            view = open_row(x, 1)
            click(x, (view[0] + 30, view[1] + 24 + 24 + 4 + 96 + 12))  # 删除
            find_window(x, '提示')
            click(x, dialog_button(x, '提示', 0))  # 是
            wait_for('the folder removed with the account', lambda: not os.path.exists(folder), 30)
            assert [a['user'] for a in shell.accounts()] == ['lisi'], shell.accounts()

            # A proxy without its kind is refused on save, saying what is wrong.
            view = open_row(x, 0)
            # The proxy box lies below the list's visible part: the keep box (ticked and unticked
            # again, which leaves the focus there), then two tabs.
            for _ in range(2):
                click(x, (view[0] + 14, view[1] + 166))
                time.sleep(0.4)
            xdo(x, 'key', '--delay', 200, 'Tab', 'Tab')
            time.sleep(0.3)
            xdo(x, 'type', '--delay', 30, '127.0.0.1:8080')
            time.sleep(0.3)
            screenshot(x, 'proxy-typed.png')
            click(x, (view[0] + 82, view[1] + 142 - 16))  # 保存, with the list scrolled to the box
            find_window(x, '提示')
            screenshot(x, 'proxy-refused.png')
            focus(x, '提示')
            xdo(x, 'key', 'Return')  # 确定, the box's focused button
            window_gone(x, '提示')
            assert 'proxy' not in shell.accounts()[0], shell.accounts()
            click(x, dialog_button(x, '游戏大厅设置', 1))
            window_gone(x, '游戏大厅设置')
        finally:
            shell.stop()


def case_relogin(x, site):
    accounts = [account('zhangsan', 'pw-z')(site), account('lisi', 'wrong-pw')(site)]
    shell = Program(x, site, 'prog-relogin', accounts)
    try:
        shell.wait_tabs(1, 0)
        shell.launch(LOCATION, 'zhangsan')
        shell.wait_tabs(2)
        wait_for('the first login', lambda: logins_of(site, 'zhangsan'))
        first = time.time()
        wait_for('the play page', lambda: seen_logged_in(site, 'zhangsan'))
        time.sleep(max(0.0, 16.5 - (time.time() - first)))  # past the 15 s after our own submit
        site.post('api/sessions/end?user=zhangsan')
        wait_for('the login again', lambda: len(logins_of(site, 'zhangsan')) == 2, 30)
        mark = len(site_log(site)['agents'])
        wait_for('the play page again', lambda: seen_logged_in(site, 'zhangsan', mark))
        assert FAILED not in shell.status(), shell.status()
        screenshot(x, 'relogged.png')

        # A wrong stored password: one try, then the word on the status bar.
        shell.launch(LOCATION, 'lisi')
        shell.wait_tabs(3, 2)
        wait_for('the failure on the status bar', lambda: FAILED in shell.status(), 45, shell.status)
        screenshot(x, 'relogin-failed.png')
        time.sleep(3.0)
        assert site.carried('wrong-pw') == 1, site.carried('wrong-pw')
        assert not logins_of(site, 'lisi')
    finally:
        shell.stop()


class Proxy(ThreadingHTTPServer):
    """A loopback HTTP proxy: forwards plain requests and notes each (path, user agent)."""
    daemon_threads = True

    def __init__(self):
        self.seen, self.lock = [], threading.Lock()
        super().__init__(('127.0.0.1', 0), ProxyHandler)
        threading.Thread(target=self.serve_forever, daemon=True).start()


class ProxyHandler(BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def forward(self):
        url = urllib.parse.urlsplit(self.path)
        with self.server.lock:
            self.server.seen.append((url.path, self.headers.get('User-Agent', '')))
        length = int(self.headers.get('Content-Length') or 0)
        body = self.rfile.read(length) if length else None
        headers = {k: v for k, v in self.headers.items() if k.lower() not in ('proxy-connection', 'connection')}
        request = urllib.request.Request(self.path, data=body, headers=headers, method=self.command)
        opener = urllib.request.build_opener(urllib.request.ProxyHandler({}), NoRedirect)
        try:
            reply = opener.open(request, timeout=10)
            status, rheaders, data = reply.status, reply.headers, reply.read()
        except urllib.error.HTTPError as e:
            status, rheaders, data = e.code, e.headers, e.read()
        self.send_response(status)
        for k, v in rheaders.items():
            if k.lower() not in ('connection', 'transfer-encoding', 'content-length'):
                self.send_header(k, v)
        self.send_header('Content-Length', str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    do_GET = do_POST = do_HEAD = forward


class NoRedirect(urllib.request.HTTPRedirectHandler):
    def redirect_request(self, *args):
        return None


def case_proxy(x, site):
    proxy = Proxy()
    address = 'http://127.0.0.1:%d' % proxy.server_address[1]
    closed = socket.socket()
    closed.bind(('127.0.0.1', 0))
    dead = 'http://127.0.0.1:%d' % closed.getsockname()[1]  # bound, never listening: refused
    accounts = [account('zhangsan', 'pw-z', proxy=address, agent=AGENT)(site), account('lisi', 'pw-l')(site),
                account('wangwu', 'pw-w', proxy=dead)(site)]
    shell = Program(x, site, 'prog-proxy', accounts)
    try:
        shell.wait_tabs(1, 0)
        shell.launch(LOCATION, 'zhangsan')
        shell.wait_tabs(2)
        wait_for('the proxied login', lambda: logins_of(site, 'zhangsan'), 60)
        wait_for('the play page', lambda: seen_logged_in(site, 'zhangsan'))
        shell.launch(LOCATION, 'lisi')
        shell.wait_tabs(3)
        wait_for('the other login', lambda: logins_of(site, 'lisi'), 60)
        wait_for('the other play page', lambda: seen_logged_in(site, 'lisi'))
        time.sleep(1.0)
        screenshot(x, 'proxy.png')

        assert logins_of(site, 'zhangsan')[0]['agent'] == AGENT, logins_of(site, 'zhangsan')
        assert logins_of(site, 'lisi')[0]['agent'] != AGENT
        with proxy.lock:
            through = list(proxy.seen)
        # Every request of the account's tab went through the proxy, none of the other's.
        site_seen = [(a['path'], a['agent']) for a in site_log(site)['agents'] if a['path'].startswith('/sessions/')]
        mine = [s for s in site_seen if s[1] == AGENT]
        assert mine and all(s[1] == AGENT for s in through), through
        for path in set(p for p, _ in mine):
            assert sum(1 for p, _ in through if p == path) >= sum(1 for p, _ in mine if p == path), path
        assert any(p == '/sessions/game/login' for p, _ in through), through

        # A proxy nobody answers on: the page's own error, the tab and its host stay.
        shell.launch(LOCATION, 'wangwu')
        shell.wait_tabs(4, 3)
        time.sleep(4.0)
        screenshot(x, 'proxy-unreachable.png')
        assert shell.hosts[-1].poll() is None, 'the host ended'
        assert shell.tabs()[0] == 4 and not logins_of(site, 'wangwu')
    finally:
        shell.stop()
        proxy.shutdown()
        closed.close()


if __name__ == '__main__':
    run_cases({'keep': case_keep, 'fresh': case_fresh, 'relogin': case_relogin, 'proxy': case_proxy})
