#!/usr/bin/env bash
# With the launcher's QVP port taken by another program, the real-simulator
# test fails at once and names the port (instead of talking to whatever
# listens there). Usage: port_taken.sh <tst_LAUNCHER_REAL>
set -uo pipefail
test_binary=$1
ready=$(mktemp -u)
python3 -c '
import socket, sys, time
s = socket.socket()
# A connection of a test before may linger in TIME_WAIT on the port (the
# device listens with this option too); a listener still refuses the bind.
s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
# The device of the test run just before may still be on its way out.
end = time.monotonic() + 60
while True:
    try:
        s.bind(("127.0.0.1", 10500))
        break
    except OSError:
        if time.monotonic() > end:
            raise
        time.sleep(0.05)
s.listen(1)
open(sys.argv[1], "w").close()
time.sleep(120)' "$ready" &
holder=$!
trap 'kill $holder 2>/dev/null; rm -f "$ready"' EXIT
while [ ! -e "$ready" ] && kill -0 $holder 2>/dev/null; do sleep 0.05; done
if [ ! -e "$ready" ]; then
  echo "port_taken: cannot listen on 10500 (taken already?)" >&2
  exit 1
fi
output=$(QT_QPA_PLATFORM=offscreen "$test_binary" -class TestLauncherReal realSimulator 2>&1)
status=$?
echo "$output"
if [ "$status" -eq 0 ]; then
  echo "port_taken: the test passed with port 10500 taken" >&2
  exit 1
fi
if ! grep -q 'FAIL!  : TestLauncherReal::realSimulator() port 10500 is taken: a device is already running on it' <<<"$output"; then
  echo "port_taken: the failure does not name port 10500" >&2
  exit 1
fi
echo "port_taken: failed at once naming port 10500, as it should"
