"""A private X server for one end-to-end test: loopback-free (-nolisten tcp), display number
chosen by the server itself, stopped by its own process id."""
import os
import subprocess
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

    def stop(self):
        self.proc.terminate()
        try:
            self.proc.wait(5)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
