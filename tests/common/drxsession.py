"""A session folder for a draxim a Python test starts: the launcher's default
settings.ini on the given ports, in a short private folder, with an
environment of its own (HOME, TMPDIR and the XDG folders under it)."""

import os
import shutil
import tempfile

SOURCE_DIR = os.environ.get("DRX_SOURCE_DIR", os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "..")))
BUILD_DIR = os.environ.get("DRX_BUILD_DIR", os.path.join(SOURCE_DIR, "build"))
DRAXIM = os.path.join(BUILD_DIR, "draxim")
# The web server a session starts, under its folder.
WEB_SERVER_SCRIPT = os.path.join("QV_APPS", "webapp-bundle", "dist", "server", "server.app.js")
PORT_KEYS = ("PORT", "QVJ_EXT_PORT", "QVJ_INT_PORT", "QVP_INT_PORT",
             "QV_TK880_1_PORT", "QV_TK880_2_PORT", "QV_TK880_3_PORT")
# A web server stand-in for node: it says it serves, as the real one does once
# it listens, idles and ends once its parent is gone (the end of its input).
IDLE_WEB_SERVER = ("process.stdin.on('end', () => process.exit(0)).on('error', () => process.exit(0)).resume();\n"
                   "console.log('web server: http://127.0.0.1:0/ (stand-in)');\n"
                   "setInterval(() => {}, 1000);\n")


def put_idle_web_server(folder):
    """The stand-in in place of the session's web server."""
    script = os.path.join(folder, WEB_SERVER_SCRIPT)
    os.makedirs(os.path.dirname(script))
    with open(script, "w") as f:
        f.write(IDLE_WEB_SERVER)


def temp_root():
    """A short folder for the session: draxim and node make socket paths
    under TMPDIR, which a deep build folder would make too long."""
    base = tempfile.gettempdir()
    return base if len(base) <= 24 or not os.access("/tmp", os.W_OK) else "/tmp"


def write_settings(path, ports):
    """The launcher's default settings.ini, as scripts/run writes it, on the given ports."""
    lines, current = [], None
    with open(os.path.join(SOURCE_DIR, "catalogue", "data", "launcher-settings-default.tsv"), encoding="utf-8") as f:
        for number, row in enumerate(f.read().split("\n")):
            cells = row.split("\t")
            if number == 0 or len(cells) < 4:
                continue
            group = cells[0] or "General"
            if group != current:
                lines.append(("\n" if current else "") + "[%s]" % group)
                current = group
            lines.append("%s=%s" % (cells[1], ports.get(cells[1], cells[3])))
    with open(os.path.join(path, "settings.ini"), "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")


def private_env(home):
    """The environment with HOME, TMPDIR and the XDG folders under `home`."""
    return dict(os.environ, HOME=home, TMPDIR=os.path.join(home, "tmp"),
                XDG_CONFIG_HOME=os.path.join(home, ".config"), XDG_DATA_HOME=os.path.join(home, ".local", "share"),
                XDG_CACHE_HOME=os.path.join(home, ".cache"), XDG_RUNTIME_DIR=os.path.join(home, "tmp"))


def gone(pid):
    """The process has ended (a zombie counts as ended)."""
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().rsplit(")", 1)[1].split()[0] == "Z"
    except OSError:
        return True


def default_version():
    """The simulator version of the launcher's default session ("3_1_78")."""
    with open(os.path.join(SOURCE_DIR, "catalogue", "data", "launcher-settings-default.tsv"), encoding="utf-8") as f:
        for row in f.read().split("\n")[1:]:
            cells = row.split("\t")
            if len(cells) >= 4 and cells[1] == "VERSION":
                return cells[3]
    raise LookupError("no VERSION in launcher-settings-default.tsv")


def copy_resources(path):
    """What the launcher copies into a session of the default version: the
    built web application, the factory EDIDs and LUTs."""
    source = os.path.join(BUILD_DIR, "MERIDANE_" + default_version(), "ressources")
    shutil.copytree(source, path, symlinks=True, dirs_exist_ok=True)
