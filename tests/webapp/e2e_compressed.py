"""Compressed answers of the real draxim's web server: kept-alive readers of
the preset bank with Accept-Encoding br and gzip (as a script using a common
HTTP library asks), and a read of several paths compressed. The form of one
state is made once and served to every reader of it, and what it takes is
counted in the answers' room: the counts are read from the file the server
writes (DRX_WEB_STATS). The worker's memory itself is measured in
bench/webui/packed.py, never here.
"""

import gzip
import http.client
import json
import os
import shutil
import subprocess
import sys
import threading
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import e2e_bounds as bounds  # noqa: E402 (its helpers; a module, so its tests do not run here)
import e2e_connections as connections  # noqa: E402
import webui  # noqa: E402

LABEL, LARGE, WAIT = bounds.LABEL, bounds.LARGE, bounds.WAIT
READERS = 8


def brotli(data):
    """`data` decompressed from brotli (by node's zlib: Debian's Python has no brotli)."""
    node = shutil.which("node") or shutil.which("nodejs")
    if not node:
        webui.missing_tool("node")
    script = "const z=require('zlib');const c=[];process.stdin.on('data',(d)=>c.push(d))" \
        ".on('end',()=>process.stdout.write(z.brotliDecompressSync(Buffer.concat(c))))"
    return subprocess.run([node, "-e", script], input=data, check=True, capture_output=True, timeout=WAIT).stdout


class Reader(threading.Thread):
    """A kept-alive connection that asks `path` with `encoding` again as soon as its answer is whole, until
    `stop` is set: its answers as (status, Content-Encoding, bytes)."""

    def __init__(self, port, path, encoding, stop):
        super().__init__(daemon=True)
        self.port, self.path, self.encoding, self.stop = port, path, encoding, stop
        self.answers, self.error = [], None

    def run(self):
        conn = http.client.HTTPConnection("127.0.0.1", self.port, timeout=WAIT)
        try:
            while not self.stop.is_set():
                conn.request("GET", "/api/get?path=" + self.path, headers={"Accept-Encoding": self.encoding})
                res = conn.getresponse()
                body = res.read()
                self.answers.append((res.status, res.getheader("Content-Encoding"), len(body)))
        except (OSError, http.client.HTTPException) as e:
            self.error = "%s: %s" % (type(e).__name__, e)
        finally:
            conn.close()


class TestCompressed(webui.DeviceTestCase):
    environment = classmethod(bounds.TestBounds.environment.__func__)
    get = connections.TestConnections.get
    stats = connections.TestConnections.stats
    counts_back = connections.TestConnections.counts_back

    def plain_size(self):
        """The bytes of the preset bank as it is sent uncompressed."""
        conn = http.client.HTTPConnection("127.0.0.1", self.http, timeout=WAIT)
        try:
            conn.request("GET", "/api/get?path=" + LARGE, headers={"Accept-Encoding": "identity"})
            res = conn.getresponse()
            body = res.read()
            self.assertEqual(res.status, 200)
            self.assertIsNone(res.getheader("Content-Encoding"))
            return len(body)
        finally:
            conn.close()

    def test_1_compressed_readers_of_one_state(self):
        """8 kept-alive connections re-read the preset bank in br, then in gzip: every answer is served in
        its encoding; while they read, the room shows the form kept, counted with the bytes it was made of
        (before: a compressed answer and its compressor counted nowhere, the worker grown by gigabytes);
        the form of the one state is made a few times at most and served to the other reads. Every count
        goes back once they have gone."""
        plain = self.plain_size()
        self.assertGreater(plain, 10 << 20)
        for encoding in ("br", "gzip"):
            with self.subTest(encoding=encoding):
                before = self.stats()["workers"][0]["answers"].get("packed", {"made": 0, "reused": 0})
                stop = threading.Event()
                readers = [Reader(self.http, LARGE, encoding, stop) for _ in range(READERS)]
                for reader in readers:
                    reader.start()
                seen = {}

                def kept():
                    # The form and the bytes it was made of, in the room, while the readers read.
                    answers = self.stats()["workers"][0]["answers"]
                    seen.update(answers)
                    sizes = [a[2] for r in readers for a in r.answers if a[0] == 200]
                    packed = max(sizes or [0])
                    return packed and answers.get("kept", 0) >= plain + packed and len(sizes) >= 4 * READERS
                try:
                    webui.wait_until(kept, WAIT, "the compressed form counted in the room")
                except TimeoutError:
                    self.fail("the compressed form not counted in the room: %s" % json.dumps(seen))
                finally:
                    stop.set()
                    for reader in readers:
                        reader.join(WAIT)
                self.assertEqual([r.error for r in readers], [None] * READERS)
                answers = [a for r in readers for a in r.answers]
                self.assertEqual({(status, coding) for status, coding, _ in answers}, {(200, encoding)})
                self.assertLess(max(size for _, _, size in answers), plain // 10)
                after = self.stats()["workers"][0]["answers"]["packed"]
                made, reused = after["made"] - before["made"], after["reused"] - before["reused"]
                sys.stderr.write("%s: %d answers, forms made %d, reused %d\n" % (encoding, len(answers), made, reused))
                self.assertGreaterEqual(made, 1)
                self.assertGreater(reused, 2 * made, after)
                self.counts_back()

    def test_2_a_read_of_several_paths_compressed(self):
        """A read of the preset bank and the label together, in gzip: one answer of both parts in the order
        asked, each with its status, whole; the same read uncompressed says the same."""
        query = "/api/get?path=%s&path=%s" % (LARGE, LABEL)
        bodies = {}
        for encoding in ("gzip", "identity"):
            conn = http.client.HTTPConnection("127.0.0.1", self.http, timeout=WAIT)
            try:
                conn.request("GET", query, headers={"Accept-Encoding": encoding})
                res = conn.getresponse()
                body = res.read()
                self.assertEqual(res.status, 200)
                self.assertEqual(res.getheader("Content-Encoding"), None if encoding == "identity" else encoding)
                bodies[encoding] = gzip.decompress(body) if encoding == "gzip" else body
            finally:
                conn.close()
        parts = json.loads(bodies["gzip"])
        self.assertEqual([p["status"] for p in parts], [200, 200])
        self.assertEqual([p["frame"]["path"] for p in parts], [LARGE, LABEL])
        self.assertEqual(json.loads(bodies["identity"])[1], parts[1])
        self.assertEqual(len(bodies["identity"]), len(bodies["gzip"]))
        self.counts_back()

    def test_3_reads_of_several_paths_counted_in_the_room(self):
        """Reads of several large paths (the preset bank, the system subtree, the stills) with the label,
        plain, in gzip and in br, each on a connection that takes nothing: while their answers wait to be
        taken the room's row holds at least the bytes of their large parts, and a compressed one its form
        too (its parts are sent in turn, or compressed, never joined into a copy the room does not count);
        read, each answer is whole and says what the plain one says. Every count goes back once they end."""
        paths = [LARGE, "DeviceObject/system", bounds.MEDIUM, LABEL]
        sizes = {}
        for path in paths:
            conn = http.client.HTTPConnection("127.0.0.1", self.http, timeout=WAIT)
            try:
                conn.request("GET", "/api/get?path=" + path, headers={"Accept-Encoding": "identity"})
                res = conn.getresponse()
                sizes[path] = len(res.read())
                self.assertEqual(res.status, 200, path)
            finally:
                conn.close()
        large = sum(size for size in sizes.values() if size > bounds.LIMITS["answerSmall"])
        self.assertGreater(large, 10 << 20, sizes)
        query = "/api/get?" + "&".join("path=" + path for path in paths)
        plain = None
        for encoding in ("identity", "gzip", "br"):
            with self.subTest(encoding=encoding):
                sock = bounds.silent_reader(self.http, connections.head(
                    self.http, query, extra="Accept-Encoding: %s\r\nConnection: close\r\n" % encoding))
                seen = {}
                try:
                    def held():
                        room = self.stats()["workers"][0]["answers"]
                        seen.update(room)
                        return room["answers"] >= 1 and room["bytes"] >= large
                    try:
                        webui.wait_until(held, WAIT, "the parts of a read of several paths counted in the room")
                    except TimeoutError:
                        self.fail("the large parts (%d bytes) not counted: %s" % (large, json.dumps(seen)))
                    data = connections.read_all(sock)
                finally:
                    sock.close()
                head, _, body = data.partition(b"\r\n\r\n")
                self.assertTrue(head.startswith(b"HTTP/1.1 200"), head)
                if encoding != "identity":
                    self.assertIn(("Content-Encoding: %s" % encoding).encode(), head)
                    self.assertGreaterEqual(seen["bytes"], large + len(body), "the form not counted with its parts")
                    body = gzip.decompress(body) if encoding == "gzip" else brotli(body)
                parts = json.loads(body)
                self.assertEqual([(p["status"], p["frame"]["path"]) for p in parts], [(200, path) for path in paths])
                if plain is None:
                    plain = body
                self.assertEqual(len(body), len(plain))
                self.counts_back()


if __name__ == "__main__":
    unittest.main()
