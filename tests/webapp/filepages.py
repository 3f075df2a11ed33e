"""Shared by the browser tests of the file pages (configuration, stills...).

Import before webui: a deep build folder makes chromium's socket path under
the session's TMPDIR longer than a Unix socket allows (107 bytes), and the
browser would not start; the sessions then go into a short private folder."""

import atexit
import os
import shutil
import tempfile
import urllib.request

if len(os.path.join(tempfile.gettempdir(), "webui-abcdefgh")) > 40:
    _short = tempfile.mkdtemp(prefix="wf-", dir="/tmp")
    tempfile.tempdir = _short
    atexit.register(shutil.rmtree, _short, True)

from webui import START_TIMEOUT  # noqa: E402


def fetch(url):
    """The bytes behind a URL of the web server."""
    with urllib.request.urlopen(url, timeout=30) as res:
        return res.read()


def restarted(device):
    """draxim, ended by its own reboot request (exit code 1), started again
    on the same session: the launcher's part. Returns the exit code."""
    device.process.wait(timeout=START_TIMEOUT)
    code = device.process.returncode
    device.sock.close()
    device.start()
    return code
