"""The demo site's page for the tab comforts: muting, zooming and a picture of the page.

/comfort/page?sound=1    a page in one plain colour (COLOUR) that tells /comfort/report its
                         device-pixel ratio and its width in CSS pixels whenever they change; with
                         sound=1 it plays a tone (three minutes of 400 Hz, held in the page, then
                         again from the start) from the moment it loads, or from the first press
                         into it where the browser does not let a page sound before that, and
                         tells its player's state (paused, muted, time in tenths of a second)
/comfort/report?...      what the page told last (dpr, width, playing, err: why it could not play,
                         paused, muted, time); GET /comfort/state lists it as JSON
"""

import base64
import io
import json
import math
import threading
import wave

COLOUR = (0x1E, 0x90, 0xFF)

_lock = threading.Lock()
_state = {}


def _tone():
    # Long enough that a test never reaches the loop's end: WebKitGTK's player now and then stays
    # silent after going back to the start of a short looped clip, muted or not.
    rate, period, seconds = 4000, 10, 180  # 400 Hz, 8-bit
    one = bytes(128 + round(47 * math.sin(2 * math.pi * i / period)) for i in range(period))
    out = io.BytesIO()
    with wave.open(out, 'wb') as w:
        w.setnchannels(1)
        w.setsampwidth(1)
        w.setframerate(rate)
        w.writeframes(one * (rate * seconds // period))
    return out.getvalue()


TONE = _tone()
TONE_BASE64 = base64.b64encode(TONE).decode()


def page(sound):
    # The tone is held in the page: a loop that went back to the site for every round would
    # depend on the site answering range requests.
    audio = ('<audio id="tone" src="data:audio/wav;base64,%s" loop autoplay></audio>'
             "<script>var a=document.getElementById('tone');"
             "a.addEventListener('playing',function(){fetch('/comfort/report?playing=1');});"
             "a.addEventListener('error',function(){fetch('/comfort/report?err=media'+(a.error&&a.error.code));});"
             "function start(){a.play().catch(function(e){fetch('/comfort/report?err='+encodeURIComponent(String(e)));});}"
             "window.addEventListener('load',start);document.addEventListener('click',start);"
             "var was='';setInterval(function(){"
             "var now='paused='+(a.paused?1:0)+'&muted='+(a.muted?1:0)+'&time='+Math.floor(a.currentTime*10);"
             "if(now!==was){was=now;fetch('/comfort/report?'+now);}},250);</script>"
             % TONE_BASE64) if sound else ''
    return ('<!DOCTYPE html><html lang="zh-CN"><head><meta charset="utf-8"><title>舒适测试</title></head>'
            '<body style="margin:0;background:#%02x%02x%02x;height:100vh;overflow:hidden">%s'
            "<script>var last='';function tell(){var now='dpr='+window.devicePixelRatio+'&width='+window.innerWidth;"
            "if(now!==last){last=now;fetch('/comfort/report?'+now);}}"
            "window.addEventListener('resize',tell);window.addEventListener('load',tell);setInterval(tell,250);</script>"
            '</body></html>' % (COLOUR + (audio,)))


def get(path, query):
    """The answer for a GET of a comfort path, as (status, body, content type), or None."""
    if path == '/comfort/page':
        return 200, page(query.get('sound', [''])[0] == '1'), 'text/html; charset=utf-8'
    if path == '/comfort/report':
        with _lock:
            for key in ('dpr', 'width', 'playing', 'err', 'paused', 'muted', 'time'):
                if key in query:
                    _state[key] = query[key][0]
        return 200, '', 'text/plain'
    if path == '/comfort/state':
        with _lock:
            return 200, json.dumps(_state), 'application/json'
    return None
