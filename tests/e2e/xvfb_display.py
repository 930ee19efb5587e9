"""A private X server for one end-to-end test: loopback-free (-nolisten tcp), display number
chosen by the server itself, stopped by its own process id. With XYF_E2E_WM=openbox in the
environment, openbox (no compositor) manages it, as on a user's desktop."""
import os
import shutil
import subprocess
import tempfile
import time


class VirtualDisplay:
    def __init__(self, width, height):
        r, w = os.pipe()
        self.proc = subprocess.Popen(
            ['Xvfb', '-displayfd', str(w), '-nolisten', 'tcp', '-screen', '0', '%dx%dx24' % (width, height)],
            pass_fds=(w,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(w)
        number = b''
        deadline = time.time() + 20
        while not number.endswith(b'\n'):
            if time.time() > deadline or self.proc.poll() is not None:
                raise AssertionError('Xvfb did not start')
            chunk = os.read(r, 16)
            if not chunk:
                break
            number += chunk
        os.close(r)
        self.display = ':' + number.decode().strip()
        self.env = dict(os.environ, DISPLAY=self.display, GDK_BACKEND='x11', NO_AT_BRIDGE='1')
        self.wm = None
        self.wm_home = None
        if os.environ.get('XYF_E2E_WM') == 'openbox':
            self._start_openbox()

    def _start_openbox(self):
        # A private home: no user's openbox configuration or autostart applies.
        self.wm_home = tempfile.mkdtemp(prefix='xyf-wm-')
        env = dict(self.env, HOME=self.wm_home, XDG_CONFIG_HOME=os.path.join(self.wm_home, '.config'))
        self.wm = subprocess.Popen(['openbox', '--sm-disable'], env=env,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.time() + 30
        while not self.managed():
            if time.time() > deadline or self.wm.poll() is not None:
                self.stop()
                raise AssertionError('openbox did not start')
            time.sleep(0.1)

    def managed(self):
        """Whether a window manager has announced itself on the root window."""
        r = subprocess.run(['xprop', '-root', '_NET_SUPPORTING_WM_CHECK'], env=self.env,
                           stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        return 'window id' in r.stdout

    def stop(self):
        if self.wm is not None:
            self.wm.terminate()
            try:
                self.wm.wait(5)
            except subprocess.TimeoutExpired:
                self.wm.kill()
                self.wm.wait()
            self.wm = None
        if self.wm_home:
            shutil.rmtree(self.wm_home, ignore_errors=True)
            self.wm_home = None
        self.proc.terminate()
        try:
            self.proc.wait(5)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
