#!/bin/sh
# Lighthouse figures of every page (bench_lighthouse.py): installs this
# folder's pinned Lighthouse with npm ci when its lockfile changed, builds
# draxim and webapp_dist, then runs. Needs chromium, chromium-driver and
# python3-selenium (scripts/packages.d/webui.txt).
# Usage: bench/webui/run_lighthouse.sh [runs]
set -eu
HERE=$(cd "$(dirname "$0")" && pwd)
ROOT=$(cd "$HERE/../.." && pwd)
stamp="$HERE/node_modules/.installed-lock.sha256"
want=$(sha256sum "$HERE/package-lock.json" | cut -d' ' -f1)
if [ "$(cat "$stamp" 2>/dev/null)" != "$want" ]; then
  (cd "$HERE" && npm ci --no-audit --no-fund --loglevel=error)
  echo "$want" > "$stamp"
fi
cmake --build "$ROOT/build" --target draxim webapp_dist >/dev/null
export DRX_SOURCE_DIR="$ROOT" DRX_DRAXIM="$ROOT/build/draxim" DRX_WEBAPP_DIST="$ROOT/build/webapp/dist"
/usr/bin/python3 -u "$HERE/bench_lighthouse.py" "$@"
