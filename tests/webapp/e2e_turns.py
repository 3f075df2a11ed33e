"""Large reads at the real draxim's device in turn: beside 64 kept-alive
connections that read large items as fast as they are answered, the
operator's reads of the preset bank wait their turn and are served, never
refused for the crowd. The counts are read from the file the server writes
(DRX_WEB_STATS).
"""

import http.client
import json
import os
import sys
import threading
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import e2e_bounds as bounds  # noqa: E402 (its helpers; a module, so its tests do not run here)
import e2e_compressed as compressed  # noqa: E402
import webui  # noqa: E402

LARGE, WAIT = bounds.LARGE, bounds.WAIT
# The system's subtree (some 434 kB) and the stills (some 50 kB): large reads, over the lane.
SYSTEM = "DeviceObject/system"
STILLS = "DeviceObject/$still/@items"
CROWD = 64
OPERATOR_READS = 10


class TestTurns(webui.DeviceTestCase):
    environment = classmethod(bounds.TestBounds.environment.__func__)
    stats = compressed.TestCompressed.stats
    counts_back = compressed.TestCompressed.counts_back

    @classmethod
    def setUpClass(cls):
        # Room for the crowd's connections.
        bounds.more_files(4 * CROWD)
        super().setUpClass()

    def operator_read(self):
        """The operator's read of the preset bank on a new connection, asked once: (status, seconds, words)."""
        conn = http.client.HTTPConnection("127.0.0.1", self.http, timeout=WAIT)
        started = time.monotonic()
        try:
            conn.request("GET", "/api/get?path=" + LARGE, headers={"Accept-Encoding": "gzip"})
            res = conn.getresponse()
            body = res.read()
            return res.status, round(time.monotonic() - started, 2), body[:160].decode("utf-8", "replace") if res.status != 200 else ""
        except (OSError, http.client.HTTPException) as e:
            return 0, round(time.monotonic() - started, 2), "%s: %s" % (type(e).__name__, e)
        finally:
            conn.close()

    def test_the_operator_beside_large_readers(self):
        """Beside 64 kept-alive readers of large items (the system's subtree, the stills, in br and as they
        are), the operator's 10 reads of the preset bank, one after the other, are served 9 times of 10 at
        least (before: 503 "too many large reads waiting for the device" 5 times of 7); the crowd's reads are
        served meanwhile."""
        stop = threading.Event()
        crowd = [compressed.Reader(self.http, (SYSTEM, STILLS)[n % 2], ("br", "identity")[n // 2 % 2], stop)
                 for n in range(CROWD)]
        for reader in crowd:
            reader.start()
        try:
            webui.wait_until(lambda: sum(len(r.answers) for r in crowd) >= 2 * CROWD, WAIT, "the crowd reading")
            reads = [self.operator_read() for _ in range(OPERATOR_READS)]
        finally:
            stop.set()
            for reader in crowd:
                reader.join(WAIT)
        served = sum(1 for status, _, _ in reads if status == 200)
        answers = [a for r in crowd for a in r.answers]
        sys.stderr.write("beside %d large readers: the operator's preset bank served %d of %d %s; the crowd's answers %d, "
                         "%d of them 200\n" % (CROWD, served, len(reads), json.dumps(reads), len(answers),
                                               sum(1 for a in answers if a[0] == 200)))
        self.assertGreaterEqual(served, OPERATOR_READS - 1, json.dumps(reads))
        self.assertGreater(sum(1 for a in answers if a[0] == 200), CROWD)
        self.counts_back()


if __name__ == "__main__":
    unittest.main()
