#!/bin/sh
# Web interface figures: QVP write to DOM (p50, p99), page load to
# interactive, the web server's RSS (bench_webui.py), every page's load on a
# show-ready session (bench_pages.py), then the Screens page's
# render and take figures (bench_screens.py), then the web API's throughput
# and a small GET's latency under load (bench_api.py). Needs chromium,
# chromium-driver and python3-selenium (scripts/packages.d/webui.txt).
# Usage: bench/webui/run_bench.sh [writes] [windows] [loads] [takes]
set -eu
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
cmake --build "$ROOT/build" --target draxim webapp_dist >/dev/null
export DRX_SOURCE_DIR="$ROOT" DRX_DRAXIM="$ROOT/build/draxim" DRX_WEBAPP_DIST="$ROOT/build/webapp/dist"
TAKES=""
if [ $# -ge 4 ]; then
  TAKES=$4
  set -- "$1" "$2" "$3"
fi
/usr/bin/python3 -u "$ROOT/bench/webui/bench_webui.py" "$@"
echo
/usr/bin/python3 -u "$ROOT/bench/webui/bench_pages.py"
echo
/usr/bin/python3 -u "$ROOT/bench/webui/bench_screens.py" $TAKES
echo
/usr/bin/python3 -u "$ROOT/bench/webui/bench_api.py"
