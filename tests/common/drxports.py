"""Ports for the servers a Python test starts, as tests/common/drxports.h
gives them to the C++ tests: from below the system's ephemeral range (where
no outgoing connection takes them), from a block chosen by the process id,
each claimed for the life of the process under the same abstract socket
name the C++ tests and the web tests check, so that no other test process
of the machine picks it meanwhile."""

import atexit
import os
import random
import socket
import sys

_FIRST = 20000
_BLOCK = 192


def _ephemeral_start():
    try:
        with open("/proc/sys/net/ipv4/ip_local_port_range") as f:
            return int(f.read().split()[0])
    except (OSError, ValueError, IndexError):
        return 32768


_COUNT = max(0, _ephemeral_start() - _FIRST)
_next = [(os.getpid() % (_COUNT // _BLOCK)) * _BLOCK + random.randrange(_BLOCK) if _COUNT >= _BLOCK else 0]
_given = set()
_claims = []


@atexit.register
def _release():
    # The claims last the process; closed before it ends, not left to the collector.
    for claim in _claims:
        claim.close()


def can_listen(port):
    """True when no one listens on the port: as a server binds (Qt's servers
    set SO_REUSEADDR), so that connections of the last listener still in
    TIME_WAIT do not count."""
    with socket.socket() as s:
        s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        try:
            s.bind(("127.0.0.1", port))
            s.listen(1)
            return True
        except OSError:
            return False


def _claim(port):
    if not sys.platform.startswith("linux"):
        return True
    claim = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    try:
        claim.bind("\0drx-test-port-%d" % port)
    except OSError:
        claim.close()
        return False
    _claims.append(claim)
    return True


def free_port():
    """A port nothing listens on, each given once per process."""
    for _ in range(_COUNT):
        port = _FIRST + _next[0]
        _next[0] = (_next[0] + 1) % _COUNT
        if port not in _given and can_listen(port) and _claim(port):
            _given.add(port)
            return port
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]
