"""How the real draxim ends a start it cannot serve, and how it stops.

- Refusals: a session folder (or a folder of its banks) that cannot be
  written, a session folder another draxim runs on, a control port another
  program holds, a port of the web server
  that is taken, a session without a web application, and settings.ini port
  values that are not ports each end the start with exit status 255 and one
  "draxim: <reason>" line on the standard error, and leave no port of the
  session bound.
- Restarts: a device with its real web server, killed (SIGKILL) or stopped
  with SIGINT, started again at once on the same session: its web server is
  up each time (its ports were let go with the device).
- A web server that ends while the device runs is started again; the
  device holds the web server's listening sockets through it.
- A stop ends every process of the web server within its bound, a stopped
  (SIGSTOP) or deaf one too; a request it has read is answered first.
- Signals: SIGTERM, SIGINT, SIGHUP, and SIGINT inherited as ignored (a
  script's background job), each 0 to 300 ms after writes the device has
  echoed (labels, and the screens' state in start-up mode 2): the device
  ends with 0 and every write is there at the next start.
"""

import concurrent.futures
import json
import os
import re
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time
import unittest
import urllib.request

SOURCE_DIR = os.environ.get("DRX_SOURCE_DIR", os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "..")))
sys.path.insert(0, os.path.join(SOURCE_DIR, "tests", "common"))
sys.path.insert(0, os.path.join(SOURCE_DIR, "scripts"))

from drxports import can_listen, free_port  # noqa: E402
import showready  # noqa: E402
from drxsession import (DRAXIM, PORT_KEYS, WEB_SERVER_SCRIPT as SCRIPT, copy_resources, gone,  # noqa: E402
                        private_env, put_idle_web_server, temp_root, write_settings)

# Bounds for a loaded machine; every wait ends as soon as what it waits for comes.
TIMEOUT = 120
NOBODY = 65534
AS_ROOT = os.geteuid() == 0
SERVED = ("PORT", "QVJ_EXT_PORT", "QVJ_INT_PORT", "QVP_INT_PORT")


def wait_until(condition, what, timeout=TIMEOUT):
    end = time.monotonic() + timeout
    while not condition():
        if time.monotonic() > end:
            raise AssertionError("%s: not within %d s" % (what, timeout))
        time.sleep(0.02)


class Session:
    """A session folder on private ports, with its own HOME; `web` is
    "real" (the built web application), "stand-in" or None."""

    def __init__(self, root, web="stand-in"):
        self.path = tempfile.mkdtemp(prefix="ends-", dir=root)
        self.home = os.path.join(self.path, "home")
        self.folder = os.path.join(self.path, "session")
        for folder in (self.folder, os.path.join(self.home, "tmp")):
            os.makedirs(folder, mode=0o700)
        self.ports = {key: free_port() for key in PORT_KEYS}
        self.settings()
        if web == "real":
            copy_resources(self.folder)
        elif web == "stand-in":
            put_idle_web_server(self.folder)

    def settings(self, extra=""):
        write_settings(self.folder, self.ports)
        if extra:
            path = os.path.join(self.folder, "settings.ini")
            with open(path, encoding="utf-8") as f:
                text = f.read()
            key = extra.split("=", 1)[0] + "="
            lines = [line for line in text.split("\n") if not line.startswith(key)]
            lines.insert(1, extra)
            with open(path, "w", encoding="utf-8") as f:
                f.write("\n".join(lines))

    def start(self, before=()):
        return subprocess.Popen(list(before) + [DRAXIM, self.folder + "/"], env=private_env(self.home),
                                stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                cwd=self.home)

    def device(self, process):
        """QVP and QVJ clients of the session's draxim, once it says it is ready."""
        device = showready.Device(self.ports["QVP_INT_PORT"], self.ports["QVJ_INT_PORT"])
        device.wait_ready(TIMEOUT, alive=lambda: process.poll() is None)
        return device

    def free(self):
        """The session's served ports that something still listens on."""
        return [self.ports[key] for key in SERVED if not can_listen(self.ports[key])]

    def cleanup(self):
        for top, folders, files in os.walk(self.path):
            for name in folders:
                os.chmod(os.path.join(top, name), 0o700)
        shutil.rmtree(self.path, ignore_errors=True)


def end_of(process):
    """Exit status and standard error of a draxim that ends by itself."""
    try:
        _, err = process.communicate(timeout=TIMEOUT)
    except subprocess.TimeoutExpired:
        process.kill()
        process.communicate()
        raise AssertionError("draxim did not end")
    return process.returncode, err.decode("utf-8", "replace")


def give_to_nobody(path, keep_root=()):
    """For root: the session becomes nobody's (its folders traversable from
    the top), but for the paths in keep_root, which stay root's: nobody then
    cannot write them, as an ordinary user cannot write a folder it does not
    own."""
    up = os.path.dirname(path)
    while up not in ("/", ""):
        mode = os.stat(up).st_mode
        os.chmod(up, mode | 0o001)
        up = os.path.dirname(up)
    for top, folders, files in os.walk(path):
        for name in [top] + [os.path.join(top, f) for f in files]:
            os.chown(name, NOBODY, NOBODY)
    for name in keep_root:
        os.chown(name, 0, 0)


# The stop's line once it has waited a second for the disk.
STOP_WAITING = "draxim: stopping: waiting for the disk"


class StartRefusals(unittest.TestCase):
    """Each case ends the start with 255, its reason on stderr, no port left bound."""

    def setUp(self):
        self.root = temp_root()

    def refused(self, session, reason, before=(), held=None):
        code, err = end_of(session.start(before))
        if held:
            held.close()
        self.assertEqual(code, 255, err)
        # On a slow disk the stop after the refusal says what it waits for.
        lines = [line for line in err.strip("\n").split("\n") if not line.startswith(STOP_WAITING)]
        self.assertEqual(len(lines), 1, err)
        self.assertTrue(lines[0].startswith("draxim: " + reason), "%r does not start with %r" % (lines[0], reason))
        self.assertEqual(session.free(), [])
        return lines[0]

    def test_folders_that_cannot_be_written(self):
        for name, sub in (("session folder", ""), ("banks' folder", "QV_USER_INTERNAL/SaveVarFileBank"),
                          ("a variable's bank folder", "QV_USER_INTERNAL/SaveVarFileBank/xDEV_LABEL")):
            with self.subTest(name):
                session = Session(self.root)
                self.addCleanup(session.cleanup)
                target = os.path.join(session.folder, sub) if sub else session.folder
                os.makedirs(target, exist_ok=True)
                before = ()
                if AS_ROOT:
                    give_to_nobody(session.path, keep_root=[target])
                    os.chmod(target, 0o755)
                    before = ("setpriv", "--reuid=%d" % NOBODY, "--regid=%d" % NOBODY, "--clear-groups")
                else:
                    os.chmod(target, 0o555)
                what = "the session folder" if not sub else "a folder of the memory banks"
                self.refused(session, "%s: %s cannot be written (Permission denied)" % (target, what), before)

    def test_settings_that_are_not_ports(self):
        cases = (("QVP_INT_PORT=abc", "QVP_INT_PORT=abc is not a port"),
                 ("PORT=91183", "PORT=91183 is not a port"),
                 ("QVJ_INT_PORT=-39888", "QVJ_INT_PORT=-39888 is not a port"),
                 ("PORT=70000", "PORT=70000 is not a port"),
                 ("QVJ_EXT_PORT=3000,3001", "QVJ_EXT_PORT=3000,3001 is not a port"),
                 ("QV_TK880_2_PORT=0", "QV_TK880_2_PORT=0 is not a port"),
                 ("PORT=", "PORT= is not a port"))
        for line, reason in cases:
            with self.subTest(line):
                session = Session(self.root)
                self.addCleanup(session.cleanup)
                session.settings(line)
                settings = os.path.join(session.folder, "settings.ini")
                self.refused(session, "%s: %s (a number from 1 to 65535)" % (settings, reason))
        with self.subTest("a port twice"):
            session = Session(self.root)
            self.addCleanup(session.cleanup)
            session.settings("PORT=%d" % session.ports["QVP_INT_PORT"])
            settings = os.path.join(session.folder, "settings.ini")
            self.refused(session, "%s: PORT and QVP_INT_PORT are both %d (each port must differ)"
                         % (settings, session.ports["QVP_INT_PORT"]))
        with self.subTest("a controller port on the QVP port"):
            session = Session(self.root)
            self.addCleanup(session.cleanup)
            session.settings("QV_TK880_2_PORT=%d" % session.ports["QVP_INT_PORT"])
            settings = os.path.join(session.folder, "settings.ini")
            self.refused(session, "%s: QVP_INT_PORT and QV_TK880_2_PORT are both %d (each port must differ)"
                         % (settings, session.ports["QVP_INT_PORT"]))
        # What QSettings would hide: the last of a key given twice, a value's blanks.
        for name, change, reason in (
                ("a key twice", lambda text: text.replace("[General]\n", "[General]\nPORT=%d\n" % free_port(), 1),
                 "PORT is given twice (PORT="),
                ("a blank before a value", lambda text: text.replace("\nPORT=", "\nPORT= ", 1),
                 '"PORT= '),
                ("a blank after a value", lambda text: re.sub(r"\nVERSION=([^\n]*)\n", r"\nVERSION=\1 \n", text, 1),
                 '"VERSION=')):
            with self.subTest(name):
                session = Session(self.root)
                self.addCleanup(session.cleanup)
                settings = os.path.join(session.folder, "settings.ini")
                with open(settings, encoding="utf-8") as f:
                    text = f.read()
                changed = change(text)
                self.assertNotEqual(changed, text)
                with open(settings, "w", encoding="utf-8") as f:
                    f.write(changed)
                self.refused(session, "%s: %s" % (settings, reason))
        with self.subTest("settings.ini that cannot be read"):
            session = Session(self.root)
            self.addCleanup(session.cleanup)
            settings = os.path.join(session.folder, "settings.ini")
            before = ()
            if AS_ROOT:
                give_to_nobody(session.path, keep_root=[settings])
                before = ("setpriv", "--reuid=%d" % NOBODY, "--regid=%d" % NOBODY, "--clear-groups")
            os.chmod(settings, 0o600 if AS_ROOT else 0o000)
            self.refused(session, "%s cannot be read (" % settings, before)

    def test_ports_another_program_holds(self):
        for key, what in (("QVP_INT_PORT", "cannot listen on the QVP port %d (QVP_INT_PORT): "),
                          ("QVJ_INT_PORT", "cannot listen on the QVJ port %d (QVJ_INT_PORT): "),
                          ("PORT", "cannot listen on the HTTP port %d (PORT): Address already in use"),
                          ("QVJ_EXT_PORT",
                           "cannot listen on the external QVJ port %d (QVJ_EXT_PORT): Address already in use")):
            with self.subTest(key):
                session = Session(self.root)
                self.addCleanup(session.cleanup)
                held = socket.socket()
                # As the device binds: an earlier test's connection on this
                # port still in TIME_WAIT does not stop the holder.
                held.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
                held.bind(("127.0.0.1", session.ports[key]))
                held.listen(1)
                try:
                    line = self.refused(session, what % session.ports[key], held=held)
                finally:
                    held.close()
                # The reason names the port.
                self.assertIn(str(session.ports[key]), line)

    def test_a_session_another_device_uses(self):
        """A second start on a session a device runs on is refused; the
        first keeps every write; a kill of the holder frees the session."""
        session = Session(self.root)
        self.addCleanup(session.cleanup)
        first = session.start()
        try:
            device = session.device(first)
            device.qvp_ask('"kept by the first"DVlab', "DVlab")
            device.qvp_ask('3,"in 3"INlab', "INlab3,")
            lock = os.path.join(session.folder, "draxim.lock")
            self.assertEqual(os.stat(lock).st_mode & 0o777, 0o600)
            with open(lock) as f:
                self.assertEqual(f.read(), "%d\n" % first.pid)
            # The second device on other ports, as a second settings.ini
            # would give them.
            session.ports = {key: free_port() for key in PORT_KEYS}
            session.settings()
            self.refused(session, "%s is in use by process %d" % (session.folder, first.pid))
            self.assertIsNone(first.poll())
            self.assertEqual(device.qvp_ask("DVlab", "DVlab"), 'DVlab"kept by the first"')
            device.qvp_ask('4,"in 4"INlab', "INlab4,")
            device.close()
            first.terminate()
            self.assertEqual(end_of(first), (0, ""))
        finally:
            if first.poll() is None:
                first.kill()
                first.communicate()
        want = ('DVlab"kept by the first"', 'INlab3,"in 3"', 'INlab4,"in 4"')
        for ending in ("SIGKILL", "SIGTERM"):
            process = session.start()
            try:
                device = session.device(process)
                self.assertEqual((device.qvp_ask("DVlab", "DVlab"), device.qvp_ask("3,INlab", "INlab3,"),
                                  device.qvp_ask("4,INlab", "INlab4,")), want)
                device.close()
                # The kernel lets the lock go with the killed holder.
                process.send_signal(signal.SIGKILL if ending == "SIGKILL" else signal.SIGTERM)
                code, err = end_of(process)
                self.assertEqual(code, -signal.SIGKILL if ending == "SIGKILL" else 0, err)
            finally:
                if process.poll() is None:
                    process.kill()
                    process.communicate()

    def test_no_web_application(self):
        session = Session(self.root, web=None)
        self.addCleanup(session.cleanup)
        self.refused(session, "the web server did not start: the session has no web application (%s is missing)"
                     % os.path.join(session.folder, SCRIPT))


def http_answer(port):
    """The status of GET / on the device's HTTP port, or the error that came instead. The port is the
    device's from its start: a connection waits there for the web server as long as the suite waits."""
    try:
        with urllib.request.urlopen("http://127.0.0.1:%d/" % port, timeout=TIMEOUT) as answer:
            return answer.status
    except OSError as e:
        return repr(e)


def http_up(port):
    return http_answer(port) == 200


class Restarts(unittest.TestCase):
    """Started again at once after SIGKILL or SIGINT (twenty of each, in
    turn), the device has its web server each time."""

    def test_immediate_restarts_have_their_web_server(self):
        session = Session(temp_root(), web="real")
        self.addCleanup(session.cleanup)
        process = session.start()
        try:
            for cycle in range(40):
                session.device(process).close()
                answer = http_answer(session.ports["PORT"])
                self.assertEqual(answer, 200, "cycle %d: no web server" % cycle)
                process.send_signal(signal.SIGKILL if cycle % 2 == 0 else signal.SIGINT)
                process.wait(TIMEOUT)
                self.assertEqual(process.returncode, -signal.SIGKILL if cycle % 2 == 0 else 0,
                                 process.stderr.read())
                process.stderr.close()
                process = session.start()
        finally:
            process.kill()
            process.wait()
            process.stderr.close()


class WebServerRestart(unittest.TestCase):
    """A web server that ends while the device runs (its primary stopped,
    or killed) is started again by the device, which stays up; each end is
    an error trace line."""

    def test_web_server_comes_back(self):
        session = Session(temp_root(), web="real")
        self.addCleanup(session.cleanup)
        process = session.start()
        try:
            session.device(process).close()
            for number, sig in enumerate((signal.SIGTERM, signal.SIGKILL), 1):
                server = web_server_of(process.pid)
                self.assertIsNotNone(server, "no web server beside draxim")
                os.kill(server, sig)
                wait_until(lambda: web_server_of(process.pid) not in (None, server) and
                           http_up(session.ports["PORT"]), "the web server started again")
                self.assertIsNone(process.poll())
                self.assertEqual(error_trace(session).count("The web server stopped"), number)
            device = session.device(process)
            self.assertEqual(device.qvp_read("SYrdy"), "1")
            device.close()
            process.terminate()
            self.assertEqual(end_of(process)[0], 0)
        finally:
            if process.poll() is None:
                process.kill()
                process.communicate()


# A web server stand-in that serves on the listening sockets draxim hands it
# (fd 3 HTTP, fd 4 external QVJ: each answers its name and closes), with a
# worker process that holds the HTTP one; once both listen it writes
# "<pid> <worker pid>" to web-pids in the session and says it serves.
FD_WEB_SERVER = """
const fs = require('fs');
const net = require('net');
const { spawn } = require('child_process');
%s
const worker = spawn(process.execPath, ['-e', 'setInterval(() => {}, 1000)'],
  { stdio: ['ignore', 'ignore', 'ignore', 3] });
const serve = (fd, name) => new Promise((resolve) => {
  net.createServer((c) => c.end(name + ' ' + process.pid + '\\n')).listen({ fd }, resolve);
});
Promise.all([serve(3, 'http'), serve(4, 'qvj')]).then(() => {
  fs.writeFileSync('web-pids.tmp', process.pid + ' ' + worker.pid + '\\n');
  fs.renameSync('web-pids.tmp', 'web-pids');
  console.log('web server: http://127.0.0.1:0/ (stand-in)');
});
process.stdin.on('end', () => process.exit(0)).resume();
"""


def put_fd_web_server(session, prelude=""):
    with open(os.path.join(session.folder, SCRIPT), "w") as f:
        f.write(FD_WEB_SERVER % prelude)


def web_pids(session, not_of=None):
    """The stand-in's process and worker ids, once a stand-in other than
    the one of `not_of` has written them."""
    path = os.path.join(session.folder, "web-pids")

    def written():
        try:
            with open(path) as f:
                pids = [int(pid) for pid in f.read().split()]
        except OSError:
            return None
        return pids if len(pids) == 2 and pids[0] != not_of else None
    wait_until(lambda: written() is not None, "the web server's ids")
    return written()


def ask(port):
    """The answer line of a connection to the port."""
    with socket.create_connection(("127.0.0.1", port), timeout=TIMEOUT) as connection:
        return connection.makefile("rb").readline().decode().strip()


class WebServerSockets(unittest.TestCase):
    """The device listens on the web server's ports itself and hands the
    sockets to each server it starts: a connection made while the server is
    away waits for the next one."""

    def test_ports_held_across_a_restart(self):
        session = Session(temp_root())
        self.addCleanup(session.cleanup)
        put_fd_web_server(session)
        process = session.start()
        try:
            session.device(process).close()
            primary, worker = web_pids(session)
            self.assertEqual(ask(session.ports["PORT"]).split()[0], "http")
            self.assertEqual(ask(session.ports["QVJ_EXT_PORT"]), "qvj %d" % primary)
            self.assertFalse(can_listen(session.ports["PORT"]))
            os.kill(primary, signal.SIGKILL)
            wait_until(lambda: gone(worker), "the worker ended with its server")
            # Made while no server runs: taken by the device's socket, answered by the next server.
            with socket.create_connection(("127.0.0.1", session.ports["QVJ_EXT_PORT"]), timeout=TIMEOUT) as waiting:
                answer = waiting.makefile("rb").readline().decode().strip()
            again = web_pids(session, not_of=primary)[0]
            self.assertEqual(answer, "qvj %d" % again)
            self.assertIsNone(process.poll())
            process.terminate()
            self.assertEqual(end_of(process)[0], 0)
            self.assertEqual(session.free(), [])
        finally:
            if process.poll() is None:
                process.kill()
                process.communicate()


class WebServerStop(unittest.TestCase):
    """A stop of the device ends every process of its web server, whatever
    state it is in (stopped with SIGSTOP, ignoring SIGTERM): within the
    stop's bound (5 s), and its ports are free once the device has gone."""

    def test_stopped_web_server(self):
        for name, prelude in (("ends on SIGTERM", ""),
                              ("ignores SIGTERM", "process.on('SIGTERM', () => {});")):
            with self.subTest(name):
                session = Session(temp_root())
                self.addCleanup(session.cleanup)
                put_fd_web_server(session, prelude)
                process = session.start()
                try:
                    session.device(process).close()
                    pids = web_pids(session)
                    os.killpg(pids[0], signal.SIGSTOP)
                    started = time.monotonic()
                    process.terminate()
                    code, err = end_of(process)
                    took = time.monotonic() - started
                    self.assertEqual(code, 0, err)
                    # The bound, with room for a loaded machine; the fault was 30 s.
                    self.assertLess(took, 20, "the stop took %.1f s" % took)
                    for pid in pids:
                        self.assertTrue(gone(pid), "process %d of the web server outlived draxim" % pid)
                    self.assertEqual(session.free(), [])
                    if prelude:
                        self.assertIn("did not stop within 5000 ms and was killed", error_trace(session))
                finally:
                    if process.poll() is None:
                        process.kill()
                        process.communicate()


# A stand-in whose worker answers the requests it has read only when its
# primary, asked to stop, tells it to (writing read-<n> in the session as it
# reads the n-th); the primary ends once its worker has.
DRAINING_WORKER = r"""
const fs = require('fs');
const net = require('net');
const pending = [];
net.createServer((c) => c.once('data', () => {
  pending.push(c);
  fs.writeFileSync('read-' + pending.length, '');
})).listen({ fd: 3 });
process.stdin.once('data', () => {
  let left = pending.length;
  if (left === 0) process.exit(0);
  for (const c of pending) c.end('answered\n', () => { if (--left === 0) process.exit(0); });
});
"""
DRAINING_WEB_SERVER = r"""
const { spawn } = require('child_process');
const worker = spawn(process.execPath, ['-e', %s], { stdio: ['pipe', 'ignore', 'ignore', 3] });
process.on('SIGTERM', () => worker.stdin.write('stop\n'));
worker.on('exit', () => process.exit(0));
console.log('web server: http://127.0.0.1:0/ (stand-in)');
process.stdin.on('end', () => process.exit(0)).resume();
""" % json.dumps(DRAINING_WORKER)


class WebServerDrain(unittest.TestCase):
    """SIGTERM of the device while its web server holds a request it has
    read: the server is asked to end (its primary alone: its workers end
    when it says), the request is answered in full, and once the device has
    gone its HTTP port refuses connections."""

    def test_read_request_answered(self):
        session = Session(temp_root())
        self.addCleanup(session.cleanup)
        with open(os.path.join(session.folder, SCRIPT), "w") as f:
            f.write(DRAINING_WEB_SERVER)
        process = session.start()
        try:
            session.device(process).close()
            with socket.create_connection(("127.0.0.1", session.ports["PORT"]), timeout=TIMEOUT) as client:
                client.sendall(b"GET / HTTP/1.0\r\n\r\n")
                wait_until(lambda: os.path.exists(os.path.join(session.folder, "read-1")), "the request read")
                process.terminate()
                answer = client.makefile("rb").read()
            self.assertEqual(answer, b"answered\n")
            code, err = end_of(process)
            self.assertEqual(code, 0, err)
            with self.assertRaises(ConnectionRefusedError):
                socket.create_connection(("127.0.0.1", session.ports["PORT"]), timeout=TIMEOUT).close()
        finally:
            if process.poll() is None:
                process.kill()
                process.communicate()


def web_server_of(pid):
    """The process id of draxim's web server (its node child), or None."""
    children = []
    try:
        # Each thread lists the children it started: the web server is the
        # web-interface thread's.
        for task in os.listdir("/proc/%d/task" % pid):
            with open("/proc/%d/task/%s/children" % (pid, task)) as f:
                children += [int(child) for child in f.read().split()]
    except OSError:
        return None
    for child in children:
        try:
            with open("/proc/%d/cmdline" % child, "rb") as f:
                if b"server.app.js" in f.read():
                    return child
        except OSError:
            continue
    return None


def error_trace(session):
    traces = os.path.join(session.folder, "QV_TRACES", "draxim")
    text = ""
    for name in sorted(os.listdir(traces)):
        if "_ERROR_" in name:
            with open(os.path.join(traces, name), encoding="utf-8", errors="replace") as f:
                text += f.read()
    return text


class Signals(unittest.TestCase):
    """Writes the device echoed 0 to 300 ms before a stop signal are kept."""

    def stop_once(self, how, delay, root):
        session = Session(root)
        process = None
        try:
            ignore = how == "SIGINT ignored"
            sig = {"SIGTERM": signal.SIGTERM, "SIGHUP": signal.SIGHUP}.get(how, signal.SIGINT)
            # As a script's background job inherits it: ignored from the start.
            process = session.start(("sh", "-c", 'trap "" INT; exec "$0" "$@"') if ignore else ())
            device = session.device(process)
            label = "%s %d" % (how, delay)
            device.qvp_ask('"%s"DVlab' % label, "DVlab")
            device.qvp_ask('3,"in %d"INlab' % delay, "INlab3,")
            # The screens' state, stored after 2 s and once the device is
            # idle, and put back at the next start in start-up mode 2.
            device.qvp_ask("2SMsmd", "SMsmd")
            device.qvp_ask("0,0,3,%dPRalp" % (10 + delay // 10), "PRalp0,0,3,")
            device.qvp_ask("0,1,3,%dPRalp" % (100 + delay // 10), "PRalp0,1,3,")
            time.sleep(delay / 1000)
            process.send_signal(sig)
            code, err = end_of(process)
            device.close()
            if code != 0:
                return "%s %d ms: exit %s (%s)" % (how, delay, code, err)
            process = session.start()
            device = session.device(process)
            got = (device.qvp_ask("DVlab", "DVlab"), device.qvp_ask("3,INlab", "INlab3,"),
                   device.qvp_ask("0,0,3,PRalp", "PRalp0,0,3,"), device.qvp_ask("0,1,3,PRalp", "PRalp0,1,3,"))
            device.close()
            process.terminate()
            end_of(process)
            want = ('DVlab"%s"' % label, 'INlab3,"in %d"' % delay, "PRalp0,0,3,%d" % (10 + delay // 10),
                    "PRalp0,1,3,%d" % (100 + delay // 10))
            return None if got == want else "%s %d ms: %r, not %r" % (how, delay, got, want)
        finally:
            if process is not None and process.poll() is None:
                process.kill()
                process.communicate()
            session.cleanup()

    def test_stop_signals_keep_the_last_writes(self):
        root = temp_root()
        cases = [(how, delay) for how in ("SIGTERM", "SIGINT", "SIGHUP", "SIGINT ignored") for delay in (0, 100, 300)]
        with concurrent.futures.ThreadPoolExecutor(4) as pool:
            faults = [f for f in pool.map(lambda case: self.stop_once(case[0], case[1], root), cases) if f]
        self.assertEqual(faults, [])


if __name__ == "__main__":
    unittest.main()
