#!/usr/bin/env python3
"""Demo home site of 星游坊 for development and end-to-end tests.

Serves the home-site pages, update.ini, the banner script, a plain catalogue and a handful of
demo games whose login pages cover the capture and fill cases. Loopback only.

    python3 server.py --port 0 [--frame-port 0] [--update-ini FILE] [--update-dir DIR]

Prints "PORT n" and "FRAMEPORT m" as its first two lines. The frame port serves the same site
on a second origin, so a page of the main port can embed a cross-origin login frame. SIGTERM
stops it. hostile.py serves /hostile/ and, after POST /api/banner?kind=hostile, the banner;
comforts.py serves /comfort/, a page for muting, zooming and pictures.

Sessions live in a cookie (XYFSID) per origin. /api/sessions shows every session with its
logged-in account and the log of logins; /api/hits?path=P counts the requests for one path,
/api/carried?text=T those whose decoded address or body held T; POST /api/reset forgets
everything. /keys is a page that posts every key pressed in it to /api/keys, where GET lists
them one a line. /slow never completes; /slow?hold=NAME completes after POST /api/release?name=NAME.

/update/NAME serves the file NAME of the update folder (--update-dir: a signed package and its
.minisig); /update/held/NAME sends the first half of a file that is no .minisig, then the rest
once POST /api/release?name=NAME has come. /games.xml?next=1 is the catalogue of the next
version, with one more demo game at its top level.
"""

import argparse
import html
import json
import os
import secrets
import signal
import sys
import threading
import time
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

import comforts
import hostile
import sessions

CATALOGUE_VERSION = "2026.12.1"
NEXT_CATALOGUE_VERSION = "2026.12.2"
NEXT_GAME = "新春福利"
CHECK_CODE = "8888"
COOKIE = "XYFSID"

# name -> (caption, title, check field name)
GAMES = {
    "plain": ("仙侠奇缘", "仙侠奇缘 - 普通登录", ""),
    "check": ("三国烽火", "三国烽火 - 验证码登录", "yzm"),
    "frame": ("江湖霸业", "江湖霸业 - 框架登录", ""),
    "script": ("星际远征", "星际远征 - 脚本登录", ""),
    "register": ("梦幻牧场", "梦幻牧场 - 注册帐号", ""),
    "popup": ("海岛探险", "海岛探险 - 新窗口", ""),
}

STYLE = """
body{margin:0;font-family:"Noto Sans CJK SC","WenQuanYi Micro Hei",sans-serif;background:#eef3f8;color:#223}
header{background:linear-gradient(#3a7bd5,#2b5fa8);color:#fff;padding:12px 24px}
header h1{margin:0;font-size:22px}
nav a{color:#dfe9ff;margin-right:16px;text-decoration:none}
main{max-width:760px;margin:20px auto;background:#fff;border-radius:8px;padding:20px 28px;
box-shadow:0 2px 6px rgba(0,0,0,.12)}
form p{margin:10px 0}
label{display:inline-block;width:90px}
input[type=text],input[type=password]{width:200px;padding:4px}
button,input[type=submit]{padding:5px 18px;background:#3a7bd5;color:#fff;border:0;border-radius:4px}
.who{background:#fff8d8;border:1px solid #e8d48a;padding:6px 10px;border-radius:4px}
.err{color:#c02020}
ul.games li{margin:6px 0}
"""


class SiteState:
    """Sessions and the login log, shared by both listening ports."""

    def __init__(self):
        self.lock = threading.Lock()
        self.reset()

    def reset(self):
        with self.lock:
            self.sessions = {}  # sid -> {"user": str|None, "origin": str}
            self.logins = []  # {"game", "user", "sid", "origin"}
            self.requests = []  # paths seen, newest last
            self.hits = {}  # path -> times served, for every path
            self.carried = []  # decoded address and body of every request, newest last
            self.released = set()  # names of held slow pages that may now complete
            self.keys = []  # what /keys saw: "focus" and the names of keys pressed
            self.banner_kind = ""  # "hostile": the banner script attacks the program

    def new_session(self, origin):
        sid = secrets.token_hex(8)
        with self.lock:
            self.sessions[sid] = {"user": None, "origin": origin}
        return sid

    def known(self, sid):
        with self.lock:
            return sid in self.sessions

    def user_of(self, sid):
        with self.lock:
            entry = self.sessions.get(sid)
            return entry["user"] if entry else None

    def log_in(self, sid, game, user, origin):
        with self.lock:
            self.sessions.setdefault(sid, {"user": None, "origin": origin})["user"] = user
            self.logins.append({"game": game, "user": user, "sid": sid, "origin": origin})

    def seen(self, path):
        with self.lock:
            self.requests.append(path)
            del self.requests[:-200]
            self.hits[path] = self.hits.get(path, 0) + 1
            if not path.startswith("/api/carried"):
                self.carried = self.carried[-1999:] + [urllib.parse.unquote_plus(path)]

    def carry(self, body):
        with self.lock:
            self.carried = self.carried[-1999:] + [body]

    def carried_count(self, text):
        with self.lock:
            return sum(text in t for t in self.carried)

    def hit_count(self, path):
        with self.lock:
            return self.hits.get(path, 0)

    def release(self, name):
        with self.lock:
            self.released.add(name)

    def is_released(self, name):
        with self.lock:
            return name in self.released

    def key_seen(self, key):
        with self.lock:
            self.keys.append(key)

    def keys_seen(self):
        with self.lock:
            return list(self.keys)

    def snapshot(self):
        with self.lock:
            return {
                "sessions": [dict(sid=k, **v) for k, v in self.sessions.items()],
                "logins": list(self.logins),
                "requests": list(self.requests),
            }


def page(title, body, who=None):
    esc = html.escape
    who_line = ""
    if who is not False:
        who_line = '<p class="who" id="who">当前登录：%s</p>' % (esc(who) if who else "（未登录）")
    return (
        "<!DOCTYPE html><html lang=\"zh-CN\"><head><meta charset=\"utf-8\">"
        "<title>%s</title><style>%s</style></head><body>"
        "<header><h1>星游坊演示站</h1><nav><a href=\"/\">首页</a><a href=\"/?cid=1\">游戏列表</a>"
        "<a href=\"/bbs/\">论坛</a><a href=\"/help\">帮助</a><a href=\"/about\">关于</a></nav></header>"
        "<main>%s%s</main></body></html>" % (esc(title), STYLE, who_line, body)
    )


def login_form(action, extra="", submit='<input type="submit" id="submit" value="登录">'):
    return (
        '<form id="login" method="post" action="%s">'
        '<p><label for="user">帐号：</label><input type="text" id="user" name="user"></p>'
        '<p><label for="pass">密码：</label><input type="password" id="pass" name="pass"></p>'
        "%s<p>%s</p></form>" % (action, extra, submit)
    )


class Handler(BaseHTTPRequestHandler):
    server_version = "XyfDemo/1.0"
    protocol_version = "HTTP/1.1"

    # Set on the class by main(): shared state and the two ports.
    state = None
    port = 0
    frame_port = 0
    update_ini_path = None
    update_dir = None

    def log_message(self, fmt, *args):  # keep test output clean
        pass

    # --- plumbing -------------------------------------------------------------------------

    @property
    def origin(self):
        return "http://127.0.0.1:%d" % self.server.server_address[1]

    def base(self, port=None):
        return "http://127.0.0.1:%d/" % (port or self.port)

    def session(self):
        """The request's session id, and a Set-Cookie value when a new one was made."""
        raw = self.headers.get("Cookie", "")
        for part in raw.split(";"):
            name, _, value = part.strip().partition("=")
            if name == COOKIE and self.state.known(value):
                return value, None
        sid = self.state.new_session(self.origin)
        return sid, "%s=%s; Path=/; HttpOnly; SameSite=Lax" % (COOKIE, sid)

    def send(self, status, body, ctype="text/html; charset=utf-8", cookie=None, headers=()):
        data = body.encode("utf-8") if isinstance(body, str) else body
        self.send_response(status)
        self.send_header("Content-Type", ctype)
        self.send_header("Content-Length", str(len(data)))
        self.send_header("Cache-Control", "no-store")
        if cookie:
            self.send_header("Set-Cookie", cookie)
        for name, value in headers:
            self.send_header(name, value)
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(data)

    def redirect(self, location, cookie=None):
        self.send(303, "", cookie=cookie, headers=[("Location", location)])

    def form_data(self):
        length = int(self.headers.get("Content-Length") or 0)
        raw = self.rfile.read(length).decode("utf-8", "replace") if length else ""
        self.state.carry(urllib.parse.unquote_plus(raw))
        if self.headers.get("Content-Type", "").startswith("application/json"):
            try:
                data = json.loads(raw or "{}")
                return {k: str(v) for k, v in data.items()} if isinstance(data, dict) else {}
            except ValueError:
                return {}
        return {k: v[0] for k, v in urllib.parse.parse_qs(raw, keep_blank_values=True).items()}

    # --- routes ---------------------------------------------------------------------------

    def do_HEAD(self):
        self.do_GET()

    def do_GET(self):
        url = urllib.parse.urlsplit(self.path)
        path, query = url.path, urllib.parse.parse_qs(url.query)
        self.state.seen(self.path)
        sid, cookie = self.session() if path.startswith("/games/") else (None, None)
        routes = {
            "/": self.home,
            "/about": self.about,
            "/bbs/": self.bbs,
            "/help": self.help_page,
            "/update.ini": self.update_ini,
            "/475x36.js": self.banner,
            "/games.xml": self.catalogue,
            "/api/sessions": self.api_sessions,
            "/api/logins.txt": self.api_logins_text,
            "/api/hits": self.api_hits,
            "/api/carried": lambda sid, cookie, query: self.send(
                200, str(self.state.carried_count(query.get("text", [""])[0])), "text/plain"),
            "/slow": self.slow,
            "/keys": self.keys_page,
            "/api/keys": self.api_keys,
            "/files/data.bin": self.binary,
            "/files/pixel.gif": self.pixel,
        }
        if path in routes:
            return routes[path](sid, cookie, query)
        if sessions.get(self, path, query): return  # noqa: E701 (the session game, sessions.py)
        answer = hostile.get(path, query) or comforts.get(path, query)
        if answer:
            return self.send(answer[0], answer[1], answer[2])
        if path.startswith("/update/"):
            name = path[len("/update/"):]
            held = name.startswith("held/")
            if held:
                name = name[len("held/"):]
            return self.update_file(name, held and not name.endswith(".minisig"))
        parts = path.strip("/").split("/")
        if len(parts) >= 2 and parts[0] == "games" and parts[1] in GAMES:
            return self.game_get(parts[1], "/".join(parts[2:]), sid, cookie, query)
        self.send(404, page("页面不存在", "<p>找不到页面：%s</p>" % html.escape(path), who=False),
                  cookie=cookie)

    def do_POST(self):
        url = urllib.parse.urlsplit(self.path)
        self.state.seen(self.path)
        sid, cookie = self.session() if url.path.startswith("/games/") else (None, None)
        if url.path == "/api/reset":
            self.form_data()
            self.state.reset()
            return self.send(200, '{"ok":true}', "application/json")
        if sessions.post(self, url.path, urllib.parse.parse_qs(url.query)): return  # noqa: E701
        if url.path == "/api/keys":
            self.form_data()
            self.state.key_seen(urllib.parse.parse_qs(url.query).get("key", [""])[0])
            return self.send(200, '{"ok":true}', "application/json")
        if url.path == "/api/banner":
            self.form_data()
            self.state.banner_kind = urllib.parse.parse_qs(url.query).get("kind", [""])[0]
            return self.send(200, '{"ok":true}', "application/json")
        target = hostile.post_redirect(url.path, urllib.parse.parse_qs(url.query))
        if target:
            self.form_data()
            return self.redirect(target)
        if url.path == "/api/release":
            self.form_data()
            self.state.release(urllib.parse.parse_qs(url.query).get("name", [""])[0])
            return self.send(200, '{"ok":true}', "application/json")
        parts = url.path.strip("/").split("/")
        if len(parts) >= 3 and parts[0] == "games" and parts[1] in GAMES:
            return self.game_post(parts[1], "/".join(parts[2:]), sid, cookie)
        self.send(404, "not found", "text/plain", cookie=cookie)

    def home(self, sid, cookie, query):
        if query.get("cid") == ["1"]:
            items = "".join(
                '<li><a href="/games/%s/">%s</a></li>' % (name, html.escape(g[0]))
                for name, g in GAMES.items())
            body = "<h2>全部游戏</h2><ul class=\"games\">%s</ul>" % items
            return self.send(200, page("星游坊 - 游戏列表", body, who=False), cookie=cookie)
        body = ("<h2>欢迎来到星游坊</h2><p>精选网页游戏，一个帐号一个窗口，多开更轻松。</p>"
                '<p><a href="/?cid=1">查看全部游戏</a></p>')
        self.send(200, page("星游坊 - 首页", body, who=False), cookie=cookie)

    def about(self, sid, cookie, query):
        self.send(200, page("关于星游坊", "<h2>关于我们</h2><p>星游坊游戏大厅演示站点。</p>", who=False),
                  cookie=cookie)

    def bbs(self, sid, cookie, query):
        body = "<h2>玩家论坛</h2><ul><li>新手攻略汇总</li><li>版本更新公告</li></ul>"
        self.send(200, page("星游坊论坛", body, who=False), cookie=cookie)

    def help_page(self, sid, cookie, query):
        body = "<h2>帮助中心</h2><p>双击左侧游戏即可开始游戏；登录后可保存帐号。</p>"
        self.send(200, page("星游坊帮助", body, who=False), cookie=cookie)

    def update_ini(self, sid, cookie, query):
        if self.update_ini_path:
            try:
                with open(self.update_ini_path, "rb") as f:
                    return self.send(200, f.read(), "text/plain; charset=utf-8")
            except OSError:
                return self.send(404, "no update.ini", "text/plain")
        text = ("[Game]\r\nVersion=%s\r\nDownload=%sgames.xml\r\n[Main]\r\nVersion=0\r\n"
                "Download=%sfiles/data.bin\r\n" % (CATALOGUE_VERSION, self.base(), self.base()))
        self.send(200, text, "text/plain; charset=utf-8")

    def update_file(self, name, held):
        if not self.update_dir or "/" in name or name.startswith("."):
            return self.send(404, "no such file", "text/plain")
        try:
            with open(os.path.join(self.update_dir, name), "rb") as f:
                data = f.read()
        except OSError:
            return self.send(404, "no such file", "text/plain")
        if not held:
            return self.send(200, data, "application/octet-stream")
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        self.send_header("Content-Length", str(len(data)))
        self.send_header("Cache-Control", "no-store")
        self.end_headers()
        half = len(data) // 2
        try:
            self.wfile.write(data[:half])
            self.wfile.flush()
            while not self.state.is_released(name) and not self.server.stopping.is_set():
                time.sleep(0.1)
            self.wfile.write(data[half:])
            self.wfile.flush()
        except (ConnectionError, TimeoutError):
            pass  # the client gave up the download

    def banner(self, sid, cookie, query):
        # A 475 x 36 blue strip: the offer opens in a new window, "详情" at its right end in the
        # same one (the banner turns both into tabs).
        base = self.base()
        script = ('document.write(\'<div style="position:relative;width:475px;height:36px;'
                  'line-height:36px;background:#2b5fa8;font-size:15px">'
                  '<a href="%s?ad=475x36" target="_blank" style="display:block;color:#fff;'
                  'text-align:center;text-decoration:none">星游坊 — 新服火爆开启，登录即送礼包！</a>'
                  '<a href="%sabout?ad=475x36" style="position:absolute;top:0;right:8px;'
                  'color:#dfe9ff">详情</a></div>\');\n' % (base, base))
        if self.state.banner_kind == "hostile":
            script += hostile.banner_script(base)
        self.send(200, script, "application/javascript; charset=utf-8")

    def catalogue(self, sid, cookie, query):
        esc = lambda s: html.escape(s, quote=True)
        nxt = query.get("next") == ["1"]
        games = []
        for name, (caption, _, check) in GAMES.items():
            attrs = 'caption="%s" url="%s"' % (esc(caption), esc(self.base() + "games/%s/" % name))
            if check:
                attrs += ' check="%s"' % esc(check)
            attrs += ' infoUrl="%s" bbsUrl="%s"' % (
                esc(self.base() + "games/%s/info" % name), esc(self.base() + "bbs/"))
            games.append("    <game %s/>\n" % attrs)
        xml = ('<?xml version="1.0" encoding="UTF-8"?>\n<games version="%s">\n'
               '  <folder caption="演示游戏">\n%s  </folder>\n'
               '  <folder caption="站点页面">\n'
               '    <game caption="星游坊首页" location="%s"/>\n  </folder>\n%s</games>\n'
               % (NEXT_CATALOGUE_VERSION if nxt else CATALOGUE_VERSION, "".join(games), esc(self.base()),
                  '  <game caption="%s" url="%s"/>\n' % (esc(NEXT_GAME), esc(self.base() + "games/plain/"))
                  if nxt else ""))
        self.send(200, xml, "application/xml; charset=utf-8")

    def api_sessions(self, sid, cookie, query):
        self.send(200, json.dumps(self.state.snapshot(), ensure_ascii=False),
                  "application/json; charset=utf-8")

    def api_logins_text(self, sid, cookie, query):
        # One login a line: game, user, session; for clients without a JSON parser.
        lines = ["%s\t%s\t%s\n" % (e["game"], e["user"], e["sid"]) for e in self.state.snapshot()["logins"]]
        self.send(200, "".join(lines), "text/plain; charset=utf-8")

    def api_hits(self, sid, cookie, query):
        # How often one path (with its query) was served, however many requests came since.
        self.send(200, str(self.state.hit_count(query.get("path", [""])[0])), "text/plain")

    def slow(self, sid, cookie, query):
        # A page head, then a byte every half second until the client goes away; with
        # ?hold=NAME the page completes once POST /api/release?name=NAME has come.
        hold = query.get("hold", [None])[0]
        self.send_response(200)
        self.send_header("Content-Type", "text/html; charset=utf-8")
        self.send_header("Cache-Control", "no-store")
        self.send_header("Connection", "close")
        self.end_headers()
        # A link that fills the page's width, so a pointer anywhere over it shows its address.
        body = ('<p>页面加载中……</p><p><a id="link" href="/about" style="display:block;height:240px;'
                'background:#dde8f6">关于星游坊</a></p>')
        head = page("慢速页面", body, who=False).replace("</main></body></html>", "")
        try:
            self.wfile.write(head.encode("utf-8"))
            self.wfile.flush()
            while not self.server.stopping.is_set():
                if hold is not None and self.state.is_released(hold):
                    self.wfile.write(b"</main></body></html>")
                    self.wfile.flush()
                    break
                time.sleep(0.5)
                self.wfile.write(b" ")
                self.wfile.flush()
        except OSError:
            pass
        self.close_connection = True

    def keys_page(self, sid, cookie, query):
        # Every keydown that reaches the page, and the page getting the keyboard.
        body = ('<h2>按键测试</h2><p id="last">（无按键）</p>'
                "<script>function tell(k){fetch('/api/keys?key='+encodeURIComponent(k),{method:'POST'});}"
                "window.addEventListener('focus',function(){tell('focus');});"
                "document.addEventListener('keydown',function(e){"
                "document.getElementById('last').textContent=e.key;tell(e.key);});</script>")
        self.send(200, page("按键测试", body, who=False))

    def api_keys(self, sid, cookie, query):
        self.send(200, "".join(k + "\n" for k in self.state.keys_seen()), "text/plain; charset=utf-8")

    def binary(self, sid, cookie, query):
        self.send(200, bytes(range(256)) * 16, "application/octet-stream",
                  headers=[("Content-Disposition", 'attachment; filename="data.bin"')])

    def pixel(self, sid, cookie, query):
        gif = (b"GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00!\xf9\x04\x01\x00"
               b"\x00\x00\x00,\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02D\x01\x00;")
        self.send(200, gif, "image/gif")

    # --- demo games -------------------------------------------------------------------------

    def game_get(self, game, sub, sid, cookie, query):
        caption, title, check = GAMES[game]
        user = self.state.user_of(sid)
        full_title = "%s - 当前登录：%s" % (title, user) if user else title
        err = '<p class="err">%s</p>' % html.escape(query["err"][0]) if "err" in query else ""
        if sub == "info":
            return self.send(200, page(caption + " 游戏资讯", "<p>%s 最新资讯。</p>" % caption, who=False),
                             cookie=cookie)
        if game == "plain":
            body = ('<p>搜索：<input type="text" id="search" name="q" form="searchform"></p>'
                    '<form id="searchform" action="/?cid=1"></form>'
                    "<h2>%s</h2>%s%s" % (caption, err, login_form("/games/plain/login")))
        elif game == "check":
            extra = ('<p><label for="yzm">验证码：</label><input type="text" id="yzm" name="yzm" size="6">'
                     ' <b style="letter-spacing:4px;background:#ddd;padding:2px 6px">%s</b></p>'
                     % CHECK_CODE)
            body = "<h2>%s</h2>%s%s" % (caption, err, login_form("/games/check/login", extra))
        elif game == "frame":
            if sub == "inner":
                return self.frame_inner(sid, cookie, query)
            src = "http://127.0.0.1:%d/games/frame/inner" % self.frame_port
            body = ("<h2>%s</h2><p>登录框来自另一个站点：</p>"
                    '<iframe id="loginframe" src="%s" style="width:420px;height:220px;border:1px solid #99a">'
                    "</iframe>" % (caption, src))
        elif game == "script":
            body = ("<h2>%s</h2>%s" % (caption, err) +
                    login_form("", submit='<button type="button" id="submit" onclick="doLogin()">登录</button>')
                    .replace('method="post" action=""', 'onsubmit="return false"') +
                    "<script>function doLogin(){var f=document.getElementById('login');"
                    "fetch('/games/script/login',{method:'POST',headers:{'Content-Type':'application/json'},"
                    "body:JSON.stringify({user:f.user.value,pass:f.pass.value})})"
                    ".then(function(r){return r.json();}).then(function(j){"
                    "location.href=j.ok?'/games/script/':'/games/script/?err='+encodeURIComponent(j.error);});}"
                    "</script>")
        elif game == "register":
            body = ("<h2>%s</h2>%s" % (caption, err) +
                    '<form id="reg" method="post" action="/games/register/signup">'
                    '<p><label for="user">帐号：</label><input type="text" id="user" name="user"></p>'
                    '<p><label for="pass">密码：</label><input type="password" id="pass" name="pass"></p>'
                    '<p><label for="pass2">确认密码：</label><input type="password" id="pass2" name="pass2"></p>'
                    '<p><input type="submit" id="submit" value="注册"></p></form>')
        else:  # popup
            body = ("<h2>%s</h2>"
                    '<p><a id="newwin" href="/games/plain/" target="_blank">在新窗口打开登录页</a></p>'
                    '<p><button id="open" onclick="window.open(\'/games/plain/\')">弹出新窗口</button></p>'
                    '<p><iframe id="odd" src="/files/pixel.gif" style="width:20px;height:20px"></iframe></p>'
                    % caption)
        self.send(200, page(full_title, body, who=user), cookie=cookie)

    def frame_inner(self, sid, cookie, query):
        user = self.state.user_of(sid)
        if user:
            body = '<p class="who" id="who">当前登录：%s</p>' % html.escape(user)
        else:
            # The embedding page may ask this frame to log in (the demo's remote login button).
            body = login_form("/games/frame/login") + (
                "<script>window.addEventListener('message',function(e){var d=e.data||{};"
                "if(d.action!=='login')return;document.getElementById('user').value=d.user;"
                "document.getElementById('pass').value=d.pass;"
                "document.getElementById('submit').click();});</script>")
        doc = ('<!DOCTYPE html><html><head><meta charset="utf-8"><title>登录框</title>'
               "<style>%s</style></head><body style=\"padding:8px\">%s</body></html>" % (STYLE, body))
        self.send(200, doc, cookie=cookie)

    def game_post(self, game, sub, sid, cookie):
        data = self.form_data()
        user, password = data.get("user", "").strip(), data.get("pass", "")
        back = "/games/%s/" % game
        error = ""
        if sub == "login" or sub == "signup":
            if not user or not password:
                error = "帐号和密码不能为空"
            elif game == "check" and data.get("yzm", "") != CHECK_CODE:
                error = "验证码错误"
            elif sub == "signup" and data.get("pass2", "") != password:
                error = "两次输入的密码不一致"
        else:
            return self.send(404, "not found", "text/plain", cookie=cookie)
        if not error:
            self.state.log_in(sid, game, user, self.origin)
        if game == "script":
            reply = {"ok": not error, "error": error}
            return self.send(200, json.dumps(reply, ensure_ascii=False), "application/json; charset=utf-8",
                             cookie=cookie)
        if game == "frame":
            target = "/games/frame/inner"
        else:
            target = back
        if error:
            target += "?err=" + urllib.parse.quote(error)
        self.redirect(target, cookie=cookie)


class Server(ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = True

    def __init__(self, port, stopping):
        super().__init__(("127.0.0.1", port), Handler)
        self.stopping = stopping

    def handle_error(self, request, client_address):
        # Browsers drop connections they no longer need; that is not an error of the site.
        if not isinstance(sys.exc_info()[1], (ConnectionError, TimeoutError)):
            super().handle_error(request, client_address)


def main(argv=None):
    parser = argparse.ArgumentParser(description="星游坊 demo home site (loopback only)")
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--frame-port", type=int, default=0)
    parser.add_argument("--update-ini", default=None, help="serve this file as update.ini")
    parser.add_argument("--update-dir", default=None, help="serve this folder's files under /update/")
    args = parser.parse_args(argv)

    stopping = threading.Event()
    main_server = Server(args.port, stopping)
    frame_server = Server(args.frame_port, stopping)
    Handler.state = SiteState()
    Handler.port = main_server.server_address[1]
    Handler.frame_port = frame_server.server_address[1]
    Handler.update_ini_path = args.update_ini
    Handler.update_dir = args.update_dir

    def stop(*_):
        stopping.set()
        threading.Thread(target=main_server.shutdown, daemon=True).start()
        threading.Thread(target=frame_server.shutdown, daemon=True).start()

    signal.signal(signal.SIGTERM, stop)
    signal.signal(signal.SIGINT, stop)
    threading.Thread(target=frame_server.serve_forever, daemon=True).start()
    print("PORT %d" % Handler.port, flush=True)
    print("FRAMEPORT %d" % Handler.frame_port, flush=True)
    main_server.serve_forever()
    frame_server.server_close()
    main_server.server_close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
