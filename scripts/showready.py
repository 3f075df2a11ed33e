#!/usr/bin/env python3
"""The demo session's show: a running draxim made show-ready through its own
requests (QVJ writes, read back), as an operator would prepare it.

    python3 scripts/showready.py --session build/demo-session   # prepare
    python3 scripts/showready.py --session DIR --check          # verify on QVP

What it makes, in SHOW below: output 1 on screen S1 with three layers, a
picture imported into the still library and shown by still slot 1, inputs 1
and 2 labelled, the same three layers (input 1 full screen, input 2 in a
box, the still as a logo) on program and preview, the program saved in
screen-preset slot 1, and the start-up mode that keeps the screens across a
restart. Tests import this module (prepare, check, SHOW); it needs Python's
standard library only.
"""

import argparse
import json
import os
import socket
import struct
import sys
import time
import zlib

ROOT = "DeviceObject/"
PRE = "preconfig/resources/new/"
CUR = "preconfig/resources/current/"
# A read the device always answers, sent after each QVJ request: its answer
# closes the request's window.
MARKER = ROOT + "system/@props/platformId"
# Bounds for a loaded machine; every wait ends as soon as its answer comes.
TIMEOUT = 60

# The show. Sources are the device's literals; positions in pixels of the
# screen's 1920x1080 canvas.
SHOW = {
    "screen": "S1",
    "output": "1",
    "inputs": {"IN_1": "Camera 1", "IN_2": "Lectern"},
    "still_slot": 1,
    "still_file": "demo-show-card.png",
    "still_label": "Show logo",
    "layers": [
        # layer, source, posH, posV, sizeH, sizeV
        (1, "LIVE_1", 0, 0, 1920, 1080),
        (2, "LIVE_2", 1120, 80, 720, 405),
        (3, "STILL_1", 80, 860, 320, 180),
    ],
    "preset_slot": 1,
    "preset_label": "Opening",
    "startup_mode": "STATE_BEFORE_SHUTDOWN",
}


class DeviceError(RuntimeError):
    pass


class Device:
    """QVP and QVJ clients of one draxim."""

    def __init__(self, qvp_port, qvj_port, host="127.0.0.1"):
        self.host = host
        self.qvp_port = qvp_port
        self.qvj_port = qvj_port
        self.qvp = None
        self.qvj = None
        self.qvp_buffer = b""
        self.qvj_buffer = b""

    def close(self):
        for sock in (self.qvp, self.qvj):
            if sock is not None:
                sock.close()
        self.qvp = self.qvj = None

    # ------------------------------------------------------------ QVP
    def connect(self, timeout=TIMEOUT, alive=lambda: True):
        """Connects both clients; `alive` tells whether the device still runs."""
        end = time.monotonic() + timeout
        while self.qvp is None or self.qvj is None:
            if not alive():
                raise DeviceError("the device ended before it listened")
            try:
                if self.qvp is None:
                    self.qvp = socket.create_connection((self.host, self.qvp_port), timeout=10)
                if self.qvj is None:
                    self.qvj = socket.create_connection((self.host, self.qvj_port), timeout=10)
            except OSError:
                if time.monotonic() > end:
                    raise DeviceError("nothing listens on ports %d and %d" % (self.qvp_port, self.qvj_port))
                time.sleep(0.1)

    def _qvp_lines(self, end):
        while True:
            while b"\n" in self.qvp_buffer:
                line, self.qvp_buffer = self.qvp_buffer.split(b"\n", 1)
                yield line.decode("utf-8", "replace").strip()
            left = end - time.monotonic()
            if left <= 0:
                return
            self.qvp.settimeout(min(left, 1.0))
            try:
                chunk = self.qvp.recv(65536)
            except socket.timeout:
                continue
            if not chunk:
                raise DeviceError("the device closed its QVP port")
            self.qvp_buffer += chunk

    def qvp_read(self, query, timeout=10):
        """A QVP read ("0,1,3,PRinp"): the value text of its answer
        ("PRinp0,1,3,34" gives "34")."""
        parts = query.split(",")
        code = parts[-1]
        prefix = code + "".join(p + "," for p in parts[:-1])
        self.qvp.sendall(query.encode() + b"\n")
        for line in self._qvp_lines(time.monotonic() + timeout):
            if line.startswith(prefix):
                return line[len(prefix):]
            if line[:1] == "E" and line[1:].isdigit():
                raise DeviceError("%s answered %s" % (query, line))
        raise DeviceError("%s: no answer" % query)

    # ------------------------------------------------------------ QVJ
    def _qvj_frames(self, end):
        while True:
            while b"\x04" in self.qvj_buffer:
                frame, self.qvj_buffer = self.qvj_buffer.split(b"\x04", 1)
                if frame:
                    yield json.loads(frame)
            left = end - time.monotonic()
            if left <= 0:
                return
            self.qvj.settimeout(min(left, 1.0))
            try:
                chunk = self.qvj.recv(1 << 20)
            except socket.timeout:
                continue
            if not chunk:
                raise DeviceError("the device closed its QVJ port")
            self.qvj_buffer += chunk

    def _qvj(self, message, timeout=20):
        mark = {"op": "get", "path": MARKER}
        self.qvj.sendall(json.dumps(message).encode() + b"\x04" + json.dumps(mark).encode() + b"\x04")
        answer = None
        for frame in self._qvj_frames(time.monotonic() + timeout):
            if isinstance(frame.get("error"), list):
                answer = answer or frame
            elif frame.get("path") == message["path"] and answer is None:
                answer = frame
            elif frame.get("path") == MARKER and message["path"] != MARKER:
                break
        else:
            raise DeviceError("%s %s: no answer" % (message["op"], message["path"]))
        if answer is None or "error" in answer:
            raise DeviceError("%s %s: %s" % (message["op"], message["path"], answer))
        return answer["value"]

    def get(self, path):
        return self._qvj({"op": "get", "path": ROOT + path})

    def put(self, path, value):
        """A replace; fails when the device keeps another value."""
        echo = self._qvj({"op": "replace", "path": ROOT + path, "value": value})
        if echo != value:
            raise DeviceError("%s = %r: the device keeps %r" % (path, value, echo))
        return echo

    def trigger(self, path, value=True):
        """A request the device acts on at a change of value: written false, then true."""
        if value is True:
            self._qvj({"op": "replace", "path": ROOT + path, "value": False})
        return self._qvj({"op": "replace", "path": ROOT + path, "value": value})

    def wait(self, path, wanted, timeout=TIMEOUT, bad=lambda value: False):
        """Reads `path` until it reads `wanted`; a value `bad` accepts fails at once."""
        end = time.monotonic() + timeout
        while True:
            value = self.get(path)
            if value == wanted:
                return value
            if bad(value):
                raise DeviceError("%s reads %r" % (path, value))
            if time.monotonic() > end:
                raise DeviceError("%s reads %r, not %r" % (path, value, wanted))
            time.sleep(0.05)

    def wait_ready(self, timeout=TIMEOUT, alive=lambda: True):
        """Connects and waits for SYrdy1: the device's start-up has run to
        the end (its applied configuration copied into the pending one, the
        start-up presets recalled), so nothing it does at start undoes what
        comes after."""
        self.connect(timeout, alive)
        end = time.monotonic() + timeout
        while self.qvp_read("SYrdy") != "1":
            if time.monotonic() > end:
                raise DeviceError("SYrdy never read 1")
            time.sleep(0.1)


def card_png(width=640, height=360):
    """The demo's still: eight colour bars over a dark band, as a PNG."""
    bars = [(235, 235, 235), (235, 235, 16), (16, 235, 235), (16, 235, 16),
            (235, 16, 235), (235, 16, 16), (16, 16, 235), (16, 16, 16)]
    top = b"".join(bytes(bars[x * len(bars) // width]) for x in range(width))
    band = bytes((24, 40, 72)) * width
    rows = [b"\x00" + (top if y < height * 3 // 4 else band) for y in range(height)]

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(b"".join(rows), 9)) + chunk(b"IEND", b""))


def layer_path(screen, buffer, layer, leaf):
    return "$screen/@items/%s/$preset/@items/%s/$layer/@items/%d/%s" % (screen, buffer, layer, leaf)


def prepare(device, session, say=print):
    """Makes the running device show-ready. `session` is its session folder
    (the still's picture is put in its web application's folder, where the
    device's import takes it from)."""
    screen, number = SHOW["screen"], int(SHOW["screen"][1:])
    layers = len(SHOW["layers"])

    # First: the device saves the layers of its screens from the changes made
    # after this mode is chosen.
    say("show: the screens are kept across a restart")
    device.put("masterPresetBank/control/startup/@props/mode", SHOW["startup_mode"])

    say("show: output %s on screen %s with %d layers" % (SHOW["output"], screen, layers))
    device.put(PRE + "$output/@items/%s/control/@props/useInScreen" % SHOW["output"], screen)
    device.put(PRE + "$screen/@items/%d/control/@props/mode" % number, "FREESTYLE")
    for layer in range(1, layers + 1):
        device.put(PRE + "$screen/@items/%d/$layer/@items/%d/control/@props/capability" % (number, layer), "DUAL")
    device.trigger(PRE + "control/@props/xCheck")
    device.wait(PRE + "$screen/@items/%d/status/@props/layerCount" % number, layers)
    device.wait(PRE + "$output/@items/%s/status/@props/usedInScreen" % SHOW["output"], screen)
    if device.get(PRE + "status/@props/error"):
        raise DeviceError("the device finds the pending configuration in error")
    device.trigger(PRE + "control/@props/xApply")
    device.wait("$screen/@items/%s/status/@props/layerCount" % screen, layers)
    device.wait(CUR + "$output/@items/%s/status/@props/usedInScreen" % SHOW["output"], screen)

    say("show: inputs %s labelled" % ", ".join(SHOW["inputs"]))
    for name, label in SHOW["inputs"].items():
        device.put("$input/@items/%s/control/@props/label" % name, label)

    say("show: a picture in the still library, shown by still slot %d" % SHOW["still_slot"])
    bundle = os.path.join(session, "QV_APPS", "webapp-bundle")
    os.makedirs(bundle, exist_ok=True)
    with open(os.path.join(bundle, SHOW["still_file"]), "wb") as f:
        f.write(card_png())
    base = "$still/library/import/"
    device.put(base + "cmd/@props/path", SHOW["still_file"])
    device.put(base + "cmd/@props/slot", 1)
    device.trigger(base + "cmd/@props/xRequest", "SPECIFIC_SLOT")
    device.wait(base + "status/@props/status", "FINISH", bad=lambda v: str(v).startswith("ERROR"))
    slot = "$still/@items/%d/control/@props/" % SHOW["still_slot"]
    device.put(slot + "label", SHOW["still_label"])
    device.put(slot + "source", 1)
    device.put(slot + "mode", "IMAGE")

    say("show: %d layers on program and preview" % layers)
    for buffer in ("A", "B"):
        for layer, source, posH, posV, sizeH, sizeV in SHOW["layers"]:
            device.put(layer_path(screen, buffer, layer, "source/@props/inputNum"), source)
            for leaf, value in (("posH", posH), ("posV", posV), ("sizeH", sizeH), ("sizeV", sizeV)):
                device.put(layer_path(screen, buffer, layer, "position/@props/" + leaf), value)

    say("show: program saved in preset slot %d, \"%s\"" % (SHOW["preset_slot"], SHOW["preset_label"]))
    device.put("presetBank/$bank/@items/%d/control/@props/label" % SHOW["preset_slot"], SHOW["preset_label"])
    device.trigger("presetBank/control/save/$screen/@items/%s/$preset/@items/PROGRAM/$slot/@items/%d/@props/xRequest"
                   % (screen, SHOW["preset_slot"]))
    device.wait("presetBank/$bank/@items/%d/status/@props/isValid" % SHOW["preset_slot"], True)



def check(device):
    """What the device reports on QVP against the show: a list of the
    differences (empty when the device is show-ready)."""
    wrong = []

    def expect(query, wanted):
        try:
            value = device.qvp_read(query)
        except DeviceError as e:
            value = str(e)
        if value != wanted:
            wrong.append("%s reads %s, not %s" % (query, value, wanted))
    screen = int(SHOW["screen"][1:]) - 1
    output = int(SHOW["output"]) - 1
    layers = len(SHOW["layers"])
    sources = _literals("ENUM_INPUTLAYER")
    # The screen runs the output and its layers.
    expect("%d,CSoss" % output, str(screen + 1))
    expect("%d,SSlcn" % screen, str(layers))
    for name, label in SHOW["inputs"].items():
        expect("%d,INlab" % (int(name.split("_")[1]) - 1), '"%s"' % label)
    expect("%d,SLval" % 1, "1")
    expect("%d,STmod" % (SHOW["still_slot"] - 1), "1")
    expect("%d,STsrc" % (SHOW["still_slot"] - 1), "1")
    expect("%d,STlab" % (SHOW["still_slot"] - 1), '"%s"' % SHOW["still_label"])
    for buffer in (0, 1):
        for layer, source, *box in SHOW["layers"]:
            expect("%d,%d,%d,PRinp" % (screen, buffer, layer), str(sources.index(source)))
            for code, value in zip(("PRpoh", "PRpov", "PRsih", "PRsiv"), box):
                expect("%d,%d,%d,%s" % (screen, buffer, layer, code), qvp_float(value))
    expect("%d,PMval" % SHOW["preset_slot"], "1")
    expect("%d,PMlab" % SHOW["preset_slot"], '"%s"' % SHOW["preset_label"])
    expect("SMsmd", "2")
    return wrong


def qvp_float(value):
    """A number as QVP writes a float: "i" and its four bytes in hexadecimal."""
    return "i" + struct.pack(">f", value).hex()


def _literals(name):
    here = os.path.dirname(os.path.abspath(__file__))
    with open(os.path.join(here, "..", "catalogue", "data", "enumerations.tsv"), encoding="utf-8") as f:
        for row in f:
            cells = row.rstrip("\n").split("\t")
            if len(cells) > 4 and cells[1] == name:
                return cells[4].split(",")
    raise KeyError(name)


def session_ports(session):
    """The QVP and QVJ ports of a session's settings.ini (the launcher's
    defaults when it names none)."""
    ports = {"QVP_INT_PORT": 10500, "QVJ_INT_PORT": 10506}
    try:
        with open(os.path.join(session, "settings.ini"), encoding="utf-8") as f:
            for line in f:
                key, _, value = line.strip().partition("=")
                if key in ports and value.strip().isdigit():
                    ports[key] = int(value)
    except OSError:
        pass
    return ports["QVP_INT_PORT"], ports["QVJ_INT_PORT"]


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--session", required=True, help="the session folder of the running draxim")
    parser.add_argument("--check", action="store_true", help="only compare what the device reports with the show")
    parser.add_argument("--pid", type=int, help="the draxim process: stop waiting when it ends")
    args = parser.parse_args(argv)
    qvp, qvj = session_ports(args.session)
    device = Device(qvp, qvj)

    def alive():
        if args.pid is None:
            return True
        try:
            os.kill(args.pid, 0)
            return True
        except OSError:
            return False
    try:
        device.wait_ready(alive=alive)
        if not args.check:
            prepare(device, args.session, say=lambda text: print(text, flush=True))
        wrong = check(device)
    except (DeviceError, OSError) as e:
        print("show: %s" % e, file=sys.stderr)
        return 1
    except KeyboardInterrupt:
        return 130
    finally:
        device.close()
    for line in wrong:
        print("show: %s" % line, file=sys.stderr)
    return 1 if wrong else 0


if __name__ == "__main__":
    sys.exit(main())
