#!/usr/bin/env python3
"""The shell's life at its edges: the session ending while a dialog is open, a damaged default
profile at start-up, and a tab whose host process died.

usage: shell_e2e_life.py XINGYOUFANG DEMOSITE_SERVER OUTPUT_FOLDER CASE

Built on shell_harness.py; screenshots are left in OUTPUT_FOLDER.
"""

import os
import signal
import time

from shell_harness import (GAME, OUT, Shell, click, dialog_button, find_window, log_in, run_cases, screenshot,
                           wait_for, window_gone, window_ids)


class UnplacedShell(Shell):
    """A settings file without a stored window placement: what the shell writes at its end shows."""

    def prepare(self):
        with open(self.ini, 'w', newline='\r\n') as f:
            f.write('[General]\nHomeSite=%s\n[Window]\nState=0\n' % self.site.base)


def case_terminate(x, site):
    shell = UnplacedShell(x, site, os.path.join(OUT, 'prog-terminate'), (0, 0, 800, 600))
    try:
        shell.wait_tabs(1, 0)
        host = shell.launch(GAME)
        shell.wait_tabs(2, 1)
        wait_for('game page', lambda: shell.numbers('panel'))
        time.sleep(1.5)  # the page's own layout settles before typing into it
        log_in(x, shell, 'zhangsan', 'pw-one')
        find_window(x, '保存帐号')
        assert shell.setting('Left') is None, 'the placement is already stored'
        # The session ends while the save prompt waits for an answer.
        os.kill(shell.proc.pid, signal.SIGTERM)
        wait_for('the shell to end', lambda: shell.proc.poll() is not None, 20)
        assert shell.proc.returncode == 0, shell.proc.returncode
        wait_for('the tab host to end', lambda: host.poll() is not None, 20)
        assert not window_ids(x, '保存帐号'), 'the prompt outlived the shell'
        for key in ('Left', 'Top', 'Width', 'Height', 'State'):
            assert shell.setting(key) is not None, 'placement key %s not written' % key
        assert not any(a.get('user') == 'zhangsan' for a in shell.accounts()), 'a cancelled prompt saved the account'
    finally:
        shell.stop()


if __name__ == '__main__':
    run_cases({'terminate': case_terminate})
