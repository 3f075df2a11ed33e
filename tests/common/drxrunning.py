"""A real draxim a Python test runs on a session, its standard error read as
it comes, and the device label's files in the session's main bank."""

import os
import queue
import re
import signal
import subprocess
import threading
import time

import showready
from drxsession import DRAXIM, private_env

# Bounds for a loaded machine; every wait ends as soon as what it waits for comes.
TIMEOUT = 120
LABEL_FOLDER = os.path.join("QV_USER_INTERNAL", "SaveVarFileBank")


class Draxim:
    """draxim on `folder` (with its settings.ini on `ports`), once it says it
    is ready; `env` is added to its private environment."""

    def __init__(self, folder, home, ports, env=None, draxim=DRAXIM):
        self.process = subprocess.Popen([draxim, folder + "/"], env=dict(private_env(home), **(env or {})),
                                        stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                        cwd=home)
        self.lines = []
        self.queue = queue.Queue()
        self.reader = threading.Thread(target=self.read, daemon=True)
        self.reader.start()
        self.device = showready.Device(ports["QVP_INT_PORT"], ports["QVJ_INT_PORT"])
        try:
            self.device.wait_ready(TIMEOUT, alive=lambda: self.process.poll() is None)
        except BaseException:
            self.kill()
            raise

    def read(self):
        for raw in self.process.stderr:
            self.queue.put(raw.decode("utf-8", "replace").rstrip("\n"))
        self.queue.put(None)

    def wait_line(self, start):
        """The first line of the standard error that starts with `start`,
        or the match of the first one a compiled pattern matches."""
        def matches(line):
            return start.match(line) if isinstance(start, re.Pattern) else line.startswith(start) and line
        what = start.pattern if isinstance(start, re.Pattern) else start
        end = time.monotonic() + TIMEOUT
        while True:
            left = end - time.monotonic()
            if left <= 0:
                raise AssertionError("no %r on stderr within %d s: %r" % (what, TIMEOUT, self.lines))
            try:
                line = self.queue.get(timeout=left)
            except queue.Empty:
                continue
            if line is None:
                raise AssertionError("draxim ended before saying %r: %r" % (what, self.lines))
            self.lines.append(line)
            found = matches(line)
            if found:
                return found

    def label(self, text):
        """Writes the device label; when its echo came (time.monotonic)."""
        self.device.qvp_ask('"%s"DVlab' % text, "DVlab", timeout=TIMEOUT)
        return time.monotonic()

    def read_label(self):
        return self.device.qvp_read("DVlab")

    def signal(self, number):
        self.process.send_signal(number)

    def end(self):
        """Once it ends: the exit status and every line of the standard error."""
        self.device.close()
        try:
            self.process.wait(timeout=TIMEOUT)
        except subprocess.TimeoutExpired:
            self.kill()
            raise AssertionError("draxim did not end within %d s: %r" % (TIMEOUT, self.lines))
        self.reader.join(TIMEOUT)
        while True:
            line = self.queue.get()
            if line is None:
                break
            self.lines.append(line)
        self.process.stderr.close()
        return self.process.returncode, self.lines

    def stop(self):
        """SIGTERM: the exit status and every line of the standard error."""
        self.signal(signal.SIGTERM)
        return self.end()

    def kill(self):
        """Ends it, if it still runs (a test that failed)."""
        if self.process.poll() is None:
            self.process.kill()
        self.process.wait()
        self.device.close()


def label_files(folder):
    """The label's bank files in the session `folder`: name -> content (a
    file the device replaces meanwhile is left out)."""
    bank = os.path.join(folder, LABEL_FOLDER)
    files = {}
    for name in os.listdir(bank) if os.path.isdir(bank) else ():
        if name.startswith("xDEV_LABEL__"):
            for file in os.listdir(os.path.join(bank, name)):
                try:
                    with open(os.path.join(bank, name, file), "rb") as f:
                        files[file] = f.read()
                except FileNotFoundError:
                    pass
    return files


def holds(content, text):
    return text.encode("latin-1") in content or text.encode("utf-16-le") in content


def label_stored(folder, text):
    """Whether the label's file under its name (its CRC) holds `text`."""
    return any(re.fullmatch(r"\d+\.json", name) and holds(content, text)
               for name, content in label_files(folder).items())


def wait_stored(folder, text):
    """Until the label's file under its name holds `text`."""
    end = time.monotonic() + TIMEOUT
    while not label_stored(folder, text):
        if time.monotonic() > end:
            raise AssertionError("the label %r was not stored within %d s" % (text, TIMEOUT))
        time.sleep(0.01)


def missing_tool(test, tool, why):
    """A test whose tool is missing: skipped, or failed under CI=true."""
    text = "missing tool %s: %s" % (tool, why)
    if os.environ.get("CI", "").strip().lower() in ("true", "1", "yes"):
        test.fail(text + " (CI=true: a test whose tool is missing fails)")
    test.skipTest(text)
