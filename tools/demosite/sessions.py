"""A demo game whose session can end, for the account-session tests of the demo site.

    /sessions/game/         the login form; once logged in, the play page, which asks
                            /sessions/game/alive every half second and goes back to the login
                            form when the session has ended (as games do)
    /sessions/game/login    POST user, pass: a password that starts with "wrong" is refused
                            ("密码错误"), any other logs in; the session cookie lasts a day
    POST /api/sessions/end?user=U   ends every session of U
    /api/sessions/log       JSON: {"logins": [{user, sid, agent}], "agents": [{path, user, agent}]}

The cookie (KEEPSID) is its own, so the demo games' sessions are not touched.
"""

import html
import json
import secrets
import threading
import urllib.parse

COOKIE = "KEEPSID"
TITLE = "剑舞长歌"


class SessionGame:
    def __init__(self):
        self.lock = threading.Lock()
        self.sessions = {}  # sid -> user
        self.logins = []
        self.agents = []

    def user_of(self, sid):
        with self.lock:
            return self.sessions.get(sid)

    def log_in(self, user, agent):
        sid = secrets.token_hex(8)
        with self.lock:
            self.sessions[sid] = user
            self.logins.append({"user": user, "sid": sid, "agent": agent})
        return sid

    def end(self, user):
        with self.lock:
            for sid in [s for s, u in self.sessions.items() if u == user]:
                del self.sessions[sid]

    def seen(self, path, user, agent):
        with self.lock:
            self.agents.append({"path": path, "user": user, "agent": agent})

    def log(self):
        with self.lock:
            return {"logins": list(self.logins), "agents": list(self.agents)}


GAME = SessionGame()


def _sid(handler):
    for part in handler.headers.get("Cookie", "").split(";"):
        name, _, value = part.strip().partition("=")
        if name == COOKIE:
            return value
    return ""


def _page(body, title):
    return ('<!DOCTYPE html><html><head><meta charset="utf-8"><title>%s</title></head>'
            '<body style="font-family:sans-serif;padding:24px">%s</body></html>' % (html.escape(title), body))


LOGIN_FORM = ('<h2>%s</h2>%%s<form id="login" method="post" action="/sessions/game/login">'
              '<p>帐号：<input type="text" id="user" name="user"></p>'
              '<p>密码：<input type="password" id="pass" name="pass"></p>'
              '<p><input type="submit" id="submit" value="登录"></p></form>' % TITLE)

PLAY_SCRIPT = ("<script>setInterval(function(){fetch('/sessions/game/alive').then(function(r){return r.text();})"
               ".then(function(t){if(t==='0')location.href='/sessions/game/';});},500);</script>")


def get(handler, path, query):
    """Answers a GET of this module's paths; False for any other path."""
    if path == "/api/sessions/log":
        handler.send(200, json.dumps(GAME.log(), ensure_ascii=False), "application/json; charset=utf-8")
        return True
    if not path.startswith("/sessions/game/"):
        return False
    user = GAME.user_of(_sid(handler))
    GAME.seen(path, user, handler.headers.get("User-Agent", ""))
    if path == "/sessions/game/alive":
        handler.send(200, "1" if user else "0", "text/plain")
    elif path == "/sessions/game/" and user:
        body = '<h2>%s</h2><p class="who" id="who">当前登录：%s</p>%s' % (TITLE, html.escape(user), PLAY_SCRIPT)
        handler.send(200, _page(body, "%s - 当前登录：%s" % (TITLE, user)))
    elif path == "/sessions/game/":
        err = '<p class="err">%s</p>' % html.escape(query["err"][0]) if "err" in query else ""
        handler.send(200, _page(LOGIN_FORM % err, TITLE + " - 登录"))
    else:
        handler.send(404, "not found", "text/plain")
    return True


def post(handler, path, query):
    """Answers a POST of this module's paths; False for any other path."""
    if path == "/api/sessions/end":
        handler.form_data()
        GAME.end(query.get("user", [""])[0])
        handler.send(200, '{"ok":true}', "application/json")
        return True
    if path != "/sessions/game/login":
        return False
    data = handler.form_data()
    user, password = data.get("user", "").strip(), data.get("pass", "")
    GAME.seen(path, None, handler.headers.get("User-Agent", ""))
    if not user or not password or password.startswith("wrong"):
        handler.redirect("/sessions/game/?err=" + urllib.parse.quote("密码错误"))
        return True
    sid = GAME.log_in(user, handler.headers.get("User-Agent", ""))
    handler.redirect("/sessions/game/", cookie="%s=%s; Path=/; Max-Age=86400; HttpOnly; SameSite=Lax" % (COOKIE, sid))
    return True
