#!/usr/bin/env python3
"""The demo session's show: a running draxim made show-ready through its own
requests (QVJ writes, read back), as an operator would prepare it.

    python3 scripts/showready.py --session build/demo-session   # prepare
    python3 scripts/showready.py --session DIR --check          # verify on QVP

What it makes, in SHOW below: output 1 on screen S1 with three layers, a
picture imported into the still library and shown by still slot 1, inputs 1
and 2 labelled, the same three layers (input 1 full screen, input 2 in a
box at the top right, the still as a logo at the bottom left) on program and
preview, the program saved in screen-preset slot 1, the start-up mode that
keeps the screens across a restart, and multiviewer 1 showing the program,
the preview and inputs 1 and 2 in four quarters. The check compares what the
device reports, the box each layer and widget covers included. Tests import
this module (prepare, check, SHOW); it needs Python's standard library only.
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

# The show. Sources are the device's literals. A layer is given as the box
# it covers on the screen's canvas, in pixels (left, top, width, height); the
# device places it by its anchor point, written here as its centre. The
# multiviewer's widgets are boxes on its own canvas; the others are hidden.
SHOW = {
    "screen": "S1",
    "canvas": (1920, 1080),
    "output": "1",
    "inputs": {"IN_1": "Camera 1", "IN_2": "Lectern"},
    "still_slot": 1,
    "still_file": "demo-show-card.png",
    "still_label": "Show logo",
    "anchor": "MIDDLE_CENTER",
    "layers": [
        # layer, source, left, top, width, height
        (1, "LIVE_1", 0, 0, 1920, 1080),
        (2, "LIVE_2", 1136, 80, 704, 396),
        (3, "STILL_1", 80, 860, 320, 180),
    ],
    "preset_slot": 1,
    "preset_label": "Opening",
    "startup_mode": "STATE_BEFORE_SHUTDOWN",
    "multiviewer": "1",
    "multiviewer_canvas": (1920, 1080),
    "widgets": [
        # widget, source, left, top, width, height
        (0, "PROGRAM_S1", 0, 0, 960, 540),
        (1, "PREVIEW_S1", 960, 0, 960, 540),
        (2, "IN_1", 0, 540, 960, 540),
        (3, "IN_2", 960, 540, 960, 540),
    ],
    "widget_count": 64,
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
                yield line.decode("latin-1").strip()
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

    def qvp_ask(self, line, prefix, timeout=10):
        """Sends a QVP line ('"x"DVlab', '3,"y"INlab') and returns the first
        answer starting with `prefix` ("DVlab", "INlab3,")."""
        self.qvp.sendall(line.encode() + b"\n")
        for answer in self._qvp_lines(time.monotonic() + timeout):
            if answer.startswith(prefix):
                return answer
            if answer[:1] == "E" and answer[1:].isdigit():
                raise DeviceError("%s answered %s" % (line, answer))
        raise DeviceError("%s: no answer" % line)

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


def widget_path(widget, leaf):
    return "$monitoring/@items/%s/layout/$widget/@items/%d/control/@props/%s" % (SHOW["multiviewer"], widget, leaf)


def anchor_point(anchor, left, top, width, height):
    """Where the anchor (an ENUM_ANCHOR literal) of a box lies."""
    fx, fy = _anchor_fractions(anchor)
    return left + fx * width, top + fy * height


def _anchor_fractions(anchor):
    number = _literals("ENUM_ANCHOR").index(anchor)
    return (number % 3) / 2, (number // 3) / 2


def place_layers(device):
    """The show's layers, sources and boxes, on program and preview."""
    screen = SHOW["screen"]
    for buffer in ("A", "B"):
        for layer, source, *box in SHOW["layers"]:
            posH, posV = anchor_point(SHOW["anchor"], *box)
            device.put(layer_path(screen, buffer, layer, "source/@props/inputNum"), source)
            device.put(layer_path(screen, buffer, layer, "position/@props/anchor"), SHOW["anchor"])
            for leaf, value in (("posH", posH), ("posV", posV), ("sizeH", box[2]), ("sizeV", box[3])):
                device.put(layer_path(screen, buffer, layer, "position/@props/" + leaf), value)


def place_widgets(device):
    """The show's multiviewer widgets shown with their sources and boxes, every
    other widget hidden."""
    shown = {widget: rest for widget, *rest in SHOW["widgets"]}
    for widget in range(SHOW["widget_count"]):
        if widget not in shown:
            device.put(widget_path(widget, "enable"), False)
            continue
        source, left, top, width, height = shown[widget]
        device.put(widget_path(widget, "source"), source)
        for leaf, value in (("posH", left), ("posV", top), ("sizeH", width), ("sizeV", height)):
            device.put(widget_path(widget, leaf), value)
        device.put(widget_path(widget, "enable"), True)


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
    place_layers(device)

    say("show: the multiviewer shows %s" % ", ".join(source for _, source, *_ in SHOW["widgets"]))
    place_widgets(device)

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
    # Each layer covers its box of the canvas, whatever its anchor.
    expect("%d,SSsih" % screen, str(SHOW["canvas"][0]))
    expect("%d,SSsiv" % screen, str(SHOW["canvas"][1]))
    for buffer in (0, 1):
        for layer, source, *box in SHOW["layers"]:
            expect("%d,%d,%d,PRinp" % (screen, buffer, layer), str(sources.index(source)))
            try:
                covered = layer_box(device, screen, buffer, layer)
            except (DeviceError, ValueError) as e:
                wrong.append("layer %d of buffer %s: %s" % (layer, "ABC"[buffer], e))
                continue
            if covered != tuple(box):
                wrong.append("layer %d of buffer %s covers %s, not %s"
                             % (layer, "ABC"[buffer], box_text(covered), box_text(box)))
    expect("%d,PMval" % SHOW["preset_slot"], "1")
    expect("%d,PMlab" % SHOW["preset_slot"], '"%s"' % SHOW["preset_label"])
    expect("SMsmd", "2")
    # The multiviewer's widgets: the show's on their boxes, no other shown.
    monitoring = int(SHOW["multiviewer"]) - 1
    expect("%d,MCshs" % monitoring, str(SHOW["multiviewer_canvas"][0]))
    expect("%d,MCsvs" % monitoring, str(SHOW["multiviewer_canvas"][1]))
    widgets = {widget: rest for widget, *rest in SHOW["widgets"]}
    mtvw_sources = _literals("ENUM_MTVW_SOURCE")
    for widget in range(SHOW["widget_count"]):
        at = "%d,%d," % (monitoring, widget)
        expect(at + "MVwen", "1" if widget in widgets else "0")
        if widget in widgets:
            source, *box = widgets[widget]
            expect(at + "MVwsr", str(mtvw_sources.index(source)))
            for code, value in zip(("MVwph", "MVwpv", "MVwsh", "MVwsv"), box):
                expect(at + code, str(value))
    return wrong


def layer_box(device, screen, buffer, layer):
    """(left, top, width, height) that a layer covers on its screen's canvas,
    from its anchor, position and size read on QVP (screen and buffer from 0)."""
    at = "%d,%d,%d," % (screen, buffer, layer)
    anchor = _literals("ENUM_ANCHOR")[int(device.qvp_read(at + "PRanc"))]
    posH, posV, width, height = (qvp_number(device.qvp_read(at + code)) for code in ("PRpoh", "PRpov", "PRsih", "PRsiv"))
    fx, fy = _anchor_fractions(anchor)
    return posH - fx * width, posV - fy * height, width, height


def box_text(box):
    left, top, width, height = box
    return "%gx%g px at %g, %g" % (width, height, left, top)


def qvp_float(value):
    """A number as QVP writes a float: "i" and its four bytes in hexadecimal."""
    return "i" + struct.pack(">f", value).hex()


def qvp_number(text):
    """A QVP value as a number: a float ("i44700000") or an integer."""
    if text.startswith("i") and len(text) == 9:
        return struct.unpack(">f", bytes.fromhex(text[1:]))[0]
    return int(text)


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
