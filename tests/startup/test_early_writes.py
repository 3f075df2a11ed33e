"""What a client writes as its first request, sent while the device starts
(before its event loop runs), is applied after the work the start-up queued
for the event loop: the recall of the stored show does not undo it, and it
reads back after SYrdy1 as the device always left it. Reads sent with it
are answered in order with the writes. Whether it is ready is
answered (not yet) in order with what follows.

Restarts of the real draxim on a session holding a stored show (the demo
show, a multiviewer preset recalled at start, a take on S1): the client connects as soon as the port listens and writes one
multiviewer widget source, a layer source of each of S1's buffers and the
device label, with reads before and after them."""

import os
import shutil
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import test_ready_writes as ready  # noqa: E402

RESTARTS = 3
LABEL = "early%d"


def early_client(session, process):
    """A client that connects as soon as the port listens."""
    end = time.monotonic() + ready.TIMEOUT
    while True:
        try:
            return ready.Qvp(session.qvp_port, process)
        except AssertionError:
            if time.monotonic() > end or process.poll() is not None:
                raise


def answer(client, prefix):
    end = time.monotonic() + ready.TIMEOUT
    while True:
        line = client.line(end)
        if line is None:
            raise AssertionError("no answer starting %s" % prefix)
        if line.startswith(prefix):
            return line


def restart_with_early_writes(session, run):
    process = session.start()
    try:
        client = early_client(session, process)
        writes = [("0,1,MVwsr", str(81 + run))]
        writes += [("0,%d,1,PRinp" % buffer, str(4 + run + buffer)) for buffer in range(3)]
        # One reading: a read, the writes, a read of the first written item.
        lines = ["SYrdy"] + [",".join(q.split(",")[:-1] + [v]) + q.split(",")[-1] for q, v in writes]
        lines += ["0,1,MVwsr", '"%s"DVlab' % (LABEL % run), "DVlab"]
        client.sock.sendall(("\n".join(lines) + "\n").encode())
        # Another one asks whether the device is ready, twice in one reading,
        # then reads the label and asks again.
        asker = early_client(session, process)
        asker.sock.sendall(b"SYrdy\nSYrdy\n")
        asked = [answer(asker, "SYrdy") for _ in range(2)]
        asker.sock.sendall(b"DVlab\nSYrdy\n")
        asked += [answer(asker, "DVlab"), answer(asker, "SYrdy")]
        first = answer(client, "SYrdy")
        echoed = answer(client, "MVwsr0,1,")
        label = answer(client, "DVlab")
        client.wait_ready()
        # The device's changes after SYrdy1 are part of the window.
        time.sleep(1.0)
        client.drain()
        read = {query: client.read(query) for query, _ in writes}
        read["DVlab"] = client.read("DVlab")
        asker.sock.close()
        ready.shut_down(process, client)
        return first, echoed, label, writes, read, asked
    finally:
        if process.poll() is None:
            process.kill()
            process.wait()


class TestEarlyWrites(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="early-", dir=ready.temp_root())

    def tearDown(self):
        shutil.rmtree(self.root, ignore_errors=True)

    def test_first_request_writes_survive_the_start(self):
        session = ready.Session(self.root)
        ready.store_show(session, copy_mode=False)
        for run in range(RESTARTS):
            with self.subTest(run=run):
                first, echoed, label, writes, read, asked = restart_with_early_writes(session, run)
                self.assertEqual(first, "SYrdy0")
                # Not ready while it starts; the label (the run before's) and
                # the last answer come in order once the device is built.
                self.assertEqual(asked[:2], ["SYrdy0", "SYrdy0"])
                self.assertRegex(asked[2], r'^DVlab"')
                self.assertIn(asked[3], ["SYrdy0", "SYrdy1"])
                # Answered in order: the read after the write sees it.
                self.assertEqual(echoed, "MVwsr0,1,%d" % (81 + run))
                self.assertEqual(label, 'DVlab"%s"' % (LABEL % run))
                # The widget shows the start-up preset's source again once the
                # preset is recalled at the end of the synchronisation; the
                # layers and the label stay as written.
                wanted = {**dict(writes), "0,1,MVwsr": str(ready.PRESET_SOURCE), "DVlab": '"%s"' % (LABEL % run)}
                self.assertEqual(read, wanted)


if __name__ == "__main__":
    if not os.path.exists(os.path.join(ready.BUILD_DIR, "node", "bin", "node")):
        print("missing tool node: the web server's runtime beside draxim")
        sys.exit(1 if os.environ.get("CI", "").strip().lower() in ("true", "1", "yes") else 77)
    unittest.main(verbosity=2)
