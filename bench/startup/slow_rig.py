"""An unattended rig on a slow disk: the project's FUSE pass-through
(tests/common/slowdisk.cpp) in a private mount namespace, the real draxim
with the stand-in web server.

    python3 bench/startup/slow_rig.py [--sync-ms 50] [--write-ms 20] [--name-ms 20] [--cut-bytes 4096]
                                      [--fresh 3] [--kills 28] [--cycles 20] [--draxim PATH]
                                      [--webapp] [--load N] [--cpus 0-1] [--resets 6] [--bursts 3]

Three parts, each on sessions of its own:

- fresh: a fresh session, input label 0 written right after SYrdy1; the
  time from its echo to its file under its name made durable (its
  folder's sync after the rename), and the folder creations and syncs in
  the banks' folders meanwhile.
- kills: one session; each round starts draxim, writes input label 0
  every 30 ms from SYrdy1, SIGKILLs it at a random moment 0.3 to 3.0 s
  after the first write, starts it again and reads the label. The oldest
  write lost: the age, at the kill, of the first write after the one
  recalled (0 when the last one was recalled); a recalled value that was
  never written is counted as bad.
- mode kills (--mode-kills N): the same on a fresh session each round,
  the stream following `2SMsmd` (the preset layers' state stored, some
  69 files) and a layer's input; --seed sets the kills' moments,
  --kill-within the latest (3 s; 6 s covers the layers' fold).
- bursts: a rig's first script (tests/common/drxburst.py: 36 settings, 19
  over QVP and 17 over QVJ) on a fresh session right after SYrdy1, then
  SIGKILL 1.5 s or 2 s after the last acknowledgement (the settings lost
  at the next start), or SIGTERM 2 s after it (the stop's time, its
  status, the settings lost at the next start); the syncs of the bank
  journal tell when the burst's last record was durable.
- resets: a session with labels; a whole-device factory reset asked for
  (3CTfmd, 1CTfar), then SIGTERM at once, 1 s or 2 s later: the time
  from SIGTERM to the end, the status, what it said, and whether the next
  start finds the factory values and the bank whole or gone (never half).
- cycles: one session; each cycle starts draxim, writes the rig's 37
  values (device label, 32 input labels, 4 still slot labels), stops it
  with SIGTERM and checks them at the next start; the stop's time, its
  status, and the descriptions on disk after it.

--cut-bytes N serves each write in pieces of at most N bytes, each costing
a write's delay (a disk whose cost grows with the bytes).

Prints each round and the medians; --draxim runs another build (an older
tree's, to compare), --webapp the built web application in place of the
stand-in, --load N beside N busy processes (a loaded machine), --cpus LIST
the whole run (the device, the slow disk, the busy processes) on those
cores only (a small machine on a large one, leaving the others alone)."""

import argparse
import os
import random
import re
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import threading
import time

SOURCE_DIR = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
sys.path.insert(0, os.path.join(SOURCE_DIR, "tests", "common"))
sys.path.insert(0, os.path.join(SOURCE_DIR, "scripts"))

import drxburst  # noqa: E402
import drxrunning  # noqa: E402
import drxslowdisk  # noqa: E402
from drxports import free_port  # noqa: E402
from drxrunning import Draxim  # noqa: E402
from drxsession import DRAXIM, PORT_KEYS, copy_resources, put_idle_web_server, temp_root, write_settings  # noqa: E402

MARKER = "DRX_SLOW_RIG_BENCH_NS"
drxrunning.TIMEOUT = 600
LABEL_FILE = r"/%s/QV_USER_INTERNAL/SaveVarFileBank/xIN_LABEL__\d+/\d+\.json$"
LABEL_FOLDER = r"/%s/QV_USER_INTERNAL/SaveVarFileBank/xIN_LABEL__\d+"


def quantiles(values):
    if not values:
        return "none"
    values = sorted(values)
    return "median %.3f, min %.3f, max %.3f (%d)" % (statistics.median(values), values[0], values[-1], len(values))


class Bench:

    def __init__(self, args):
        self.args = args
        self.root = tempfile.mkdtemp(prefix="rig-", dir=temp_root())
        self.disk = drxslowdisk.SlowDisk(self.root, args.sync_ms, args.write_ms, args.name_ms,
                                         cut_bytes=args.cut_bytes)
        self.home = os.path.join(self.root, "home")
        os.makedirs(os.path.join(self.home, "tmp"), mode=0o700)

    def close(self):
        self.disk.close()
        shutil.rmtree(self.root, ignore_errors=True)

    def session(self, name):
        folder = os.path.join(self.disk.mount, name)
        os.mkdir(folder, 0o700)
        if self.args.webapp:
            copy_resources(folder)
        else:
            put_idle_web_server(folder)
        return folder

    def start(self, folder):
        ports = {key: free_port() for key in PORT_KEYS}
        write_settings(folder, ports)
        return Draxim(folder, self.home, ports, draxim=self.args.draxim)

    def descriptions(self, name):
        """The description files of the session on the backing folder, by
        kind, in place and staged (".new"), and the other sets left (".old",
        ".erased-N")."""
        counts = {}
        banks = os.path.join(self.disk.backing, name, "QV_USER_INTERNAL")
        for folder, shown in (("SaveDimensionsFileBank", ""), ("SaveDimensionsFileBank.new", "staged ")):
            for kind in ("ENUM", "DIM", "INDEX"):
                top = os.path.join(banks, folder, kind)
                found = sum(len([f for f in files if f.endswith(".json")]) for _, _, files in os.walk(top))
                if found or not shown:
                    counts[shown + kind] = found
        left = sorted(n for n in os.listdir(banks) if re.search(r"^SaveDimensionsFileBank\.(old|erased-\d+)$", n))
        if left:
            counts["left"] = left
        return counts

    # ------------------------------------------------------------------ fresh
    def fresh(self, number):
        name = "fresh%d" % number
        folder = self.session(name)
        device = self.start(folder)
        text = "fresh %d" % number
        device.device.qvp_ask('0,"%s"INlab' % text, "INlab0,")
        echoed = time.monotonic()
        end = echoed + 120
        durable = None
        while durable is None and time.monotonic() < end:
            named = self.disk.first_name(LABEL_FILE % name, echoed)
            if named is not None:
                syncs = [e for e in self.disk.syncs(named) if re.fullmatch(LABEL_FOLDER % name, e[2])]
                if syncs:
                    durable = syncs[0][0] + self.args.sync_ms / 1000.0
                    break
            time.sleep(0.01)
        entries = [e for e in self.disk.entries() if echoed <= e[0] < (durable or end)
                   and e[2].startswith("/%s/QV_USER_INTERNAL/" % name)]
        names = len([e for e in entries if e[1] == "name"])
        syncs = len([e for e in entries if e[1] == "sync"])
        code, lines = device.stop()
        took = (durable - echoed) if durable else float("nan")
        print("fresh %d: echo to durable %.3f s, %d name changes and %d syncs meanwhile, stop %d %s" %
              (number, took, names, syncs, code, lines), flush=True)
        return took

    # ------------------------------------------------------------------ kills
    def kills(self, after_mode=False):
        """after_mode: each round on a fresh session whose stream follows
        2SMsmd (the preset layers' state stored) and a layer's input."""
        folder = self.session("kills")
        device = self.start(folder)
        device.device.qvp_ask('0,"start"INlab', "INlab0,")
        device.stop()
        ages, bad, rounds = [], 0, []
        rng = random.Random(self.args.seed)
        for number in range(self.args.mode_kills if after_mode else self.args.kills):
            if after_mode:
                folder = self.session("mode-kills%d" % number)
            device = self.start(folder)
            if after_mode:
                device.device.qvp_ask("2SMsmd", "SMsmd")
                device.device.qvp_ask("0,0,1,3PRinp", "PRinp0,0,1,")
            written = []
            stop = threading.Event()
            kill_at = rng.uniform(0.3, self.args.kill_within if after_mode else 3.0)

            def writer():
                seq = 0
                while not stop.is_set():
                    text = "k%d-%d" % (number, seq)
                    try:
                        device.device.qvp_ask('0,"%s"INlab' % text, "INlab0,", timeout=30)
                    except Exception:
                        return
                    written.append((text, time.monotonic()))
                    seq += 1
                    time.sleep(0.03)
            thread = threading.Thread(target=writer, daemon=True)
            thread.start()
            while not written:
                time.sleep(0.001)
            first = written[0][1]
            time.sleep(max(0.0, first + kill_at - time.monotonic()))
            killed = time.monotonic()
            device.process.kill()
            stop.set()
            device.process.wait()
            device.kill()
            thread.join(30)
            device = self.start(folder)
            value = device.device.qvp_read("0,INlab").strip('"')
            device.stop()
            echoed = [w for w in written if w[1] <= killed]
            texts = [w[0] for w in echoed]
            if value in texts:
                index = texts.index(value)
                age = killed - echoed[index + 1][1] if index + 1 < len(echoed) else 0.0
            elif (after_mode and value == "") or (not after_mode and (
                    value.startswith("k%d-" % number) or (number == 0 and value == "start") or
                    (number > 0 and value.startswith("k%d-" % (number - 1))))):
                # Nothing of this round recalled: the oldest write of the round was lost.
                age = killed - echoed[0][1] if echoed else 0.0
            else:
                bad += 1
                age = float("nan")
            ages.append(age)
            rounds.append(age)
            print("kill %d at %.2f s: %d writes echoed, recalled %r, oldest lost %.3f s old" %
                  (number, kill_at, len(echoed), value, age), flush=True)
        bound = 0.5 if after_mode else 0.45
        print("kills%s (seed %d): oldest write lost %s; over the stated %.2f s: %d of %d; values never written: %d" %
              (" after 2SMsmd and a layer input" if after_mode else "", self.args.seed,
               quantiles([a for a in ages if a == a]), bound, len([a for a in ages if a > bound]), len(ages), bad),
              flush=True)
        return ages

    # ----------------------------------------------------------------- bursts
    def bursts(self):
        kills = {1.5: [], 2.0: []}
        stops, stop_lost, durable = [], [], []
        for number in range(self.args.bursts):
            for how, after in (("kill", 1.5), ("kill", 2.0), ("stop", 2.0)):
                name = "burst%d-%s-%.1f" % (number, how, after)
                folder = self.session(name)
                device = self.start(folder)
                drxburst.write(device.device)
                acked = time.monotonic()
                time.sleep(max(0.0, acked + after - time.monotonic()))
                if how == "kill":
                    device.process.kill()
                    device.process.wait()
                    device.kill()
                    code, took, lines = None, 0.0, []
                else:
                    began = time.monotonic()
                    code, lines = device.stop()
                    took = time.monotonic() - began
                # The last sync of the journal begun before the kill or the stop.
                journal = [e[0] for e in self.disk.syncs(acked - 5, acked + after)
                           if e[2] == "/%s/QV_USER_INTERNAL/SaveVarFileBank/.journal" % name]
                if how == "stop":
                    durable.append(journal[-1] + self.args.sync_ms / 1000.0 - acked if journal else float("nan"))
                device = self.start(folder)
                lost = drxburst.missing(device.device)
                device.stop()
                if how == "kill":
                    kills[after].append(len(lost))
                else:
                    stops.append(took)
                    stop_lost.append(len(lost))
                print("burst %d, %s %.1f s after: %s%s lost %d of 36 %s" %
                      (number, how, after, "stop %.3f s, status %s, %s; " % (took, code, lines) if how == "stop"
                       else "", "journal durable %+.3f s; " % durable[-1] if how == "stop" else "", len(lost),
                       lost[:4]), flush=True)
        for after, lost in kills.items():
            print("bursts: SIGKILL %.1f s after: lost %s" % (after, lost), flush=True)
        print("bursts: SIGTERM 2 s after: stop %s; lost %s; last journal record durable %s after the last "
              "acknowledgement" % (quantiles(stops), stop_lost, quantiles([d for d in durable if d == d])),
              flush=True)

    # ----------------------------------------------------------------- resets
    def resets(self):
        took, done = [], 0
        for number in range(self.args.resets):
            folder = self.session("reset%d" % number)
            device = self.start(folder)
            device.device.qvp_ask('0,"before %d"INlab' % number, "INlab0,")
            device.device.qvp_ask('"before %d"DVlab' % number, "DVlab")
            device.device.qvp_ask("3CTfmd", "CTfmd")
            device.device.qvp_ask("1CTfar", "CTfar")
            delay = [0.0, 1.0, 2.0][number % 3]
            time.sleep(delay)
            began = time.monotonic()
            code, lines = device.stop()
            stop = time.monotonic() - began
            took.append(stop)
            device = self.start(folder)
            labels = (device.device.qvp_read("0,INlab"), device.device.qvp_read("DVlab"))
            device.stop()
            reset = labels == ('""', '"CASTREL"')
            half = not reset and labels != ('"before %d"' % number,) * 2
            done += reset
            print("reset %d, SIGTERM %.0f s after: stop %.3f s, status %d, %s; next start: %s%s" %
                  (number, delay, stop, code, lines, "reset done" if reset else "not reset",
                   " (HALF: %r)" % (labels,) if half else ""), flush=True)
        print("resets: stop %s; reset done %d of %d" % (quantiles(took), done, len(took)), flush=True)

    # ----------------------------------------------------------------- cycles
    def cycles(self):
        name = "cycles"
        folder = self.session(name)
        stops, missing = [], 0
        previous = None
        for cycle in range(self.args.cycles):
            device = self.start(folder)
            qvp = device.device
            if previous is not None:
                wrong = [query for query, value in previous if qvp.qvp_read(query) != value]
                missing += len(wrong)
            values = [("DVlab", '"rig %d"' % cycle)]
            values += [("%d,INlab" % n, '"c%d in %d"' % (cycle, n)) for n in range(32)]
            values += [("%d,STlab" % n, '"c%d still %d"' % (cycle, n)) for n in range(4)]
            for query, value in values:
                parts = query.split(",")
                line = (parts[0] + "," if len(parts) == 2 else "") + value + parts[-1]
                qvp.qvp_ask(line, parts[-1] + (parts[0] + "," if len(parts) == 2 else ""))
            previous = values
            began = time.monotonic()
            code, lines = device.stop()
            took = time.monotonic() - began
            stops.append(took)
            print("cycle %d: stop %.3f s, status %d, descriptions %s%s" %
                  (cycle + 1, took, code, self.descriptions(name), (" " + repr(lines)) if lines else ""),
                  flush=True)
        device = self.start(folder)
        missing += len([q for q, v in previous if device.device.qvp_read(q) != v])
        device.stop()
        print("cycles: stop %s; cycles 11 on: %s; values not recalled: %d" %
              (quantiles(stops), quantiles(stops[10:]), missing), flush=True)
        return stops


def cpu_list(text):
    """The cores of a list such as "0-1,4"."""
    cores = set()
    for part in text.split(","):
        first, _, last = part.partition("-")
        cores.update(range(int(first), int(last or first) + 1))
    return cores


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--sync-ms", type=int, default=50)
    parser.add_argument("--write-ms", type=int, default=20)
    parser.add_argument("--name-ms", type=int, default=20)
    parser.add_argument("--cut-bytes", type=int, default=0)
    parser.add_argument("--fresh", type=int, default=3)
    parser.add_argument("--kills", type=int, default=28)
    parser.add_argument("--mode-kills", type=int, default=0,
                        help="kills of a label stream after 2SMsmd and a layer input, each on a fresh session")
    parser.add_argument("--seed", type=int, default=132, help="the kills' moments")
    parser.add_argument("--kill-within", type=float, default=3.0,
                        help="mode kills: the latest kill, s after the first label (the fold of the layers' "
                             "files begins 2 s after the first record)")
    parser.add_argument("--cycles", type=int, default=20)
    parser.add_argument("--draxim", default=DRAXIM)
    parser.add_argument("--webapp", action="store_true")
    parser.add_argument("--load", type=int, default=0)
    parser.add_argument("--cpus", default="")
    parser.add_argument("--resets", type=int, default=0)
    parser.add_argument("--bursts", type=int, default=0)
    args = parser.parse_args()
    if args.cpus:
        os.sched_setaffinity(0, cpu_list(args.cpus))
    code = drxslowdisk.in_mount_namespace(__file__, sys.argv[1:], MARKER)
    if code is not None:
        return code
    why = drxslowdisk.missing()
    if why:
        print("slow_rig: %s" % why, file=sys.stderr)
        return 1
    print("slow disk: %d ms a sync, %d ms a write%s, %d ms a change of a name; %s; %s; %d busy processes; cores %s; "
          "load %.1f" %
          (args.sync_ms, args.write_ms, " of at most %d bytes" % args.cut_bytes if args.cut_bytes else "",
           args.name_ms, args.draxim, "web application" if args.webapp else "stand-in",
           args.load, sorted(os.sched_getaffinity(0)), os.getloadavg()[0]), flush=True)
    busy = [subprocess.Popen([sys.executable, "-c", "while True: pass"]) for _ in range(args.load)]
    bench = Bench(args)
    try:
        fresh = [bench.fresh(n) for n in range(args.fresh)]
        print("fresh: echo to durable %s" % quantiles(fresh), flush=True)
        if args.bursts:
            bench.bursts()
        if args.kills:
            bench.kills()
        if args.mode_kills:
            bench.kills(after_mode=True)
        if args.resets:
            bench.resets()
        if args.cycles:
            bench.cycles()
    finally:
        bench.close()
        for process in busy:
            process.kill()
            process.wait()
    return 0


if __name__ == "__main__":
    sys.exit(main())
