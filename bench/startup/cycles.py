"""A test rig's day: start the real draxim, wait for SYrdy1, script it, stop
it, over and over on one session.

    python3 bench/startup/cycles.py [cycles] [--stop term|int|shutdown] [--stand-in]

(300 cycles, SIGTERM, the built web application unless --stand-in.) Each
cycle starts draxim, waits for SYrdy1, checks that the 37 values the
previous cycle wrote are there, writes 37 new ones (the device label, the
32 input labels, 4 still slot labels) right after SYrdy1, and stops it.
It prints, at the end: the time from exec to SYrdy1 (min, median, p99, max),
the writes kept, the ERROR lines each clean cycle added to the error trace,
the session's file count after the first and the last cycle, and the exit
statuses seen. A cycle whose device ends otherwise than with 0, or whose
values are not all there, is counted and named."""

import argparse
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

SOURCE_DIR = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
sys.path.insert(0, os.path.join(SOURCE_DIR, "tests", "common"))
sys.path.insert(0, os.path.join(SOURCE_DIR, "scripts"))

import showready  # noqa: E402
from drxports import free_port  # noqa: E402
from drxsession import (DRAXIM, PORT_KEYS, copy_resources, private_env, put_idle_web_server, temp_root,  # noqa: E402
                        write_settings)

TIMEOUT = 120
HEADER_LINES = 3


def writes(cycle):
    """The cycle's 37 QVP writes, each with the prefix of its answer."""
    lines = [('"rig %d"DVlab' % cycle, "DVlab", 'DVlab"rig %d"' % cycle)]
    lines += [('%d,"c%d in %d"INlab' % (n, cycle, n), "INlab%d," % n, 'INlab%d,"c%d in %d"' % (n, cycle, n))
              for n in range(32)]
    lines += [('%d,"c%d still %d"STlab' % (n, cycle, n), "STlab%d," % n, 'STlab%d,"c%d still %d"' % (n, cycle, n))
              for n in range(4)]
    return lines


def error_lines(folder):
    traces = os.path.join(folder, "QV_TRACES", "draxim")
    count = 0
    if os.path.isdir(traces):
        for name in os.listdir(traces):
            if "_ERROR_" in name and name.endswith(".log"):
                with open(os.path.join(traces, name), encoding="utf-8", errors="replace") as f:
                    # Past each file's header: the program, its version and the time.
                    count += sum(1 for number, line in enumerate(f) if number >= HEADER_LINES)
    return count


def file_count(folder):
    return sum(len(files) + len(dirs) for _, dirs, files in os.walk(folder))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("cycles", nargs="?", type=int, default=300)
    parser.add_argument("--stop", choices=("term", "int", "shutdown"), default="term")
    parser.add_argument("--stand-in", action="store_true", help="a stand-in web server, not the built one")
    args = parser.parse_args()

    root = tempfile.mkdtemp(prefix="cycles-", dir=temp_root())
    home = os.path.join(root, "home")
    folder = os.path.join(root, "session")
    os.makedirs(os.path.join(home, "tmp"))
    os.makedirs(folder)
    ports = {key: free_port() for key in PORT_KEYS}
    write_settings(folder, ports)
    if args.stand_in:
        put_idle_web_server(folder)
    else:
        copy_resources(folder)

    ready, faults, codes, errors, files = [], [], {}, [], []
    kept = 0
    previous = None
    try:
        for cycle in range(args.cycles):
            before = error_lines(folder)
            started = time.monotonic()
            process = subprocess.Popen([DRAXIM, folder + "/"], env=private_env(home), cwd=home,
                                       stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
            device = showready.Device(ports["QVP_INT_PORT"], ports["QVJ_INT_PORT"])
            try:
                device.connect(TIMEOUT, alive=lambda: process.poll() is None)
                while device.qvp_read("SYrdy") != "1":
                    time.sleep(0.005)
                ready.append(time.monotonic() - started)
                if previous:
                    for _, prefix, wanted in previous:
                        got = device.qvp_ask(query_of(prefix), prefix)
                        if got == wanted:
                            kept += 1
                        else:
                            faults.append("cycle %d: %r, not %r" % (cycle, got, wanted))
                previous = writes(cycle)
                for line, prefix, wanted in previous:
                    got = device.qvp_ask(line, prefix)
                    if got != wanted:
                        faults.append("cycle %d: write %r answered %r" % (cycle, line, got))
                if args.stop == "shutdown":
                    device.qvp_ask("2SHsre", "SHsre")
                else:
                    process.send_signal(signal.SIGTERM if args.stop == "term" else signal.SIGINT)
            except showready.DeviceError as e:
                faults.append("cycle %d: %s" % (cycle, e))
                process.kill()
            finally:
                device.close()
            try:
                _, err = process.communicate(timeout=TIMEOUT)
            except subprocess.TimeoutExpired:
                process.kill()
                _, err = process.communicate()
                faults.append("cycle %d: draxim did not end" % cycle)
            codes[process.returncode] = codes.get(process.returncode, 0) + 1
            if process.returncode != 0:
                faults.append("cycle %d: exit %s %s" % (cycle, process.returncode, err.decode(errors="replace")))
            errors.append(error_lines(folder) - before)
            files.append(file_count(folder))
            if (cycle + 1) % 50 == 0:
                print("%d cycles: ready median %.3f s, files %d, ERROR lines %d" %
                      (cycle + 1, statistics.median(ready), files[-1], sum(errors)), flush=True)
    finally:
        shutil.rmtree(root, ignore_errors=True)

    print("cycles %d (stop: %s, web server: %s)" % (args.cycles, args.stop, "stand-in" if args.stand_in else "built"))
    if ready:
        p99 = statistics.quantiles(ready, n=100)[98] if len(ready) > 1 else ready[0]
        print("exec to SYrdy1: min %.3f s, median %.3f s, p99 %.3f s, max %.3f s" %
              (min(ready), statistics.median(ready), p99, max(ready)))
    print("writes kept: %d of %d" % (kept, 37 * max(0, len(ready) - 1)))
    print("ERROR lines a cycle: max %d, total %d" % (max(errors, default=0), sum(errors)))
    if files:
        print("session files: %d after the first cycle, %d after the last" % (files[0], files[-1]))
    print("exit statuses: %s" % ", ".join("%s x %d" % item for item in sorted(codes.items())))
    for fault in faults[:20]:
        print("fault: " + fault)
    return 1 if faults else 0


def query_of(prefix):
    """The read of an answer prefix: "INlab3," reads "3,INlab", "DVlab" itself."""
    code, index = prefix[:5], prefix[5:].rstrip(",")
    return "%s,%s" % (index, code) if index else code


if __name__ == "__main__":
    sys.exit(main())
