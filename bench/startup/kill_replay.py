"""Starts after kills during a stop's fold and during the start that
replays it: each try makes a fresh session, writes the start-up mode 2 and
60 labels, sends SIGTERM and SIGKILLs draxim 0.02-0.4 s later (in the
stop's fold), starts it again and SIGKILLs it 0.9 s after its exec, then
times the third start from its exec to SYrdy1 and reads the label (one
written, or the factory one: every write is within some 0.1 s of the
first kill, inside the stated loss bound). With
--slow, on the project's slow disk (50 ms a sync, 20 ms a write cut at 4
KiB, 20 ms a change of a name) in a private mount namespace.

    python3 bench/startup/kill_replay.py [--tries 12] [--slow] [--webapp] [--seed 0]

A third start slower than 10 s is kept under the root with its session
and a `gdb` stack of draxim's threads taken 12 s into it (when gdb is
there)."""

import argparse
import os
import random
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

SOURCE_DIR = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
sys.path.insert(0, os.path.join(SOURCE_DIR, "tests", "common"))
sys.path.insert(0, os.path.join(SOURCE_DIR, "scripts"))

import drxslowdisk  # noqa: E402
import showready  # noqa: E402
from drxports import free_port  # noqa: E402
from drxsession import DRAXIM, PORT_KEYS, copy_resources, private_env, put_idle_web_server, write_settings  # noqa: E402

MARKER = "DRX_KILL_REPLAY_NS"
TIMEOUT = 120


def spawn(folder, home):
    return subprocess.Popen([DRAXIM, folder + "/"], env=private_env(home), stdin=subprocess.DEVNULL,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, cwd=home)


def ready(process, ports):
    """The device once it answers SYrdy1 (a start that answers nothing for
    a while is asked again until the bound)."""
    end = time.monotonic() + TIMEOUT
    while True:
        device = showready.Device(ports["QVP_INT_PORT"], ports["QVJ_INT_PORT"])
        try:
            device.wait_ready(TIMEOUT, alive=lambda: process.poll() is None)
            return device
        except showready.DeviceError:
            if time.monotonic() > end or process.poll() is not None:
                raise


def stacks(pid, path):
    if shutil.which("gdb"):
        out = subprocess.run(["gdb", "-batch", "-p", str(pid), "-ex", "thread apply all bt 25"],
                             capture_output=True, text=True).stdout
        with open(path, "w") as f:
            f.write(out)


def one(root, keep, seed, webapp):
    rnd = random.Random(seed)
    base = tempfile.mkdtemp(dir=root)
    folder, home = os.path.join(base, "session"), os.path.join(base, "home")
    os.makedirs(folder)
    os.makedirs(os.path.join(home, "tmp"))
    ports = {key: free_port() for key in PORT_KEYS}
    write_settings(folder, ports)
    (copy_resources if webapp else put_idle_web_server)(folder)
    process = spawn(folder, home)
    device = ready(process, ports)
    device.qvp_ask("2SMsmd", "SMsmd")
    for i in range(30):
        device.qvp_ask('"label %d"DVlab' % i, "DVlab")
        device.qvp_ask('0,"in %d"INlab' % i, "INlab")
    process.send_signal(signal.SIGTERM)
    time.sleep(rnd.uniform(0.02, 0.4))
    process.kill()
    process.wait()
    process = spawn(folder, home)
    time.sleep(0.9)
    process.kill()
    process.wait()
    process = spawn(folder, home)
    began = time.monotonic()
    dump = threading.Timer(12, stacks, (process.pid, os.path.join(keep, "stacks-%d.txt" % seed)))
    dump.start()
    try:
        device = ready(process, ports)
        took = time.monotonic() - began
        label = device.qvp_read("DVlab")
    finally:
        dump.cancel()
        process.send_signal(signal.SIGTERM)
        try:
            process.wait(60)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()
    print("try %d: SYrdy1 after %.2f s, label %s, stop %d" % (seed, took, label, process.returncode), flush=True)
    if took > 10:
        shutil.copytree(base, os.path.join(keep, "slow-%d" % seed), symlinks=True)
    shutil.rmtree(base, ignore_errors=True)
    return took


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--tries", type=int, default=12)
    parser.add_argument("--seed", type=int, default=0)
    parser.add_argument("--slow", action="store_true")
    parser.add_argument("--webapp", action="store_true")
    args = parser.parse_args()
    if args.slow:
        code = drxslowdisk.in_mount_namespace(__file__, sys.argv[1:], MARKER)
        if code is not None:
            return code
    keep = tempfile.mkdtemp(prefix="kill-replay-")
    root = keep
    if args.slow:
        disk = drxslowdisk.SlowDisk(os.path.join(keep, "disk-root"), sync_ms=50, write_ms=20, name_ms=20,
                                    cut_bytes=4096)
        root = disk.mount
    times = sorted(one(root, keep, args.seed + i, args.webapp) for i in range(args.tries))
    print("SYrdy1: median %.2f s, longest %.2f s, %d of %d over 10 s (kept in %s)"
          % (times[len(times) // 2], times[-1], sum(t > 10 for t in times), len(times), keep))
    if args.slow:
        disk.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
