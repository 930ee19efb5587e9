"""Starts the demo site on free ports, walks every route and checks the session bookkeeping."""

import http.client
import json
import os
import signal
import subprocess
import sys
import time
import unittest
import urllib.parse
import xml.etree.ElementTree as ET

SERVER = os.environ.get("XYF_DEMOSITE") or os.path.join(
    os.path.dirname(__file__), "..", "..", "..", "tools", "demosite", "server.py")


class Site:
    def __init__(self, *extra):
        self.proc = subprocess.Popen([sys.executable, SERVER, "--port", "0", *extra],
                                     stdout=subprocess.PIPE, text=True)
        self.port = int(self._line("PORT"))
        self.frame_port = int(self._line("FRAMEPORT"))

    def _line(self, key):
        line = self.proc.stdout.readline().split()
        if len(line) != 2 or line[0] != key:
            raise RuntimeError("demo site said %r" % line)
        return line[1]

    def stop(self):
        self.proc.send_signal(signal.SIGTERM)
        rc = self.proc.wait(timeout=10)
        self.proc.stdout.close()
        return rc

    def request(self, method, path, body=None, cookie=None, port=None, ctype=None):
        conn = http.client.HTTPConnection("127.0.0.1", port or self.port, timeout=10)
        headers = {}
        if cookie:
            headers["Cookie"] = cookie
        if body is not None:
            headers["Content-Type"] = ctype or "application/x-www-form-urlencoded"
            if isinstance(body, dict):
                body = urllib.parse.urlencode(body)
        conn.request(method, path, body=body, headers=headers)
        resp = conn.getresponse()
        data = resp.read()
        conn.close()
        return resp, data

    def sessions(self):
        return json.loads(self.request("GET", "/api/sessions")[1])


class DemoSiteTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.site = Site()

    @classmethod
    def tearDownClass(cls):
        rc = cls.site.stop()
        if rc != 0:
            raise AssertionError("demo site exit code %d" % rc)

    def setUp(self):
        self.site.request("POST", "/api/reset", body={})

    def get_text(self, path, **kw):
        resp, data = self.site.request("GET", path, **kw)
        self.assertEqual(200, resp.status, path)
        return resp, data.decode("utf-8")

    def login(self, game, fields, cookie=None):
        resp, _ = self.site.request("POST", "/games/%s/login" % game, body=fields, cookie=cookie)
        return resp

    def test_site_pages_and_files(self):
        for path, needle in [("/", "欢迎来到星游坊"), ("/?cid=1", "全部游戏"), ("/about", "关于我们"),
                             ("/bbs/", "玩家论坛"), ("/help", "帮助中心"), ("/475x36.js", "document.write")]:
            with self.subTest(path=path):
                self.assertIn(needle, self.get_text(path)[1])
        ini = self.get_text("/update.ini")[1]
        self.assertIn("[Game]", ini)
        self.assertIn("Download=http://127.0.0.1:%d/games.xml" % self.site.port, ini)
        self.assertEqual(404, self.site.request("GET", "/nothing-here")[0].status)
        resp, data = self.site.request("GET", "/files/data.bin")
        self.assertEqual("application/octet-stream", resp.getheader("Content-Type"))
        self.assertEqual(4096, len(data))

    def test_catalogue_lists_every_demo_game(self):
        _, text = self.get_text("/games.xml")
        root = ET.fromstring(text.encode("utf-8"))
        games = {g.get("caption"): g for g in root.iter("game") if g.get("url")}
        self.assertEqual(6, len(games))
        self.assertEqual("yzm", games["三国烽火"].get("check"))
        for caption, game in games.items():
            with self.subTest(game=caption):
                url = urllib.parse.urlsplit(game.get("url"))
                self.assertEqual(("127.0.0.1", self.site.port), (url.hostname, url.port))
                self.assertIn("当前登录", self.get_text(url.path)[1])
                self.assertTrue(game.get("infoUrl") and game.get("bbsUrl"))
        self.assertTrue(root.get("version"))

    def test_each_session_sees_its_own_account(self):
        resp_a = self.login("plain", {"user": "甲玩家", "pass": "pw1"})
        resp_b = self.login("plain", {"user": "bob smith", "pass": "p,w;2"})
        self.assertEqual(303, resp_a.status)
        cookie_a = resp_a.getheader("Set-Cookie").split(";")[0]
        cookie_b = resp_b.getheader("Set-Cookie").split(";")[0]
        self.assertNotEqual(cookie_a, cookie_b)
        _, page_a = self.get_text("/games/plain/", cookie=cookie_a)
        _, page_b = self.get_text("/games/plain/", cookie=cookie_b)
        self.assertIn("当前登录：甲玩家", page_a)
        self.assertIn("当前登录：bob smith", page_b)
        text = self.site.request("GET", "/api/logins.txt")[1].decode("utf-8")
        self.assertEqual(["plain\t甲玩家", "plain\tbob smith"], [l.rsplit("\t", 1)[0] for l in text.splitlines()])
        logins = self.site.sessions()["logins"]
        self.assertEqual(["甲玩家", "bob smith"], [entry["user"] for entry in logins])
        self.assertEqual(2, len({entry["sid"] for entry in logins}))

    def test_login_rules_of_each_game(self):
        cases = [
            ("plain", "login", {"user": "a", "pass": ""}, False),
            ("check", "login", {"user": "a", "pass": "b", "yzm": "1"}, False),
            ("check", "login", {"user": "a", "pass": "b", "yzm": "8888"}, True),
            ("register", "signup", {"user": "r", "pass": "x", "pass2": "y"}, False),
            ("register", "signup", {"user": "r", "pass": "x", "pass2": "x"}, True),
            ("frame", "login", {"user": "f", "pass": "x"}, True),
        ]
        for game, action, fields, ok in cases:
            with self.subTest(game=game, fields=fields):
                self.site.request("POST", "/api/reset", body={})
                resp, _ = self.site.request("POST", "/games/%s/%s" % (game, action), body=fields)
                self.assertEqual(303, resp.status)
                self.assertEqual(ok, "err=" not in resp.getheader("Location"))
                self.assertEqual(1 if ok else 0, len(self.site.sessions()["logins"]))

    def test_script_login_answers_json_and_keeps_the_cookie(self):
        resp, data = self.site.request("POST", "/games/script/login", ctype="application/json",
                                       body=json.dumps({"user": "脚本", "pass": "x"}))
        self.assertEqual({"ok": True, "error": ""}, json.loads(data))
        cookie = resp.getheader("Set-Cookie").split(";")[0]
        self.assertIn("当前登录：脚本", self.get_text("/games/script/", cookie=cookie)[1])

    def test_frame_login_is_served_from_a_second_origin(self):
        _, outer = self.get_text("/games/frame/")
        self.assertIn("http://127.0.0.1:%d/games/frame/inner" % self.site.frame_port, outer)
        _, inner = self.get_text("/games/frame/inner", port=self.site.frame_port)
        self.assertIn('type="password"', inner)
        self.assertNotEqual(self.site.port, self.site.frame_port)

    def test_api_requests_make_no_sessions(self):
        self.site.sessions()
        self.get_text("/")
        self.assertEqual([], self.site.sessions()["sessions"])
        self.get_text("/games/popup/")
        self.assertEqual(1, len(self.site.sessions()["sessions"]))

    def test_hostile_pages_and_banner(self):
        self.assertIn("window.open", self.get_text("/hostile/popups")[1])
        form = self.get_text("/hostile/autologin?user=beta")[1]
        self.assertIn("f.submit()", form)
        # The login leads to a page that does not submit again: the loop ends after one login.
        resp, _ = self.site.request("POST", "/hostile/autologin/login?user=beta", body={"user": "beta"})
        self.assertEqual((303, "/hostile/autologin?done=1&user=beta"), (resp.status, resp.getheader("Location")))
        self.assertNotIn("submit", self.get_text(resp.getheader("Location"))[1])
        # The banner turns hostile on request, and plain again with a reset.
        self.assertNotIn("window.open", self.get_text("/475x36.js")[1])
        self.site.request("POST", "/api/banner?kind=hostile", body={})
        self.assertIn("window.open", self.get_text("/475x36.js")[1])
        self.site.request("POST", "/api/reset", body={})
        self.assertNotIn("window.open", self.get_text("/475x36.js")[1])

    def test_slow_page_keeps_sending_and_stop_still_works(self):
        conn = http.client.HTTPConnection("127.0.0.1", self.site.port, timeout=10)
        conn.request("GET", "/slow")
        resp = conn.getresponse()
        first = resp.read1(65536)
        self.assertIn("页面加载中".encode("utf-8"), first)
        more = resp.read1(16)
        self.assertTrue(more)
        conn.close()


class ConfigurableUpdateIniTest(unittest.TestCase):
    def test_update_ini_comes_from_the_given_file_and_sigterm_stops(self):
        import tempfile
        with tempfile.TemporaryDirectory() as tmp:
            path = os.path.join(tmp, "update.ini")
            with open(path, "w", encoding="utf-8") as f:
                f.write("[Main]\nVersion=7\n")
            site = Site("--update-ini", path)
            try:
                self.assertEqual(b"[Main]\nVersion=7\n", site.request("GET", "/update.ini")[1])
                with open(path, "w", encoding="utf-8") as f:
                    f.write("[Main]\nVersion=8\n")
                self.assertEqual(b"[Main]\nVersion=8\n", site.request("GET", "/update.ini")[1])
            finally:
                started = time.monotonic()
                self.assertEqual(0, site.stop())
                self.assertLess(time.monotonic() - started, 5)

    def test_update_folder_held_files_and_next_catalogue(self):
        import tempfile
        import threading
        with tempfile.TemporaryDirectory() as tmp:
            payload = bytes(range(256)) * 64
            for name in ("pkg.tar", "pkg.tar.minisig"):
                with open(os.path.join(tmp, name), "wb") as f:
                    f.write(payload)
            site = Site("--update-dir", tmp)
            try:
                self.assertEqual(payload, site.request("GET", "/update/pkg.tar")[1])
                self.assertEqual(404, site.request("GET", "/update/missing")[0].status)
                self.assertEqual(404, site.request("GET", "/update/..%2Fpkg.tar")[0].status)
                # A held file completes only once released; its signature is never held.
                self.assertEqual(payload, site.request("GET", "/update/held/pkg.tar.minisig")[1])
                got = {}
                reader = threading.Thread(target=lambda: got.update(r=site.request("GET", "/update/held/pkg.tar")))
                reader.start()
                reader.join(1.0)
                self.assertTrue(reader.is_alive())
                site.request("POST", "/api/release?name=pkg.tar")
                reader.join(10)
                self.assertEqual(payload, got["r"][1])
                xml = site.request("GET", "/games.xml?next=1")[1].decode("utf-8")
                self.assertIn('version="2026.12.2"', xml)
                self.assertIn("新春福利", xml)
                self.assertNotIn("新春福利", site.request("GET", "/games.xml")[1].decode("utf-8"))
            finally:
                self.assertEqual(0, site.stop())


if __name__ == "__main__":
    unittest.main()
