"""Browser tests of the web application against the real draxim.

A temporary session (settings.ini on free loopback ports, the web application
the build assembles), draxim started on it with its own HOME, TMPDIR and XDG
folders, a QVP client, and headless chromium driven by chromedriver.

    from webui import WebTestCase

    class TestMyPage(WebTestCase):
        def test_something(self):
            self.open("#/mypage")                      # loads the page, waits for the frame
            self.wait_css("#page-mypage[data-ready='true']")
            self.device.qvp_write("70CTbri", "CTbri")  # a QVP write and its echo
            self.wait_text("#page-mypage .value", "70")
            self.screenshot("mypage")                  # <screenshot folder>/mypage.png

The device and the browser are shared by the tests of one class (started in
setUpClass). Paths come from the environment CTest sets: DRX_DRAXIM (the
draxim binary), DRX_SOURCE_DIR, DRX_WEBAPP_DIST (the assembled dist folder)
and WEBUI_SCREENSHOTS (where screenshots go).
"""

import glob
import json
import os
import re
import resource
import shutil
import socket
import subprocess
import sys
import tempfile
import threading
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "common"))

from drxports import free_port  # noqa: E402

# CTest's code for a skipped test: the browser stack is not installed.
SKIP = 77


def tools_required():
    return os.environ.get("CI", "").strip().lower() in ("true", "1", "yes")


def missing_tool(tool):
    """Skips the test program outside CI; with CI=true fails, naming the tool
    (as tests/common/drxtool.h does)."""
    if tools_required():
        print("missing tool %s (CI=true: a test whose tool is missing fails)" % tool)
        sys.exit(1)
    print("skipped: missing tool %s" % tool)
    sys.exit(SKIP)


def missing_tool_in_test(tool):
    """The same inside a running test, which an exit would only make an error."""
    if tools_required():
        raise AssertionError("missing tool %s (CI=true: a test whose tool is missing fails)" % tool)
    raise unittest.SkipTest("missing tool %s" % tool)


try:
    from selenium import webdriver
    from selenium.common.exceptions import JavascriptException, TimeoutException, WebDriverException
    from selenium.webdriver.chrome.service import Service
    from selenium.webdriver.common.by import By
    from selenium.webdriver.support.ui import WebDriverWait
except ImportError:
    missing_tool("python3-selenium")

SOURCE_DIR = os.environ.get("DRX_SOURCE_DIR", os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "..")))
DRAXIM = os.environ.get("DRX_DRAXIM", os.path.join(SOURCE_DIR, "build", "draxim"))
WEBAPP_DIST = os.environ.get("DRX_WEBAPP_DIST", os.path.join(SOURCE_DIR, "build", "webapp", "dist"))
SCREENSHOTS = os.environ.get("WEBUI_SCREENSHOTS", os.path.join(SOURCE_DIR, "build", "webui-screenshots"))
CHROMIUM = os.environ.get("WEBUI_CHROMIUM", "/usr/bin/chromium")
CHROMEDRIVER = os.environ.get("WEBUI_CHROMEDRIVER", "/usr/bin/chromedriver")
# Generous bounds for a loaded machine; waits end as soon as the condition holds.
START_TIMEOUT = 120
WAIT_TIMEOUT = 30
# DevTools' Slow 3G: 400 kbit/s each way, 2 s of latency a request.
SLOW_3G = {"offline": False, "latency": 2000, "downloadThroughput": 400 * 1000 / 8, "uploadThroughput": 400 * 1000 / 8}


# Room left under the session's folder for the Unix socket paths that
# chromium and the device make in their TMPDIR (a socket path has at most
# ~107 characters).
SHORT_PATH = 24


def short_temp_root():
    """Where the session's private folder goes: TMPDIR when its path is short,
    /tmp otherwise (a build in a deep folder sets a TMPDIR too long for a
    socket path)."""
    base = tempfile.gettempdir()
    if len(base) <= SHORT_PATH:
        return base
    return "/tmp" if os.access("/tmp", os.W_OK | os.X_OK) else base


def read_paths(url):
    """The paths a read of the web API names (/api/get?path=A&path=B...), decoded."""
    from urllib.parse import parse_qs, urlsplit
    return parse_qs(urlsplit(url).query, keep_blank_values=True).get("path", [])


def wait_until(condition, timeout, what):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        value = condition()
        if value:
            return value
        time.sleep(0.05)
    raise TimeoutError(what)


def pss_kb(pids):
    """The memory the processes take together (proportional set size: pages
    they share, as the Node.js binary's, counted once), KiB."""
    total = 0
    for pid in pids:
        with open("/proc/%d/smaps_rollup" % pid) as f:
            for line in f:
                if line.startswith("Pss:"):
                    total += int(line.split()[1])
                    break
    return total


def children(pid):
    """The processes whose parent is `pid`."""
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % entry) as f:
                stat = f.read()
        except OSError:
            continue
        if int(stat[stat.rindex(")") + 2:].split()[1]) == pid:
            found.append(int(entry))
    return found


class Session:
    """A temporary session folder with the launcher's default settings on
    free ports and the assembled web application."""

    def __init__(self):
        # A folder of its own (mode 0700, a fresh name), removed by cleanup().
        self.tmp = tempfile.TemporaryDirectory(prefix="webui-", dir=short_temp_root())
        self.path = os.path.join(self.tmp.name, "session")
        self.home = os.path.join(self.tmp.name, "home")
        for folder in (self.path, self.home, os.path.join(self.home, "tmp")):
            os.makedirs(folder, mode=0o700)
        self.ports = {name: free_port() for name in (
            "PORT", "QVJ_EXT_PORT", "QVJ_INT_PORT", "QVP_INT_PORT",
            "QV_TK880_1_PORT", "QV_TK880_2_PORT", "QV_TK880_3_PORT")}
        self.http_port = self.ports["PORT"]
        self.qvp_port = self.ports["QVP_INT_PORT"]
        self.qvj_port = self.ports["QVJ_INT_PORT"]
        self.write_settings()
        self.bundle = os.path.join(self.path, "QV_APPS", "webapp-bundle")
        shutil.copytree(WEBAPP_DIST, os.path.join(self.bundle, "dist"), symlinks=True)
        edids = os.path.join(SOURCE_DIR, "resources", "media", "QV_EDID")
        if os.path.isdir(edids):
            shutil.copytree(edids, os.path.join(self.path, "media", "QV_EDID"))

    def write_settings(self):
        table = os.path.join(SOURCE_DIR, "catalogue", "data", "launcher-settings-default.tsv")
        general = []
        groups = []
        current = None
        with open(table, encoding="utf-8") as f:
            for number, line in enumerate(f.read().split("\n")):
                cells = line.split("\t")
                if number == 0 or len(cells) < 4:
                    continue
                group, key, value = cells[0], cells[1], cells[3]
                if group == "":
                    if key not in self.ports:
                        general.append("%s=%s" % (key, value))
                    continue
                if group != current:
                    groups.append("\n[%s]" % group)
                    current = group
                groups.append("%s=%s" % (key, value))
        general += ["%s=%d" % item for item in self.ports.items()]
        with open(os.path.join(self.path, "settings.ini"), "w", encoding="utf-8") as f:
            f.write("\n".join(general + groups) + "\n")

    def renew_ports(self):
        """New free ports in settings.ini (other lines kept): the ones given
        were taken by another program before the device listened."""
        settings = os.path.join(self.path, "settings.ini")
        with open(settings, encoding="utf-8") as f:
            text = f.read()
        for name, old in list(self.ports.items()):
            new = free_port()
            text = re.sub(r"(?m)^%s=%d$" % (re.escape(name), old), "%s=%d" % (name, new), text)
            self.ports[name] = new
        with open(settings, "w", encoding="utf-8") as f:
            f.write(text)
        self.http_port = self.ports["PORT"]
        self.qvp_port = self.ports["QVP_INT_PORT"]
        self.qvj_port = self.ports["QVJ_INT_PORT"]

    def environment(self):
        env = dict(os.environ)
        env.update({
            "HOME": self.home,
            "TMPDIR": os.path.join(self.home, "tmp"),
            "XDG_CONFIG_HOME": os.path.join(self.home, ".config"),
            "XDG_DATA_HOME": os.path.join(self.home, ".local", "share"),
            "XDG_CACHE_HOME": os.path.join(self.home, ".cache"),
            "XDG_RUNTIME_DIR": os.path.join(self.home, "tmp"),
        })
        return env

    def cleanup(self):
        self.tmp.cleanup()


class Device:
    """draxim on a session, with a QVP client; env: more of draxim's
    environment (its starts after a reboot too)."""

    def __init__(self, session, env=None):
        self.session = session
        self.env = dict(env or {})
        self.process = None
        self.sock = None
        self.buffer = b""

    def start(self):
        """Starts draxim and waits for it and its web server; on new ports
        when another program held one of the session's."""
        for attempt in range(3):
            self._start_once()
            taken = self._ports_not_ours()
            if not taken:
                return
            sys.stderr.write("ports %s are served by another program; starting again on new ones\n" % taken)
            self.stop()
            self.session.renew_ports()
        raise RuntimeError("the session's ports stay taken by other programs")

    def _ports_not_ours(self):
        """The session's ports another process listens on (by ss; none
        when it cannot tell)."""
        ours = {self.process.pid, self.web_server_pid()}
        taken = []
        for name in ("PORT", "QVP_INT_PORT", "QVJ_INT_PORT"):
            port = self.session.ports[name]
            try:
                out = subprocess.run(["ss", "-Hltnp", "sport = :%d" % port], capture_output=True, text=True,
                                     timeout=10).stdout
            except (OSError, subprocess.TimeoutExpired):
                continue
            pids = {int(p) for p in re.findall(r"pid=(\d+)", out)}
            if pids and not pids & ours:
                taken.append(port)
        return taken

    def _start_once(self):
        log = open(os.path.join(self.session.home, "draxim.log"), "ab")
        self.process = subprocess.Popen([DRAXIM, self.session.path + "/"], env={**self.session.environment(), **self.env},
                                        stdout=log, stderr=subprocess.STDOUT, cwd=self.session.home)
        log.close()
        self.sock = wait_until(self._connect, START_TIMEOUT, "QVP port")
        wait_until(self._ready, START_TIMEOUT, "device ready")
        wait_until(lambda: self._http_up(), START_TIMEOUT, "web server")

    def _ready(self):
        """Whether the starting device says it is ready. It keeps five places
        on its QVP port and, full, drops a newcomer or a client it has not
        read yet: as it starts, the web server's own links (a page's actions
        asked again) can take them. A connection dropped so (reset, or
        closed) is no answer: the question is asked again on a new one."""
        try:
            answer = self.ask("SYrdy", "SYrdy")
        except OSError:
            answer = None
        if answer == "SYrdy1":
            return True
        if answer is None:
            self.sock.close()
            self.sock = wait_until(self._connect, START_TIMEOUT, "QVP port")
        time.sleep(0.2)
        return False

    def _connect(self):
        if self.process.poll() is not None:
            raise RuntimeError("draxim ended with %s" % self.process.returncode)
        try:
            sock = socket.create_connection(("127.0.0.1", self.session.qvp_port), timeout=1)
        except OSError:
            return None
        sock.settimeout(0.2)
        self.buffer = b""
        return sock

    def _http_up(self):
        try:
            with socket.create_connection(("127.0.0.1", self.session.http_port), timeout=1):
                return True
        except OSError:
            return False

    def send(self, line):
        self.sock.sendall(line.encode("utf-8") + b"\n")

    def lines(self, timeout):
        """Answer lines received within `timeout` seconds, one at a time."""
        end = time.monotonic() + timeout
        while True:
            while b"\n" in self.buffer:
                line, self.buffer = self.buffer.split(b"\n", 1)
                yield line.decode("latin-1").strip()
            if time.monotonic() >= end:
                return
            try:
                chunk = self.sock.recv(65536)
            except socket.timeout:
                continue
            if not chunk:
                return
            self.buffer += chunk

    def ask(self, line, code, timeout=10):
        """Sends `line` and returns the first answer starting with `code` or
        an error code ("E..."); None when nothing came."""
        self.send(line)
        for answer in self.lines(timeout):
            if answer.startswith(code) or (answer.startswith("E") and answer[1:].isdigit()):
                return answer
        return None

    def qvp_read(self, code):
        """The value text of a read ("CTbri" -> "70")."""
        answer = self.ask(code, code)
        return answer[len(code):] if answer and answer.startswith(code) else answer

    def qvp_write(self, line, code):
        """A write ("70CTbri"); returns the echo's value text."""
        answer = self.ask(line, code)
        return answer[len(code):] if answer and answer.startswith(code) else answer

    def wait_value(self, code, expected, timeout=WAIT_TIMEOUT):
        """Reads `code` until it answers `expected`."""
        return wait_until(lambda: self.qvp_read(code) == expected or time.sleep(0.05), timeout,
                          "%s reads %s" % (code, expected))

    def reboot(self, meanwhile=None):
        """The device's reboot request, then draxim started again on the same
        session (the launcher's part); meanwhile(), when given, runs while
        it is stopped (the session's files as the test sets them)."""
        self.send("1SHsre")
        self.process.wait(timeout=START_TIMEOUT)
        self.sock.close()
        if meanwhile is not None:
            meanwhile()
        self.start()

    def stop(self):
        if self.process and self.process.poll() is None:
            try:
                self.send("2SHsre")
                self.process.wait(timeout=60)
            except (OSError, subprocess.TimeoutExpired):
                self.process.kill()
                self.process.wait()
        if self.sock:
            self.sock.close()

    def diagnostics(self):
        """What a failed test prints: whether draxim and its web server run,
        the ends of its traces and of its output."""
        def tail(path, count=25, skip_values=True):
            try:
                with open(path, encoding="utf-8", errors="replace") as f:
                    rows = [r for r in f.read().splitlines() if not (skip_values and "][V]" in r)]
            except OSError as e:
                return ["(%s)" % e]
            return rows[-count:]
        state = "not started" if not self.process else (
            "running" if self.process.poll() is None else "ended with %s" % self.process.returncode)
        text = ["--- draxim %s (pid %s), web server pid %s" % (
            state, self.process.pid if self.process else "-",
            self.web_server_pid() if self.process and self.process.poll() is None else "-")]
        traces = os.path.join(self.session.path, "QV_TRACES", "draxim")
        for kind in ("ERROR", "INFO"):
            files = sorted(glob.glob(os.path.join(traces, "*_%s_*.log" % kind)))
            if files:
                text.append("--- %s" % files[-1])
                text += tail(files[-1])
        text.append("--- draxim output")
        text += tail(os.path.join(self.session.home, "draxim.log"), skip_values=False)
        return "\n".join(text) + "\n"

    def memory_kb(self, pid, field="VmRSS"):
        with open("/proc/%d/status" % pid) as f:
            for line in f:
                if line.startswith(field + ":"):
                    return int(line.split()[1])
        return -1

    def web_server_pid(self):
        """The pid of draxim's web server child."""
        out = subprocess.run(["ps", "-o", "pid=,args=", "--ppid", str(self.process.pid)],
                             capture_output=True, text=True).stdout
        for line in out.splitlines():
            if "server.app.js" in line:
                return int(line.split()[0])
        return None


def browser(session, width=1280, height=800, open_files=None, args=()):
    """Headless chromium with a profile inside the session's home; with
    open_files, its processes start with that many file descriptors at most
    (the soft limit: chromium raises it again for some of its processes, not
    for the pages' ones); args: more of its command line."""
    options = webdriver.ChromeOptions()
    options.binary_location = CHROMIUM
    # The page's console, for what a failed test prints.
    options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    for arg in ("--headless=new", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage",
                "--no-first-run", "--disable-background-networking", "--disable-component-update",
                "--disable-sync", "--disable-extensions", "--window-size=%d,%d" % (width, height),
                "--user-data-dir=" + os.path.join(session.home, "chromium-%d" % free_port())) + tuple(args):
        options.add_argument(arg)
    service = Service(CHROMEDRIVER, env=session.environment())
    # chromedriver and the browser it starts inherit this process's limit.
    limit = resource.getrlimit(resource.RLIMIT_NOFILE)
    if open_files is not None:
        resource.setrlimit(resource.RLIMIT_NOFILE, (min(open_files, limit[1]), limit[1]))
    try:
        driver = webdriver.Chrome(service=service, options=options)
    finally:
        resource.setrlimit(resource.RLIMIT_NOFILE, limit)
    driver.set_script_timeout(WAIT_TIMEOUT)
    # The page's own area at the given size, whatever the window's decorations.
    driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                           {"width": width, "height": height, "deviceScaleFactor": 1, "mobile": False})
    focused(driver)
    return driver


def focused(driver):
    """The window shown by `driver` behaves as the focused one a person
    types in. Headless chromium gives its windows the focus unevenly (150:
    none, later ones: the first window alone): in a window without it no
    focus event fires and the first Tab only focuses the page."""
    driver.execute_cdp_cmd("Emulation.setFocusEmulationEnabled", {"enabled": True})


def processes_below(pid):
    """Every process started by `pid`, its children's included."""
    found = []
    todo = [pid]
    while todo:
        for child in children(todo.pop()):
            found.append(child)
            todo.append(child)
    return found


def open_files_limit(pid):
    """The soft limit of file descriptors of process `pid`."""
    with open("/proc/%d/limits" % pid) as f:
        for line in f:
            if line.startswith("Max open files"):
                return int(line.split()[3])
    return None


class Relay:
    """A byte pipe between the browser and the web server that can hold the
    link: at `address` (another loopback address, the web server's port) to
    the server's own. While held, what either side sends waits in the relay,
    then goes in the order it came (a link that stalls, then comes back);
    the browser's end of a connection is not passed on, so that what the
    server answers to what came before it is still seen. The browser
    reaches it as localhost (its resolver maps localhost to `address`), so
    the Host it names is one the server takes. Each connection keeps what
    went each way (`Link`); the beats the server sent into the held link
    are the clock a test waits on: the most on one connection, since a
    stream the browser closed goes on beating into the relay."""

    class Link:
        def __init__(self, client, server):
            self.client, self.server = client, server
            self.from_browser = b""
            self.from_server = b""
            self.server_ended = False
            self.beats_held = 0

    def __init__(self, port, address="127.0.0.2"):
        self.target = ("127.0.0.1", port)
        self.listener = socket.create_server((address, port))
        self.address = address
        self.lock = threading.Condition()
        self.holding = False
        self.held = []          # (link, toward the server, bytes), in arrival order
        self.links = []
        self.beats_held = 0
        threading.Thread(target=self._accept, daemon=True).start()

    def resolver_rule(self):
        """The browser's argument that sends localhost to the relay."""
        return "--host-resolver-rules=MAP localhost %s" % self.address

    def _accept(self):
        while True:
            try:
                client, _ = self.listener.accept()
            except OSError:
                return
            try:
                server = socket.create_connection(self.target, timeout=WAIT_TIMEOUT)
            except OSError:
                client.close()
                continue
            server.settimeout(None)
            link = self.Link(client, server)
            with self.lock:
                self.links.append(link)
            for to_server in (True, False):
                threading.Thread(target=self._pump, args=(link, to_server), daemon=True).start()

    def _pump(self, link, to_server):
        source = link.client if to_server else link.server
        while True:
            try:
                data = source.recv(65536)
            except OSError:
                data = b""
            with self.lock:
                if to_server:
                    link.from_browser += data
                else:
                    link.from_server += data
                    link.server_ended = not data
                held = self.holding
                if held:
                    if not to_server:
                        link.beats_held += data.count(b"event: beat")
                        self.beats_held = max(self.beats_held, link.beats_held)
                    self.held.append((link, to_server, data))
                self.lock.notify_all()
            if not held:
                self._deliver(link, to_server, data)
            if not data:
                return

    @staticmethod
    def _deliver(link, to_server, data):
        try:
            if data:
                (link.server if to_server else link.client).sendall(data)
            elif not to_server:
                link.client.shutdown(socket.SHUT_WR)
        except OSError:
            pass

    def hold(self):
        with self.lock:
            self.holding = True
            self.beats_held = 0
            for link in self.links:
                link.beats_held = 0

    def release(self):
        """Lets what was held go, in the order it came, and the link go on."""
        with self.lock:
            self.holding = False
            held, self.held = self.held, []
        for link, to_server, data in held:
            self._deliver(link, to_server, data)

    def held_beats(self):
        with self.lock:
            return self.beats_held

    def wait_beats(self, count, timeout=START_TIMEOUT):
        """Waits until the server has sent `count` beats into the held link:
        that many of its seconds."""
        with self.lock:
            if not self.lock.wait_for(lambda: self.beats_held >= count, timeout=timeout):
                raise TimeoutError("%d beats held, %d wanted" % (self.beats_held, count))

    def sent(self, marker):
        """The connections on which the browser sent `marker` ("POST /api/replace"),
        each with how much the server had sent on it by then: [(link, start)]."""
        with self.lock:
            return [(link, len(link.from_server)) for link in self.links if marker.encode() in link.from_browser]

    def wait_answer(self, link, start, timeout=WAIT_TIMEOUT):
        """Waits until the server has answered on `link` since byte `start` of
        what it sent there, or closed it; returns what it sent since."""
        with self.lock:
            if not self.lock.wait_for(lambda: link.server_ended or b"HTTP/1.1 " in link.from_server[start:], timeout=timeout):
                raise TimeoutError("the server neither answered nor closed")
            return link.from_server[start:]

    def close(self):
        self.release()
        self.listener.close()
        with self.lock:
            for link in self.links:
                link.client.close()
                link.server.close()


class DevTools:
    """A DevTools protocol session of its own on the browser's page (beside
    chromedriver's): commands, and handlers of its events, which run on the
    session's reading thread. The browser's requests can be held and
    answered from it (Fetch.enable, Fetch.requestPaused)."""

    def __init__(self, driver):
        from urllib.parse import urlparse
        from urllib.request import urlopen
        from wsproto import ConnectionType, WSConnection
        from wsproto.events import AcceptConnection, Request
        address = driver.capabilities["goog:chromeOptions"]["debuggerAddress"]
        with urlopen("http://%s/json/list" % address, timeout=WAIT_TIMEOUT) as answer:
            page = next(t for t in json.load(answer) if t["type"] == "page")
        url = urlparse(page["webSocketDebuggerUrl"])
        self.sock = socket.create_connection((url.hostname, url.port), timeout=WAIT_TIMEOUT)
        self.ws = WSConnection(ConnectionType.CLIENT)
        self.sock.sendall(self.ws.send(Request(host=url.netloc, target=url.path)))
        self.handlers = {}
        self.answers = {}
        self.next_id = 0
        self.text = ""
        self.send_lock = threading.Lock()
        self.answered = threading.Condition()
        if not any(isinstance(e, AcceptConnection) for e in self._events()):
            raise RuntimeError("the browser refused a DevTools session")
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()

    def _events(self):
        from wsproto.events import Ping
        data = self.sock.recv(1 << 16)
        if not data:
            raise EOFError("DevTools session closed")
        self.ws.receive_data(data)
        events = list(self.ws.events())
        for event in events:
            if isinstance(event, Ping):
                with self.send_lock:
                    self.sock.sendall(self.ws.send(event.response()))
        return events

    def _read(self):
        from wsproto.events import CloseConnection, TextMessage
        self.sock.settimeout(None)
        try:
            while True:
                for event in self._events():
                    if isinstance(event, CloseConnection):
                        return
                    if not isinstance(event, TextMessage):
                        continue
                    self.text += event.data
                    if not event.message_finished:
                        continue
                    message, self.text = json.loads(self.text), ""
                    if "id" in message:
                        with self.answered:
                            self.answers[message["id"]] = message
                            self.answered.notify_all()
                    elif message.get("method") in self.handlers:
                        self.handlers[message["method"]](message.get("params", {}))
        except (OSError, EOFError, ValueError):
            return

    def post(self, method, params=None):
        """Sends a command without waiting for its answer (from a handler)."""
        from wsproto.events import TextMessage
        with self.send_lock:
            self.next_id += 1
            number = self.next_id
            self.sock.sendall(self.ws.send(TextMessage(data=json.dumps({"id": number, "method": method, "params": params or {}}))))
        return number

    def command(self, method, params=None):
        """Sends a command and returns its result."""
        number = self.post(method, params)
        with self.answered:
            if not self.answered.wait_for(lambda: number in self.answers, timeout=WAIT_TIMEOUT):
                raise TimeoutError("no answer to " + method)
            answer = self.answers.pop(number)
        if "error" in answer:
            raise RuntimeError("%s: %s" % (method, answer["error"]))
        return answer.get("result", {})

    def close(self):
        try:
            self.sock.close()
        except OSError:
            pass
        self.reader.join(timeout=WAIT_TIMEOUT)


class HeldRequests:
    """The page's requests whose URL matches `pattern` (DevTools' Fetch
    pattern) and whose body holds `text`, held until the test answers them
    (the others go): wait(count) until that many are held, refuse(status,
    body) answers the oldest in the browser's place, fail() as a link that
    broke, let() sends it on; headers() are the oldest's. close() lets the
    rest go."""

    def __init__(self, driver, pattern, text=""):
        self.tools = DevTools(driver)
        self.held = []
        self.requests = {}
        self.cond = threading.Condition()

        def paused(params):
            if text in params["request"].get("postData", ""):
                with self.cond:
                    self.held.append(params["requestId"])
                    self.requests[params["requestId"]] = params["request"]
                    self.cond.notify_all()
            else:
                self.tools.post("Fetch.continueRequest", {"requestId": params["requestId"]})
        self.tools.handlers["Fetch.requestPaused"] = paused
        self.tools.command("Fetch.enable", {"patterns": [{"urlPattern": pattern}]})

    def wait(self, count=1):
        with self.cond:
            if not self.cond.wait_for(lambda: len(self.held) >= count, timeout=WAIT_TIMEOUT):
                raise TimeoutError("%d requests held, %d wanted" % (len(self.held), count))

    def _next(self):
        self.wait(1)
        with self.cond:
            return self.held.pop(0)

    def headers(self):
        """The headers of the oldest request held."""
        self.wait(1)
        with self.cond:
            return self.requests[self.held[0]].get("headers", {})

    def refuse(self, status=500, body=b""):
        import base64
        self.tools.command("Fetch.fulfillRequest", {"requestId": self._next(), "responseCode": status,
                                                    "responseHeaders": [{"name": "Content-Type", "value": "application/json"}],
                                                    "body": base64.b64encode(body).decode()})

    def fail(self):
        self.tools.command("Fetch.failRequest", {"requestId": self._next(), "errorReason": "ConnectionRefused"})

    def let(self):
        self.tools.command("Fetch.continueRequest", {"requestId": self._next()})

    def close(self):
        """Lets the held requests go and holds no more (once; again does nothing)."""
        with self.cond:
            held, self.held = self.held, []
            tools, self.tools = self.tools, None
        if tools is None:
            return
        for request in held:
            tools.post("Fetch.continueRequest", {"requestId": request})
        try:
            tools.command("Fetch.disable")
        finally:
            tools.close()


class DeviceTestCase(unittest.TestCase):
    """One device for the tests of a class, without a browser: its web
    server's port (http), supervisor and workers; a failed test prints what
    the device was doing. environment(session) adds to draxim's environment."""

    @classmethod
    def environment(cls, session):
        return {}

    @classmethod
    def setUpClass(cls):
        cls.session = Session()
        cls.device = Device(cls.session)
        added = cls.environment(cls.session)
        saved = {name: os.environ.get(name) for name in added}
        os.environ.update(added)
        try:
            cls.device.start()
        except Exception:
            cls.device.stop()
            cls.session.cleanup()
            raise
        finally:
            for name, value in saved.items():
                if value is None:
                    del os.environ[name]
                else:
                    os.environ[name] = value
        cls.http = cls.session.http_port
        cls.supervisor = cls.device.web_server_pid()
        cls.workers = sorted(children(cls.supervisor))

    @classmethod
    def tearDownClass(cls):
        cls.device.stop()
        cls.session.cleanup()

    def tearDown(self):
        result = getattr(getattr(self, "_outcome", None), "result", None)
        if result is not None and any(test is self for test, _ in result.failures + result.errors):
            sys.stderr.write(self.device.diagnostics())


class WebTestCase(unittest.TestCase):
    """One device and one browser for the tests of a class (its OPEN_FILES:
    the browser's limit of file descriptors, see browser(); browser_args():
    more of the browser's command line, once the device runs;
    environment(session): more of draxim's environment)."""

    OPEN_FILES = None

    @classmethod
    def environment(cls, session):
        return {}

    @classmethod
    def browser_args(cls):
        return ()

    @classmethod
    def setUpClass(cls):
        # Undone as class cleanups: also when a subclass's own set-up fails
        # after this one (a device left running otherwise).
        cls.session = Session()
        cls.addClassCleanup(cls.session.cleanup)
        cls.device = Device(cls.session, cls.environment(cls.session))
        cls.addClassCleanup(cls.device.stop)
        cls.device.start()
        cls.driver = browser(cls.session, open_files=cls.OPEN_FILES, args=cls.browser_args())
        cls.addClassCleanup(cls.driver.quit)
        cls.base = "http://127.0.0.1:%d/" % cls.session.http_port

    @classmethod
    def tearDownClass(cls):
        """The browser, the device and the session go in the class cleanups."""

    def tearDown(self):
        # A failed test says what the device was doing; a passed one removes
        # the time-out screenshot an earlier failed run of it left.
        result = getattr(getattr(self, "_outcome", None), "result", None)
        if result is None:
            return
        if any(test is self for test, _ in result.failures + result.errors):
            sys.stderr.write(self.device.diagnostics())
            sys.stderr.write(self.console())
        else:
            stale = os.path.join(SCREENSHOTS, "timeout-" + self.id().split(".")[-1] + ".png")
            if os.path.exists(stale):
                os.remove(stale)

    def console(self):
        """The last lines the page wrote to its console (errors it threw
        included)."""
        try:
            rows = self.driver.get_log("browser")
        except Exception as e:  # a browser that has gone
            return "--- page console unavailable (%s)\n" % e
        text = ["--- page console"] + ["%s %s" % (r.get("level"), r.get("message")) for r in rows[-30:]]
        return "\n".join(text) + "\n"

    # ---------------------------------------------------------- browser
    def open(self, fragment=""):
        """Loads the page at `fragment` ("#/explorer/...") and waits for the
        frame to be ready and connected."""
        self.driver.get(self.base + fragment)
        # A window opened or switched to since is one a person has clicked in.
        focused(self.driver)
        self.wait_js("return document.body.dataset.frame === 'ready' && document.body.dataset.device === 'up'")

    def js(self, script, *args):
        return self.driver.execute_script(script, *args)

    def wait_js(self, script, *args, timeout=WAIT_TIMEOUT, what=None):
        """Waits for script to return a true value; what, when given, says
        in the failure what the page held instead."""
        def check(_):
            try:
                return self.driver.execute_script(script, *args)
            except JavascriptException:
                return False
        try:
            return WebDriverWait(self.driver, timeout, poll_frequency=0.02).until(check)
        except TimeoutException:
            self.screenshot("timeout-" + self.id().split(".")[-1])
            raise AssertionError("timed out waiting for: " + script + ("; " + what() if what else "")
                                 + "; " + self.page_state())

    def page_state(self):
        """What the page says at a time-out, for the failure's text (its screenshot may be gone by the
        time it is looked at: a passing run of the same test removes it): the frame's and the device's
        states, the banner and every status line that says something."""
        try:
            return "the page: " + self.driver.execute_script(
                "const b = document.body.dataset; const banner = document.getElementById('frame-down');"
                "const lines = [...document.querySelectorAll('.op-message')].map((e) => e.textContent.trim()).filter(Boolean);"
                "return JSON.stringify({ frame: b.frame, device: b.device,"
                " banner: banner && !banner.hidden ? banner.textContent : null, lines: lines.slice(0, 8) });")
        except WebDriverException as e:
            return "the page could not be read (%s)" % e.__class__.__name__

    def click_css(self, selector, timeout=WAIT_TIMEOUT):
        """Clicks the element once it is there: found and clicked in one step,
        as the page may draw it late or redraw it in between. The element takes
        the focus first, as with a person's click (a field keeps what the
        device sends out of an input being typed in)."""
        self.wait_js("const e = document.querySelector(arguments[0]); if (!e) return false;"
                     " e.focus({preventScroll: true}); e.click(); return true;",
                     selector, timeout=timeout)

    def hold_requests(self, pattern, text=""):
        """HeldRequests of this browser, let go at the test's end."""
        held = HeldRequests(self.driver, pattern, text)
        self.addCleanup(held.close)
        return held

    def slow_3g(self):
        """A blank document on DevTools' Slow 3G (400 kbit/s each way, 2 s of
        latency a request), the cache off; the usual network back at the
        test's end."""
        self.driver.get("about:blank")
        self.driver.execute_cdp_cmd("Network.enable", {})
        self.driver.execute_cdp_cmd("Network.setCacheDisabled", {"cacheDisabled": True})
        self.driver.execute_cdp_cmd("Network.emulateNetworkConditions", SLOW_3G)
        self.addCleanup(self.driver.execute_cdp_cmd, "Network.setCacheDisabled", {"cacheDisabled": False})
        self.addCleanup(self.driver.execute_cdp_cmd, "Network.emulateNetworkConditions",
                        {"offline": False, "latency": 0, "downloadThroughput": -1, "uploadThroughput": -1})

    def wait_css(self, selector, timeout=WAIT_TIMEOUT):
        self.wait_js("return document.querySelector(arguments[0]) !== null", selector, timeout=timeout)
        return self.driver.find_element(By.CSS_SELECTOR, selector)

    def wait_text(self, selector, text, timeout=WAIT_TIMEOUT):
        self.wait_js("const e = document.querySelector(arguments[0]); return e !== null && "
                     "(e.value !== undefined && e.tagName !== 'DIV' ? e.value : e.textContent).trim() === arguments[1]",
                     selector, text, timeout=timeout)

    # What a page's status line says, each thing apart (app/outcomes.js), in its order.
    SAID = ("const l = document.querySelector(arguments[0]);"
            " return l ? [...l.querySelectorAll(':scope > .op-said')].map((e) => e.textContent.trim()) : [];")

    def said(self, selector):
        """The things the status line at `selector` says, in its order."""
        return self.js(self.SAID, selector)

    def wait_said(self, selector, text, start=False, timeout=WAIT_TIMEOUT):
        """Waits for the status line at `selector` to say `text` (one of its
        things; start: one that begins with it); returns what it says."""
        return self.wait_js("const said = (() => { " + self.SAID.replace("return", "return", 1) + " })();"
                            " return said.some((t) => arguments[2] ? t.startsWith(arguments[1]) : t === arguments[1]) && said",
                            selector, text, start, timeout=timeout,
                            what=lambda: "the line says %r" % self.said(selector))

    def screenshot(self, name, show=None):
        """Saves the window as build/webui-screenshots/<name>.png; show, a
        selector, is scrolled into the window first (the harness clicks
        without scrolling, where a person would have scrolled to it)."""
        if show is not None:
            self.js("document.querySelector(arguments[0]).scrollIntoView({block: 'center'})", show)
        os.makedirs(SCREENSHOTS, exist_ok=True)
        path = os.path.join(SCREENSHOTS, name + ".png")
        self.driver.save_screenshot(path)
        return path

    # ---------------------------------------------------------- accessibility
    def accessible(self, selector):
        """What the browser's accessibility tree holds of each element at
        `selector` (DevTools' Accessibility domain, as a screen reader is
        told): [{role, name, live, atomic, ignored}], live and atomic the
        node's own aria-live and aria-atomic as the browser takes them
        ("polite", "assertive"; None when it is no live region)."""
        root = self.driver.execute_cdp_cmd("DOM.getDocument", {"depth": 0})["root"]["nodeId"]
        found = self.driver.execute_cdp_cmd("DOM.querySelectorAll", {"nodeId": root, "selector": selector})["nodeIds"]
        out = []
        for node in found:
            ax = self.driver.execute_cdp_cmd("Accessibility.getPartialAXTree", {"nodeId": node, "fetchRelatives": False})["nodes"][0]
            props = {p["name"]: p["value"].get("value") for p in ax.get("properties", [])}
            out.append({"role": ax.get("role", {}).get("value"), "name": ax.get("name", {}).get("value", ""),
                        "live": props.get("live"), "atomic": props.get("atomic"), "ignored": ax.get("ignored", False)})
        return out

    AXE = os.path.join(SOURCE_DIR, "webapp", "node_modules", "axe-core", "axe.min.js")

    def axe(self, context="body"):
        """The critical, serious and moderate rule violations axe-core finds in
        the page (in `context`, a selector): [(rule, impact, count, first target)]."""
        if not os.path.exists(self.AXE):
            missing_tool_in_test("axe-core (scripts/setup installs webapp/node_modules)")
        if not self.js("return typeof window.axe === 'object'"):
            with open(self.AXE, encoding="utf-8") as f:
                self.js(f.read() + "\n;return true;")
        # An element a live change drew again while axe looked at it is no
        # longer in the page: what axe says of it (measured detached) is left out.
        # axe walks the whole document (the pages visited stay mounted): 3-4 s
        # for 13,000 elements here, tens of seconds on Debian 12's Chromium on
        # two busy processors. Its bound is a guard against a hang, that of
        # the long operations.
        self.driver.set_script_timeout(START_TIMEOUT)
        try:
            return self.driver.execute_async_script("""
                const done = arguments[arguments.length - 1];
                axe.run(document.querySelector(arguments[0]), { resultTypes: ['violations'], elementRef: true })
                  .then((r) => done(r.violations.filter((v) => ['critical', 'serious', 'moderate'].includes(v.impact))
                    .map((v) => ({ ...v, nodes: v.nodes.filter((n) => !n.element || n.element.isConnected) }))
                    .filter((v) => v.nodes.length > 0)
                    .map((v) => [v.id, v.impact, v.nodes.length, v.nodes[0].target.join(' ') + ' ' + v.nodes[0].html.slice(0, 90)])),
                        (e) => done([['axe-error', String(e), 0, '']]));""", context)
        finally:
            self.driver.set_script_timeout(WAIT_TIMEOUT)

    # ---------------------------------------------------------- HTTP API
    def api(self, method, route, body=None, headers=None):
        """One request to the web server: (status, parsed JSON body)."""
        import http.client
        conn = http.client.HTTPConnection("127.0.0.1", self.session.http_port, timeout=WAIT_TIMEOUT)
        data = json.dumps(body).encode() if body is not None else None
        conn.request(method, route, body=data, headers=headers or {})
        res = conn.getresponse()
        text = res.read()
        conn.close()
        try:
            return res.status, json.loads(text)
        except ValueError:
            return res.status, text


def main():
    for program in (CHROMIUM, CHROMEDRIVER):
        if not os.access(program, os.X_OK):
            missing_tool(program)
    unittest.main(verbosity=2)
