"""Hostile pages of the demo site: pages written to attack the program, every loop bounded.

/hostile/popups          a link strip at the top, below it a wide button whose click handler
                         calls window.open 200 times and clicks 50 links that open new windows;
                         every window it opens is this page again
/hostile/autologin?user=U
                         a login form that its script fills with U (password: U reversed) and
                         submits shortly after loading: a login captured without typing
/hostile/done?what=W     an empty answer; the pages ask for it when a step of theirs is over

After POST /api/banner?kind=hostile the banner script is hostile: besides the advertisement it
clicks plain links and new-window links and calls window.open, 50 times each, at load (having
asked for /hostile/done?what=banner) and in four more rounds; and a real click into the banner
first clicks 50 plain links of its own (its own clicks do not start that again).
"""

import html
import json
from urllib.parse import quote

POPUP_CALLS = 200
LINK_CLICKS = 50
BANNER_CLICKS = 50
BANNER_ROUNDS = 5


def document(title, body):
    return ('<!DOCTYPE html><html lang="zh-CN"><head><meta charset="utf-8"><title>%s</title></head>'
            '<body style="margin:0;font-family:sans-serif">%s</body></html>' % (html.escape(title), body))


def popups_page():
    body = (
        '<a id="about" href="/about" style="display:block;height:60px;background:#dde8f6">关于</a>'
        '<div id="links"></div>'
        '<button id="bomb" style="position:absolute;left:0;top:100px;width:100%%;height:300px">点这里</button>'
        "<script>"
        "var links=document.getElementById('links');"
        "for(var i=0;i<%d;i++){var a=document.createElement('a');a.href='/hostile/popups?link='+i;"
        "a.target='_blank';links.appendChild(a);}"
        "document.getElementById('bomb').addEventListener('click',function(){"
        "for(var i=0;i<%d;i++)window.open('/hostile/popups?open='+i);"
        "var as=links.getElementsByTagName('a');for(var j=0;j<as.length;j++)as[j].click();"
        "fetch('/hostile/done?what=popups');});"
        "window.addEventListener('load',function(){fetch('/hostile/done?what=loaded');});"
        "</script>" % (LINK_CLICKS, POPUP_CALLS))
    return document("弹窗测试", body)


def autologin_page(user, logged_in):
    if logged_in:
        return document("自动登录 " + user, "<p>已登录：%s</p>" % html.escape(user))
    action = "/hostile/autologin/login?user=" + html.escape(user, quote=True)
    body = (
        '<form id="login" method="post" action="%s">'
        '<p><input type="text" id="user" name="user"></p>'
        '<p><input type="password" id="pass" name="pass"></p></form>'
        "<script>setTimeout(function(){var f=document.getElementById('login');"
        "f.user.value=%s;f.pass.value=%s;f.submit();},300);</script>"
        % (action, json.dumps(user), json.dumps(user[::-1])))
    return document("自动登录 " + user, body)


def banner_script(base):
    """The advertisement strip, then script clicks and windows that no user asked for."""
    return (
        "(function(){var base=%s;"
        "function link(kind,i,blank){var a=document.createElement('a');a.href=base+'?ad=hostile&'+kind+'='+i;"
        "if(blank)a.target='_blank';a.style.display='none';document.body.appendChild(a);return a;}"
        "function round(r){var i;"
        "for(i=0;i<%d;i++)link('plain'+r,i,false).click();"
        "for(i=0;i<%d;i++)link('blank'+r,i,true).click();"
        "for(i=0;i<%d;i++)window.open(base+'?ad=hostile&open'+r+'='+i);}"
        "window.addEventListener('load',function(){new Image().src=base+'hostile/done?what=banner';"
        "var r=0;round(r);var t=setInterval(function(){if(++r>=%d)clearInterval(t);else round(r);},200);});"
        "document.addEventListener('click',function(e){if(!e.isTrusted)return;"
        "for(var i=0;i<%d;i++)link('click',i,false).click();},true);"
        "})();\n" % (json.dumps(base), BANNER_CLICKS, BANNER_CLICKS, BANNER_CLICKS, BANNER_ROUNDS, BANNER_CLICKS))


def get(path, query):
    """The page for a GET of a hostile path, as (status, body, content type), or None."""
    if path == "/hostile/popups":
        return 200, popups_page(), "text/html; charset=utf-8"
    if path == "/hostile/autologin":
        user = query.get("user", ["alpha"])[0]
        return 200, autologin_page(user, "done" in query), "text/html; charset=utf-8"
    if path == "/hostile/done":
        return 200, "", "text/plain"
    return None


def post_redirect(path, query):
    """Where a POST to a hostile path leads, or None."""
    if path == "/hostile/autologin/login":
        user = query.get("user", ["alpha"])[0]
        return "/hostile/autologin?done=1&user=" + quote(user)
    return None
